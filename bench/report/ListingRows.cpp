/*
 * Makes the rows of a listing one at a time from a seeded generator, so a run of any length holds
 * just one row in memory. The constructor and reset() stand on the first row, advance() moves to
 * the next, and make() fills m_row in place while atEnd() is false.
 */
#include "ListingRows.h"

#include <QStringList>

ListingRows::ListingRows(long long total) : m_total(total) { reset(); }

std::uint32_t ListingRows::random()
{
    // The state stays below 2^31 and the product is taken in 64 bits, so it can't overflow.
    // Dropping 8 bits leaves 0 to 8388607.
    m_state = static_cast<std::uint32_t>((1103515245ULL * m_state + 12345ULL) % 2147483648ULL);
    return m_state >> 8;
}

void ListingRows::reset()
{
    m_index = 0;
    m_state = 20240101;
    m_invoiceLeft = 0;
    m_row = Row();
    if (!atEnd())
        make();
}

void ListingRows::advance()
{
    ++m_index;
    if (!atEnd())
        make();
}

void ListingRows::make()
{
    // Rounds up so that 12 months cover the total: 100000 rows give 8334 a month and 8326 in the
    // last. A positive total is needed, which the atEnd() tests ensure.
    const long long perMonth = (m_total + 11) / 12;
    const long long inMonth = m_index % perMonth;
    const int month = static_cast<int>(m_index / perMonth) + 1;
    const int type = static_cast<int>(inMonth * 4 / perMonth);
    // m_row still holds the previous row here; after reset() the zero count opens invoice 1.
    if (m_invoiceLeft == 0 || month != m_row.month || type != m_row.orderType) {
        m_invoiceLeft = 1 + random() % 6;
        ++m_row.invoice;
        m_row.item = 0;
        m_row.document = 10000 + random() % 90000;
        m_row.series = 1 + random() % 3;
        m_row.day = 1 + random() % 28;
        m_row.category = 1 + random() % 9;
    }
    --m_invoiceLeft;
    ++m_row.item;
    m_row.month = month;
    m_row.orderType = type;
    // Each draw moves the state, so reordering the draws changes all later rows.
    m_row.product = 1000 + random() % 9000;
    m_row.valueCents = random() % 10000000;
    m_row.cst = (random() % 10) * 10;
    m_row.cfop = 1101 + random() % 900;
    m_row.baseCents = m_row.valueCents - random() % 1000;
    if (m_row.baseCents < 0)
        m_row.baseCents = 0;
    m_row.rateHundredths = 700 + (random() % 4) * 500;
    m_row.reductionThousandths = random() % 50000;
    // 1000.00 at 17.00% is 100000 * 1700 / 10000 = 17000 cents; fractions are cut.
    m_row.icmsCents = m_row.baseCents * m_row.rateHundredths / 10000;
}

QString ListingRows::monthName(int month)
{
    static const QStringList names = {QStringLiteral("JANEIRO"), QStringLiteral("FEVEREIRO"), QStringLiteral("MARÇO"),
                                      QStringLiteral("ABRIL"),   QStringLiteral("MAIO"),      QStringLiteral("JUNHO"),
                                      QStringLiteral("JULHO"),   QStringLiteral("AGOSTO"),    QStringLiteral("SETEMBRO"),
                                      QStringLiteral("OUTUBRO"), QStringLiteral("NOVEMBRO"),  QStringLiteral("DEZEMBRO")};
    return names.value(month - 1);
}

QString ListingRows::typeName(int orderType)
{
    static const QStringList names = {QStringLiteral("ICMS - INSUMOS Escriturado"), QStringLiteral("ICMS - INSUMOS Devolução"),
                                      QStringLiteral("FATURAMENTO - Saídas Beneficiadas"),
                                      QStringLiteral("FATURAMENTO - Saídas sem Retorno")};
    return names.value(orderType);
}
