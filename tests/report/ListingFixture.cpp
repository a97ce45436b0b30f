/*
 * Builds a small grouped report over rows held in memory, for tests to print and inspect. The
 * constructor lays out the bands and links the report to the pipeline; addRow then supplies data
 * in the column order fixed there. While the report prints, callbacks count events, switch the
 * product column on or off and note the current row at each month footer. Those callbacks hold the
 * fixture's address, so it must not be moved once built.
 */
#include "ListingFixture.h"

#include "report/DBCalc.h"
#include "report/DBText.h"
#include "report/Group.h"
#include "report/Image.h"
#include "report/Label.h"
#include "report/Line.h"
#include "report/Shape.h"
#include "report/SystemVariable.h"

#include <QColor>
#include <QImage>

using namespace report;

// Looked up by month number minus one, so only months 1 to 3 have a name; another month gets an
// empty one.
const QStringList ListingFixture::monthNames = {QStringLiteral("JANEIRO"), QStringLiteral("FEVEREIRO"), QStringLiteral("MARÇO")};
// Looked up by the order type itself: 0, 1, and 2 for everything above.
const QStringList ListingFixture::typeNames = {QStringLiteral("ENTRADAS"), QStringLiteral("DEVOLUÇÕES"),
                                               QStringLiteral("SAÍDAS")};

namespace {
// Places and styles a component, with the geometry in millimetres and the font size in points. It
// returns the same pointer with its own type, so a call can be chained or stored in a typed
// member.
template <typename T> T* text(T* c, double left, double top, double width, double height, double points,
                              Alignment align = Alignment::Left, bool bold = false)
{
    c->setGeometry(mm(left), mm(top), mm(width), mm(height));
    c->setFont(FontSpec(QStringLiteral("Arial"), points, bold));
    c->setAlignment(align);
    return c;
}
} // namespace

ListingFixture::ListingFixture()
    : pipeline(std::make_unique<MemoryPipeline>(
        QStringList{QStringLiteral("MES"), QStringLiteral("MES_EXTENSO"), QStringLiteral("TIPO"), QStringLiteral("ORDER_TIPO"),
                    QStringLiteral("ID_NOTA_FISCAL"), QStringLiteral("DOCUMENTO"), QStringLiteral("PRODUTO"),
                    QStringLiteral("VALOR"), QStringLiteral("CREDITO")})),
      report(std::make_unique<Report>())
{
    Report& r = *report;
    // The width left for content is 100 - 5 - 5 = 90 mm, the length of the header and footer
    // rules.
    r.setPaperSize(mm(100), mm(80));
    r.setMargins(mm(5), mm(5), mm(5), mm(5));
    r.setPipeline(pipeline.get());
    r.setBeforePrint([this] { ++reportBeforePrint; });

    Band* header = r.pageHeader();
    header->setHeight(mm(10));
    auto* logo = header->add<Image>(QStringLiteral("logo"));
    logo->setGeometry(0, 0, mm(10), mm(8));
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 128));
    logo->setPicture(picture);
    auto* title = header->add<Label>(QStringLiteral("title"), QStringLiteral("Relatório de Teste"));
    text(title, 40, 0, 50, 5, 10, Alignment::Right, true);
    auto* box = header->add<Shape>(QStringLiteral("codeBox"));
    box->setGeometry(mm(75), mm(5), mm(15), mm(4));
    box->setFillColor(Shape::colorFromValue(14145495));
    box->setOutlineColor(QColor());
    auto* code = header->add<Label>(QStringLiteral("code"), QStringLiteral("FIS007"));
    // Takes the same rectangle as the box above, so that the code lies on its fill.
    text(code, 75, 5, 15, 4, 8, Alignment::Center, true)->setAutoSize(false);
    auto* rule = header->add<Line>(QStringLiteral("headerRule"));
    rule->setLine(0, mm(9.5), mm(90));

    month = r.addGroup(QStringLiteral("Group_Mes"), QStringLiteral("MES"));
    month->setReprintHeaderOnNewPage(true);
    month->header()->setHeight(mm(5));
    text(month->header()->add<DBText>(QStringLiteral("mesExtenso"), QStringLiteral("MES_EXTENSO")), 0, 0, 40, 5, 9,
         Alignment::Left, true);

    type = r.addGroup(QStringLiteral("Group_Tipo"), QStringLiteral("TIPO"));
    type->setReprintHeaderOnNewPage(true);
    type->header()->setHeight(mm(5));
    text(type->header()->add<DBText>(QStringLiteral("tipo"), QStringLiteral("TIPO")), 0, 0, 30, 5, 8);
    productCaption = text(type->header()->add<Label>(QStringLiteral("capProduto"), QStringLiteral("Produto")), 30, 0, 30, 5, 8);
    productCaption->setAutoSize(false);
    text(type->header()->add<Label>(QStringLiteral("capValor"), QStringLiteral("Valor")), 60, 0, 30, 5, 8, Alignment::Right)
        ->setAutoSize(false);
    // Reads `product`, which is assigned further down; that works because the lambda goes through
    // the fixture and runs only at printing time.
    type->header()->setBeforePrint([this] {
        ++typeHeaderPrints;
        // Invoice-level types show no product column.
        const bool items = report->fieldValue(QStringLiteral("ORDER_TIPO")).toDouble() <= 1;
        productCaption->setVisible(items);
        product->setVisible(items);
    });

    // Gets no components of its own: it keeps an invoice's lines together and tells the document
    // field when to start afresh.
    invoice = r.addGroup(QStringLiteral("Group_Nota"), QStringLiteral("ID_NOTA_FISCAL"));
    invoice->setKeepTogether(true);

    Band* detail = r.detail();
    detail->setHeight(mm(4));
    document = text(detail->add<DBText>(QStringLiteral("documento"), QStringLiteral("DOCUMENTO")), 1, 0, 19, 4, 8,
                    Alignment::Right);
    document->setSuppressRepeatedValues(true);
    // Two invoices in a row with the same document text both print it, because the suppression
    // starts again with each invoice.
    document->setSuppressResetGroup(invoice);
    product = text(detail->add<DBText>(QStringLiteral("produto"), QStringLiteral("PRODUTO")), 30, 0, 30, 4, 8);
    auto* value = text(detail->add<DBText>(QStringLiteral("valor"), QStringLiteral("VALOR")), 60, 0, 30, 4, 8, Alignment::Right);
    value->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));

    type->footer()->setHeight(mm(5));
    typeTotal = text(type->footer()->add<DBCalc>(QStringLiteral("totalTipo"), QStringLiteral("VALOR")), 60, 0, 30, 5, 8,
                     Alignment::Right, true);
    // Starts the sum again for every type, as the month total does for every month. The grand
    // total is given no reset group and so covers the whole report.
    typeTotal->setResetGroup(type);
    typeTotal->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));

    month->footer()->setHeight(mm(5));
    text(month->footer()->add<Label>(QStringLiteral("capTotalMes"), QStringLiteral("Total Mês")), 0, 0, 20, 5, 8,
         Alignment::Right, true);
    auto* credit = text(month->footer()->add<DBText>(QStringLiteral("credito"), QStringLiteral("CREDITO")), 25, 0, 25, 5, 8,
                        Alignment::Left, true);
    credit->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
    monthTotal = text(month->footer()->add<DBCalc>(QStringLiteral("totalMes"), QStringLiteral("VALOR")), 60, 0, 30, 5, 8,
                      Alignment::Right, true);
    monthTotal->setResetGroup(month);
    monthTotal->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
    // Records which row the report stands on when a month footer prints, so a test can see whether
    // that is still a row of the month being closed.
    month->footer()->setBeforePrint([this] { monthFooterRows << report->fieldValue(QStringLiteral("DOCUMENTO")).toString(); });

    Band* summary = r.summary();
    summary->setHeight(mm(5));
    text(summary->add<Label>(QStringLiteral("capTotal"), QStringLiteral("TOTAL")), 0, 0, 20, 5, 8, Alignment::Left, true);
    grandTotal = text(summary->add<DBCalc>(QStringLiteral("totalGeral"), QStringLiteral("VALOR")), 60, 0, 30, 5, 8,
                      Alignment::Right, true);
    grandTotal->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));

    Band* footer = r.pageFooter();
    footer->setHeight(mm(5));
    auto* footRule = footer->add<Line>(QStringLiteral("footerRule"));
    footRule->setLine(0, 0, mm(90));
    auto* printed = text(footer->add<SystemVariable>(QStringLiteral("emissao"), SystemVariable::Kind::PrintDateTime), 0, 1, 40, 4,
                         7);
    printed->setDisplayFormat(QStringLiteral("dd/mm/yyyy h:nn"));
    printed->setAutoSize(false);
    text(footer->add<SystemVariable>(QStringLiteral("pagina"), SystemVariable::Kind::PageDescription), 62, 1, 28, 4, 7,
         Alignment::Right);
}

// For example, month 2 with order type 4 gives FEVEREIRO, SAÍDAS, an ORDER_TIPO of 4 and a CREDITO
// of 200.005. The type name is capped at the third entry while ORDER_TIPO keeps the real number,
// which the type header's callback tests.
void ListingFixture::addRow(int monthNo, int orderType, int invoiceId, const QString& doc, const QString& productName,
                            const QVariant& value)
{
    // CREDITO depends on the month alone, so all rows of a month agree on it. The extra 0.005
    // gives it a third decimal, which the two-decimal format of the month footer has to round.
    pipeline->addRow({monthNo, monthNames.value(monthNo - 1), typeNames.value(std::min(orderType, 2)), orderType, invoiceId, doc,
                      productName, value, 100.0 * monthNo + 0.005});
}
