#pragma once
#include "report/MemoryPipeline.h"
#include "report/Report.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace report {
class DBCalc;
class DBText;
class Group;
class Label;
} // namespace report

// A grouped listing on a small page (100 by 80 mm, 5 mm margins): groups month > type > invoice,
// every kind of component, and counters of the events it saw.
//   page header 10 mm, page footer 5 mm: content runs from y 15 mm to 70 mm
//   month header 5, type header 5, detail 4, type footer 5, month footer 5, summary 5 (mm)
struct ListingFixture {
    ListingFixture();

    // One detail row: month number, type (its ORDER_TIPO), invoice id, document, product, value.
    void addRow(int month, int orderType, int invoice, const QString& document, const QString& product, const QVariant& value);

    std::unique_ptr<report::MemoryPipeline> pipeline;
    std::unique_ptr<report::Report> report;
    report::Group* month = nullptr;
    report::Group* type = nullptr;
    report::Group* invoice = nullptr;
    report::DBText* document = nullptr;
    report::DBText* product = nullptr;
    report::Label* productCaption = nullptr;
    report::DBCalc* typeTotal = nullptr;
    report::DBCalc* monthTotal = nullptr;
    report::DBCalc* grandTotal = nullptr;

    int reportBeforePrint = 0;
    int typeHeaderPrints = 0;
    QStringList monthFooterRows; // DOCUMENTO of the row each month footer printed with

    static const QStringList monthNames;
    static const QStringList typeNames;
};
