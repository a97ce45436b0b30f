#pragma once
#include <QString>
#include <cstdint>

// The rows of the benchmark listing, made on the fly in a fixed order: twelve months, four row
// types per month, invoices of one to six items. The same sequence is made by the peer script
// (reportlab_listing.py), so both render the same listing.
class ListingRows {
public:
    struct Row {
        int month = 0;
        int orderType = 0;
        long long invoice = 0;
        int item = 0;
        long long document = 0;
        int series = 0;
        int day = 1;
        int category = 0;
        int product = 0;
        long long valueCents = 0; // VALOR_CONTABIL
        int cst = 0;
        int cfop = 0;
        long long baseCents = 0; // BASE_CALCULO_ICMS
        int rateHundredths = 0;  // ALIQUOTA_ICMS
        int reductionThousandths = 0;
        long long icmsCents = 0; // VALOR_ICMS
    };

    explicit ListingRows(long long total);

    void reset();
    bool atEnd() const { return m_index >= m_total; }
    void advance();
    const Row& row() const { return m_row; }
    long long total() const { return m_total; }

    static QString monthName(int month);
    static QString typeName(int orderType);

private:
    std::uint32_t random();
    void make();

    long long m_total;
    long long m_index = 0;
    std::uint32_t m_state = 1;
    long long m_invoiceLeft = 0;
    Row m_row;
};
