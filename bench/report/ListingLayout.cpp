/*
 * Lays out a wide listing in code, band by band, for a report that is rendered later: nothing here
 * reads a row. The helpers place and label take millimetres and convert them with mm, so the
 * positions in build read as measures on paper. One column table feeds both the captions in the
 * type header and the fields in the detail band, which keeps them aligned. Groups are added from
 * the outside in (month, type, invoice), and later steps use them: the invoice group resets the
 * suppressed columns, and the type and month groups reset their sums.
 */
#include "ListingLayout.h"

#include "report/DBCalc.h"
#include "report/DBText.h"
#include "report/Image.h"
#include "report/Label.h"
#include "report/Line.h"
#include "report/Report.h"
#include "report/Shape.h"
#include "report/SystemVariable.h"

#include <QImage>
#include <QPainter>

using namespace report;

namespace {

// The part after the semicolon is for negative amounts, which keep their minus sign.
const QString kAmount = QStringLiteral("#,0.00;-#,0.00");

// Returns the control with its own type, so a caller can go on with calls such as setDisplayFormat
// or setAutoSize. Position and size are in millimetres, the font size in points.
template <typename T> T* place(T* c, double left, double top, double width, double height, double points, Alignment align,
                               bool bold = false, bool italic = false)
{
    c->setGeometry(mm(left), mm(top), mm(width), mm(height));
    c->setFont(FontSpec(QStringLiteral("Arial"), points, bold, italic));
    c->setAlignment(align);
    return c;
}

Label* label(Band* band, const QString& caption, double left, double top, double width, double points,
             Alignment align = Alignment::Left, bool bold = false, bool italic = false)
{
    // The height follows the font: a point is about 0.353 mm, so 0.45 mm per point leaves some
    // room, 3.6 mm for 8 points.
    auto* l = place(band->add<Label>(QString(), caption), left, top, width, points * 0.45, points, align, bold, italic);
    l->setAutoSize(false);
    return l;
}

// The default is the full printable width: letter landscape is 279.4 mm wide, less two margins of
// 6.35 mm.
void rule(Band* band, double top, double width = 266.7) { band->add<Line>(QString())->setLine(0, mm(top), mm(width)); }

// One column of the listing, positions in millimetres. The caption may hold accents and is read as
// UTF-8; field and format are plain ASCII.
struct Column {
    const char* caption;
    const char* field;
    double left;
    double width;
    Alignment align;
    const char* format;
    // Print the value only once per invoice while it repeats.
    bool suppressed;
};

// A column must end before the next begins, and the last within the printable width: it ends at
// 246.24 + 20.28 = 266.52 mm of 266.7.
const Column kColumns[] = {
    {"Documento", "DOCUMENTO", 0.31, 15.64, Alignment::Right, "", true},
    {"Espécie", "ESPECIE", 17.55, 11.91, Alignment::Left, "", true},
    {"Série", "SERIE", 30.61, 8.20, Alignment::Right, "", true},
    {"Emissão", "DATA_EMISSAO", 39.70, 14.54, Alignment::Right, "dd/mm/yyyy", true},
    {"Categoria", "CATEGORIA", 57.02, 12.35, Alignment::Right, "", true},
    {"Produto", "CODIGO_PRODUTO", 69.96, 17.20, Alignment::Right, "", false},
    {"Descrição", "DESCRICAO_PRODUTO", 88.28, 50.64, Alignment::Left, "", false},
    {"Valor Contábil", "VALOR_CONTABIL", 139.58, 23.25, Alignment::Right, "#,0.00;-#,0.00", false},
    {"CST", "CST_ICMS", 163.47, 9.77, Alignment::Right, "", false},
    {"CFOP", "CFOP", 175.50, 8.75, Alignment::Right, "", false},
    {"Base ICMS", "BASE_CALCULO_ICMS", 186.00, 25.40, Alignment::Right, "#,0.00;-#,0.00", false},
    {"Alíq ICMS", "ALIQUOTA_ICMS", 214.85, 13.41, Alignment::Right, "#,0.00%;-#,0.00%", false},
    {"Redução", "ALIQUOTA_REDUCAO_ICMS", 230.19, 14.55, Alignment::Right, "#,0.000%;-#,0.000%", false},
    {"Valor ICMS", "VALOR_ICMS", 246.24, 20.28, Alignment::Right, "#,0.00;-#,0.00", false},
};

QImage logo()
{
    QImage image(160, 64, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it is filled before anything is drawn on it.
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(8, 8, 48, 48, QColor(0, 0, 128));
    p.fillRect(64, 24, 88, 16, QColor(128, 128, 128));
    return image;
}

} // namespace

void ListingLayout::build(Report& r, DataPipeline& pipeline)
{
    r.setPaper(QStringLiteral("Carta"));
    r.setOrientation(Report::Orientation::Landscape);
    r.setMargins(mm(6.35), mm(6.35), mm(6.35), mm(6.35));
    r.setPipeline(&pipeline);

    Band* header = r.pageHeader();
    header->setHeight(mm(31.485));
    auto* image = header->add<Image>(QStringLiteral("ppImg_Empresa"));
    image->setGeometry(mm(1.06), mm(0.53), mm(40.75), mm(16.14));
    image->setPicture(logo());
    auto* title = place(header->add<Label>(QString(), QStringLiteral(" Relatório Analítico de Estornos Consumo Próprio")), 144.87,
                        10.85, 121.97, 6, 14, Alignment::Right, true);
    title->setAutoSize(false);
    rule(header, 17.99);
    label(header, QStringLiteral("Empresa:"), 5, 20.11, 20.98, 8, Alignment::Right, false, true);
    label(header, QStringLiteral("01 - EMPRESA DEMONSTRAÇÃO LTDA"), 26.72, 20.11, 100, 8, Alignment::Left, false, true);
    label(header, QStringLiteral("Ano Calendário:"), 2, 24.08, 23.93, 8, Alignment::Right, false, true);
    label(header, QStringLiteral("2024"), 26.72, 24.08, 30, 8, Alignment::Left, false, true);
    label(header, QStringLiteral("Mês:"), 5, 27.78, 20.93, 8, Alignment::Right, false, true);
    label(header, QStringLiteral("<Todos>"), 26.72, 27.78, 30, 8, Alignment::Left, false, true);
    auto* box = header->add<Shape>(QString());
    box->setGeometry(mm(253.27), mm(26.46), mm(14.02), mm(5.03));
    box->setFillColor(Shape::colorFromValue(14145495));
    box->setOutlineColor(QColor());
    label(header, QStringLiteral("FIS007"), 253.27, 26.9, 14.02, 10, Alignment::Center, true);
    rule(header, 31.22);

    // Grouped by the month's number, while the header prints its name from MES_EXTENSO.
    Group* month = r.addGroup(QStringLiteral("Group_MesExtenso"), QStringLiteral("MES"));
    month->setReprintHeaderOnNewPage(true);
    month->header()->setHeight(mm(4.763));
    rule(month->header(), 0);
    place(month->header()->add<DBText>(QString(), QStringLiteral("MES_EXTENSO")), 0.62, 0.5, 60, 3.7, 9, Alignment::Left, true);
    rule(month->header(), 4.23);

    Group* type = r.addGroup(QStringLiteral("GroupTipo"), QStringLiteral("TIPO"));
    type->setReprintHeaderOnNewPage(true);
    type->header()->setHeight(mm(8.731));
    type->header()->setCanGrow(true);
    place(type->header()->add<DBText>(QString(), QStringLiteral("TIPO")), 0.62, 0.3, 78.14, 3.7, 9, Alignment::Left, true);
    rule(type->header(), 4.24);
    for (const Column& c : kColumns)
        label(type->header(), QString::fromUtf8(c.caption), c.left, 4.76, c.width, 9, c.align);
    rule(type->header(), 8.59);

    // This group gets no header or footer content; it keeps an invoice's rows together and gives
    // the suppressed columns their reset point.
    Group* invoice = r.addGroup(QStringLiteral("GroupID_NOTA_FISCAL"), QStringLiteral("ID_NOTA_FISCAL"));
    invoice->setKeepTogether(true);

    Band* detail = r.detail();
    detail->setHeight(mm(3.44));
    for (const Column& c : kColumns) {
        auto* t = place(detail->add<DBText>(QString(), QString::fromLatin1(c.field)), c.left, 0, c.width, 3.44, 8, c.align);
        t->setDisplayFormat(QString::fromLatin1(c.format));
        if (c.suppressed) {
            t->setSuppressRepeatedValues(true);
            // Without the reset, an invoice with the same date or series as the one before would
            // show blanks there.
            t->setSuppressResetGroup(invoice);
        }
    }

    // Adds the three sums to a band. A null reset group gives totals that run over the whole
    // report.
    auto sums = [&](Band* band, Group* reset, double top) {
        // The sums are wider than their columns but end at the same right edge, so the digits line
        // up: 123.96 + 38.87 = 162.83, as does 139.58 + 23.25 for the VALOR_CONTABIL column.
        const struct {
            const char* field;
            double left;
            double width;
        } totals[] = {{"VALOR_CONTABIL", 123.96, 38.87}, {"BASE_CALCULO_ICMS", 168.76, 42.65}, {"VALOR_ICMS", 223.93, 42.60}};
        for (const auto& t : totals) {
            auto* calc = place(band->add<DBCalc>(QString(), QString::fromLatin1(t.field)), t.left, top, t.width, 3.7, 9,
                               Alignment::Right, true);
            calc->setResetGroup(reset);
            calc->setDisplayFormat(kAmount);
        }
    };
    type->footer()->setHeight(mm(6.085));
    type->footer()->add<Line>(QString())->setLine(0, mm(0.06), mm(266.19));
    sums(type->footer(), type, 1.2);

    month->footer()->setHeight(mm(9.525));
    month->footer()->add<Line>(QString())->setLine(0, mm(0.12), mm(266.17));
    label(month->footer(), QStringLiteral("Total Mês"), 0, 1.14, 14.55, 9, Alignment::Right, true);
    place(month->footer()->add<DBText>(QString(), QStringLiteral("MES_EXTENSO")), 15.05, 1.14, 30, 3.7, 9, Alignment::Left, true);
    // CREDITO, FATOR and ICMS_ESTORNAR are printed as fields, not summed: ListingPipeline derives
    // them from the month alone, so they are the same in every row of the group.
    label(month->footer(), QStringLiteral("Crédito"), 80, 1.14, 17.45, 9, Alignment::Right, true);
    place(month->footer()->add<DBText>(QString(), QStringLiteral("CREDITO")), 98.33, 1.14, 30, 3.7, 8, Alignment::Left, true)
        ->setDisplayFormat(kAmount);
    label(month->footer(), QStringLiteral("Fator"), 140, 1.14, 16.37, 9, Alignment::Right, true);
    place(month->footer()->add<DBText>(QString(), QStringLiteral("FATOR")), 157.04, 1.14, 30, 3.7, 8, Alignment::Left, true)
        ->setDisplayFormat(QStringLiteral("#,0.000%;-#,0.000%"));
    label(month->footer(), QStringLiteral("ICMS Estornar"), 220, 1.14, 22.88, 9, Alignment::Right, true);
    place(month->footer()->add<DBText>(QString(), QStringLiteral("ICMS_ESTORNAR")), 243.67, 1.14, 22, 3.7, 8, Alignment::Left,
          true)
        ->setDisplayFormat(kAmount);
    // On a second line, since the sum of VALOR_CONTABIL starts at 123.96 mm and would run into the
    // factor printed above; 5.4 + 3.7 = 9.1 mm still fits the band's 9.525.
    sums(month->footer(), month, 5.4);

    r.summary()->setHeight(mm(4.763));
    rule(r.summary(), 0.39);
    label(r.summary(), QStringLiteral("TOTAL"), 0.79, 0.9, 20, 9, Alignment::Left, true);
    sums(r.summary(), nullptr, 0.9);

    Band* footer = r.pageFooter();
    footer->setHeight(mm(5.027));
    rule(footer, 0.27);
    label(footer, QStringLiteral("QUORVANT Software"), 0, 1.2, 40, 7);
    label(footer, QStringLiteral("Usuário:"), 90, 1.2, 16.18, 7, Alignment::Right);
    label(footer, QStringLiteral("KAVRO"), 107.16, 1.2, 40, 7);
    label(footer, QStringLiteral("Emissão:"), 200, 1.2, 15.37, 7, Alignment::Right);
    auto* when = place(footer->add<SystemVariable>(QString(), SystemVariable::Kind::PrintDateTime), 216.43, 1.2, 25, 3.2, 7,
                       Alignment::Left);
    when->setDisplayFormat(QStringLiteral("dd/mm/yyyy h:nn"));
    // Ends at 236.17 + 30 = 266.17 mm, close to the right margin.
    place(footer->add<SystemVariable>(QString(), SystemVariable::Kind::PageDescription), 236.17, 1.2, 30, 3.2, 7,
          Alignment::Right);
}
