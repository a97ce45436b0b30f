#include "DisplayListDump.h"
#include "TestDatabases.h"

#include "db/Connection.h"
#include "db/Database.h"
#include "estorno/layouts/EstornoLayouts.h"
#include "report/DBCalc.h"
#include "report/DBText.h"
#include "report/Document.h"
#include "report/Group.h"
#include "report/Image.h"
#include "report/Label.h"
#include "report/Line.h"
#include "report/MemoryPipeline.h"
#include "report/TextMetrics.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>

using report::MemoryPipeline;

namespace {

const QStringList kSinteticoCampos = {"MES",       "MES_EXTENSO", "CONSUMO_PROPRIO", "FATURAMENTO",  "ESCRITURADO",
                                      "DEVOLUCAO", "CREDITO",     "FATOR",           "ICMS_ESTORNAR"};
const QStringList kCreditoCampos = {"CODIGO_EMPRESA",
                                    "ANO",
                                    "MES",
                                    "MES_EXTENSO",
                                    "SAIDA_BENEFICIADAS",
                                    "MEDIA_SAIDAS",
                                    "SAIDA_SEM_RETORNO",
                                    "MEDIA_SEM_RETORNO",
                                    "ESCRITURADO",
                                    "DEVOLUCAO",
                                    "CREDITO",
                                    "FATOR",
                                    "ESTORNO",
                                    "CREDITO_APROPRIADO"};
const QStringList kAnaliticoCampos = {"MES",
                                      "MES_EXTENSO",
                                      "TIPO",
                                      "ORDER_TIPO",
                                      "DOCUMENTO",
                                      "ESPECIE",
                                      "SERIE",
                                      "DATA_EMISSAO",
                                      "CATEGORIA",
                                      "CODIGO_PRODUTO",
                                      "DESCRICAO_PRODUTO",
                                      "VALOR_CONTABIL",
                                      "CST_ICMS",
                                      "CFOP",
                                      "BASE_CALCULO_ICMS",
                                      "ALIQUOTA_ICMS",
                                      "ALIQUOTA_REDUCAO_ICMS",
                                      "VALOR_ICMS",
                                      "VALOR_ICMS_ESTORNAR",
                                      "ID_NOTA_FISCAL",
                                      "CREDITO",
                                      "FATOR",
                                      "ICMS_ESTORNAR"};

QString mesExtenso(int m)
{
    static const char* nomes[] = {"JANEIRO  ", "FEVEREIRO", "MARÇO    ", "ABRIL    ", "MAIO     ", "JUNHO    ",
                                  "JULHO    ", "AGOSTO   ", "SETEMBRO ", "OUTUBRO  ", "NOVEMBRO ", "DEZEMBRO "};
    return QString::fromUtf8(nomes[m - 1]);
}

QString mes(int m) { return QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')); }

void titulo(report::Report& r, const ComponentesTitulo& c)
{
    r.find<report::Label>(c.empresa)->setCaption(QStringLiteral(" 01 - EMPRESA"));
    r.find<report::Label>(c.ano)->setCaption(QStringLiteral("2026"));
    r.find<report::Label>(c.mes)->setCaption(QStringLiteral("<Todos>"));
    r.find<report::Label>(c.usuario)->setCaption(QStringLiteral("KAVRO"));
}

QStringList texts(const report::Document& d)
{
    QStringList all;
    for (int p = 0; p < d.pageCount(); ++p)
        all += report::DisplayListDump::texts(d, p).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return all;
}

// The dump line of the first text item equal to `text` on page `page`.
QString itemOf(const report::Document& d, int page, const QString& text)
{
    for (const QString& line : report::DisplayListDump::page(d, page).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("T ")) && line.endsWith(QLatin1Char('"') + text + QLatin1Char('"')))
            return line;
    return {};
}

// One invoice line of the analytic listings.
QVariantList linha(int m, const char* tipo, int ordem, int id, const QString& documento, const char* produto, double valor,
                   double icms)
{
    return {mes(m),
            mesExtenso(m),
            QString::fromUtf8(tipo),
            ordem,
            documento,
            "NFE",
            "1",
            QDateTime(QDate(2026, m, 10), QTime(9, 30)),
            510,
            QString::fromUtf8(produto),
            QStringLiteral("Item %1").arg(produto),
            valor,
            "000",
            "5101",
            valor,
            18.0,
            0.0,
            icms,
            ordem == 0 ? icms : 0.0,
            id,
            4321.09,
            12.3456,
            533.4412};
}

// The credit listing's columns of the month's figures per company, after those of the line.
const QStringList kCreditoMesCampos = {"CODIGO_EMPRESA", "EMPRESA_FATOR",     "MOTIVO_FATOR",
                                       "CREDITO_MES",    "ICMS_ESTORNAR_MES", "EMPRESAS_MES"};

// A credit listing's line of company `empresa`, with that company's credit, factor and amount to
// reverse, and the month's total over its companies.
QVariantList linhaCredito(int m, int empresa, int id, const QString& documento, const QVariant& credito, const QVariant& fator,
                          const QVariant& estornar, const QString& motivo, const QVariant& creditoMes,
                          const QVariant& estornarMes, int empresas)
{
    QVariantList l = linha(m, "ICMS - INSUMOS Escriturado", 0, id, documento, "P1", 100.0, 18.0);
    l[l.size() - 3] = credito;
    l[l.size() - 2] = fator;
    l[l.size() - 1] = estornar;
    l << empresa << empresa << (motivo.isEmpty() ? QVariant() : QVariant(motivo)) << creditoMes << estornarMes << empresas;
    return l;
}

// A credit listing's line of one company alone in its month: the month's total is its figures.
QVariantList linhaDeUmaEmpresa(const QVariantList& l)
{
    return l + QVariantList{1, 1, QVariant(), l.at(l.size() - 3), l.at(l.size() - 1), 1};
}

// A band of a layout by name: "pageHeader", "detail", "summary", "pageFooter", or a group's
// "<group>.header" / "<group>.footer".
report::Band* bandNamed(report::Report& r, const QString& name)
{
    if (name == QLatin1String("pageHeader"))
        return r.pageHeader();
    if (name == QLatin1String("detail"))
        return r.detail();
    if (name == QLatin1String("summary"))
        return r.summary();
    if (name == QLatin1String("pageFooter"))
        return r.pageFooter();
    report::Group* g = r.findGroup(name.section(QLatin1Char('.'), 0, 0));
    if (!g)
        return nullptr;
    return name.section(QLatin1Char('.'), 1) == QLatin1String("footer") ? g->footer() : g->header();
}

std::unique_ptr<report::Report> layoutNamed(const QString& name)
{
    if (name == QLatin1String("RB_RelatorioSintetico"))
        return criarRB_RelatorioSintetico();
    if (name == QLatin1String("RB_RelatorioSinteticoEstornoCredito"))
        return criarRB_RelatorioSinteticoEstornoCredito();
    if (name == QLatin1String("RB_RelatorioAnaliticos"))
        return criarRB_RelatorioAnaliticos();
    return criarRB_RelatorioAnaliticosEstornoCredito();
}

} // namespace

class TstLayouts : public QObject {
    Q_OBJECT

private slots:
    void totalsKeepTheLineBeforeThem_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QStringList>("kept"); // the bands that print totals, by name
        QTest::newRow("sintetico consumo") << 0 << QStringList{QStringLiteral("summary")};
        QTest::newRow("sintetico credito") << 1 << QStringList{QStringLiteral("summary")};
        QTest::newRow("analitico consumo") << 2
                                           << QStringList{QStringLiteral("ppGroup_MesExtenso"), QStringLiteral("ppGroupTipo")};
        QTest::newRow("analitico credito") << 3 << QStringList{QStringLiteral("ppGroup1"), QStringLiteral("ppGroup2")};
    }
    // The month's and the type's totals and the closing row never open a page alone: the layouts
    // say so on those bands, and on no other.
    void totalsKeepTheLineBeforeThem()
    {
        QFETCH(int, layout);
        QFETCH(QStringList, kept);
        const std::function<std::unique_ptr<report::Report>()> criar[] = {
            criarRB_RelatorioSintetico, criarRB_RelatorioSinteticoEstornoCredito, criarRB_RelatorioAnaliticos,
            criarRB_RelatorioAnaliticosEstornoCredito};
        const auto r = criar[layout]();
        QStringList found;
        if (r->summary()->keepWithPrevious())
            found << QStringLiteral("summary");
        for (const auto& g : r->groups()) {
            QVERIFY(!g->header()->keepWithPrevious());
            if (g->footer()->keepWithPrevious())
                found << g->name();
        }
        QVERIFY(!r->detail()->keepWithPrevious());
        QCOMPARE(found, kept);
    }

    void sinteticoConsumo()
    {
        auto r = criarRB_RelatorioSintetico();
        MemoryPipeline p(kSinteticoCampos);
        for (int m = 1; m <= 12; ++m)
            p.addRow({mes(m), mesExtenso(m), 1000.0 * m, 2000.5, 100.25, m == 3 ? 1334.81 : 0.0, m == 3 ? -1234.56 : 100.25,
                      m == 1 ? 12.3456 : 0.0, m == 1 ? 12.376 : 0.0});
        r->setPipeline(&p);
        titulo(*r, kTituloSintetico);
        const auto doc = r->generate();
        QCOMPARE(doc->pageCount(), 1);
        const QStringList t = texts(*doc);
        for (int m = 1; m <= 12; ++m)
            QVERIFY2(t.contains(mesExtenso(m).trimmed()) || t.contains(mesExtenso(m)), qPrintable(mesExtenso(m)));
        QVERIFY(t.contains(QStringLiteral("TOTAL")));
        QVERIFY(t.contains(QStringLiteral("12,346%")));
        QVERIFY(t.contains(QStringLiteral("-1.234,56")));
        QVERIFY(t.contains(QStringLiteral("78.000,00"))); // sum of CONSUMO_PROPRIO
        QVERIFY(t.contains(QStringLiteral("24.006,00"))); // sum of FATURAMENTO
        QVERIFY(t.contains(QStringLiteral("12,38")));     // ICMS_ESTORNAR with two decimals
        QCOMPARE(t.count(QStringLiteral("12,38")), 2);    // the line and the total
        QCOMPARE(t.count(QStringLiteral("FIS007")), 1);
        QVERIFY(!t.contains(QStringLiteral("12,35%"))); // no total for FATOR
        // TOTAL stands at the left of the summary band, 0.79 mm inside the left margin.
        QVERIFY2(itemOf(*doc, 0, QStringLiteral("TOTAL")).startsWith(QStringLiteral("T 7140 ")),
                 qPrintable(itemOf(*doc, 0, QStringLiteral("TOTAL"))));
        QVERIFY(t.contains(QStringLiteral("QUORVANT Software")));
        QVERIFY(t.contains(QStringLiteral("Página 1 de 1")));
    }

    void sinteticoCredito()
    {
        auto r = criarRB_RelatorioSinteticoEstornoCredito();
        MemoryPipeline p(kCreditoCampos);
        // Two companies of the scope in two months: one line each, the company not shown.
        for (int m = 1; m <= 2; ++m)
            for (int empresa : {1, 2})
                p.addRow(
                    {empresa, "2026", mes(m), mesExtenso(m), 100.0, 10.5, 200.0, 20.25, 50.0, 5.0, 45.0, 12.3456, 5.56, 39.44});
        r->setPipeline(&p);
        titulo(*r, kTituloSinteticoEstornoCredito);
        const auto doc = r->generate();
        const QStringList t = texts(*doc);
        QCOMPARE(t.count(QStringLiteral("12,35%")), 4);
        QVERIFY(t.contains(QStringLiteral("42,00")));  // both "Média" columns summed: 4 x 10,50
        QVERIFY(t.contains(QStringLiteral("81,00")));  // 4 x 20,25
        QVERIFY(t.contains(QStringLiteral("157,76"))); // 4 x 39,44
        QCOMPARE(t.count(QStringLiteral("2026")), 1);  // the title's year only: ANO is not printed
    }

    void captionsAndMonthsFitTheirColumns_data()
    {
        QTest::addColumn<bool>("credito");
        QTest::newRow("own consumption") << false;
        QTest::newRow("credit reversal") << true;
    }
    // Every caption stays between the vertical rules around it, and every month name prints
    // whole left of the first rule (a value is never cut at its box).
    void captionsAndMonthsFitTheirColumns()
    {
        QFETCH(bool, credito);
        auto r = credito ? criarRB_RelatorioSinteticoEstornoCredito() : criarRB_RelatorioSintetico();
        MemoryPipeline p(credito ? kCreditoCampos : kSinteticoCampos);
        for (int m = 1; m <= 12; ++m) {
            if (credito)
                p.addRow({1, "2026", mes(m), mesExtenso(m), 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0});
            else
                p.addRow({mes(m), mesExtenso(m), 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0});
        }
        r->setPipeline(&p);
        titulo(*r, credito ? kTituloSinteticoEstornoCredito : kTituloSintetico);
        const auto doc = r->generate();
        const report::Page& page = doc->page(0);
        const report::Coord top = report::mm(6.35);
        // The caption rows run from the rule at 32.22 mm to the one at 39.95 mm of the page header.
        const report::Coord rowsFrom = top + report::mm(32.22);
        const report::Coord rowsTo = top + report::mm(39.95);
        QList<report::Coord> rules;
        for (const report::DisplayItem& it : page.items)
            if (it.kind == report::DisplayItem::Kind::Line && it.h > it.w && it.y >= rowsFrom - 10 && it.y < rowsTo)
                rules << it.x;
        QCOMPARE(rules.size(), credito ? 3 : 4);
        const report::Coord firstRule = *std::min_element(rules.begin(), rules.end());
        int captions = 0;
        int months = 0;
        for (const report::DisplayItem& it : page.items) {
            if (it.kind != report::DisplayItem::Kind::Text)
                continue;
            const double width = report::TextMetrics::instance().of(doc->font(it.font)).width(it.text);
            QVERIFY2(width <= it.w + 1, qPrintable(it.text)); // the box holds the whole text
            if (it.y > rowsFrom && it.y < rowsTo) {
                ++captions;
                for (report::Coord x : rules)
                    QVERIFY2(x < it.x || x >= it.x + it.w,
                             qPrintable(QStringLiteral("\"%1\" crosses the rule at %2").arg(it.text).arg(x)));
            }
            // Month names are blank-padded to nine characters; the summary's "TOTAL" is not one.
            if (it.y > rowsTo && it.x < firstRule && it.text.size() == 9) {
                ++months;
                QVERIFY2(it.x + it.w < firstRule, qPrintable(it.text));
            }
        }
        QVERIFY(captions >= (credito ? 13 : 10));
        QCOMPARE(months, 12);
    }

    // The own-consumption listing's month footer, read as data: its components by name, in order.
    void monthFooterByName()
    {
        auto r = criarRB_RelatorioAnaliticos();
        report::Band* rodape = bandNamed(*r, QStringLiteral("ppGroup_MesExtenso.footer"));
        QVERIFY(rodape);
        QCOMPARE(rodape->height(), report::mm(9.525));
        QStringList names;
        for (const auto& c : rodape->components())
            names << c->name();
        const QStringList expected = {"ppLineResumo",         "ppLabelResumo1",         "ppDBTextResumo_MES_EXTENSO",
                                      "ppLabelResumo2",       "ppDBTextResumo_CREDITO", "ppLabelResumo3",
                                      "ppDBTextResumo_FATOR", "ppLabelResumo4",         "ppDBTextResumo_ICMS_ESTORNAR"};
        QCOMPARE(names, expected);
        auto* linha = dynamic_cast<report::Line*>(rodape->findComponent(QStringLiteral("ppLineResumo")));
        QVERIFY(linha);
        QCOMPARE(linha->orientation(), report::Line::Orientation::Horizontal);
        QCOMPARE(linha->top(), report::mm(0.12));
        QCOMPARE(linha->width(), report::mm(266.17));
    }

    // Components of the four layouts found by their names, with the place, text and font the
    // layout gives them: left or right edge ("at") and top in millimetres from the band's corner.
    void componentsByName_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("text"); // a label's caption, or the field a value prints
        QTest::addColumn<bool>("rightEdge");
        QTest::addColumn<double>("at");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("format");
        // clang-format off
        QTest::newRow("consumption listing: month total label") << "RB_RelatorioAnaliticos" << "ppGroup_MesExtenso.footer" << "ppLabelResumo1" << "Total Mês" << true << 14.55 << 1.14 << 9.0 << true << "";
        QTest::newRow("consumption listing: month name") << "RB_RelatorioAnaliticos" << "ppGroup_MesExtenso.footer" << "ppDBTextResumo_MES_EXTENSO" << "MES_EXTENSO" << false << 15.05 << 1.14 << 9.0 << true << "";
        QTest::newRow("consumption listing: month credit") << "RB_RelatorioAnaliticos" << "ppGroup_MesExtenso.footer" << "ppDBTextResumo_CREDITO" << "CREDITO" << false << 98.33 << 1.14 << 8.0 << true << "#,0.00;-#,0.00";
        QTest::newRow("consumption listing: month factor") << "RB_RelatorioAnaliticos" << "ppGroup_MesExtenso.footer" << "ppDBTextResumo_FATOR" << "FATOR" << false << 157.04 << 1.14 << 8.0 << true << "#,0.000%;-#,0.000%";
        QTest::newRow("consumption listing: ICMS label") << "RB_RelatorioAnaliticos" << "ppGroup_MesExtenso.footer" << "ppLabelResumo4" << "ICMS Estornar" << true << 242.88 << 1.14 << 9.0 << true << "";
        QTest::newRow("consumption listing: ICMS to reverse") << "RB_RelatorioAnaliticos" << "ppGroup_MesExtenso.footer" << "ppDBTextResumo_ICMS_ESTORNAR" << "ICMS_ESTORNAR" << false << 243.67 << 1.14 << 8.0 << true << "#,0.00;-#,0.00";
        QTest::newRow("consumption listing: CST caption") << "RB_RelatorioAnaliticos" << "ppGroupTipo.header" << "ppLabelCol9" << "CST" << false << 163.47 << 4.76 << 9.0 << false << "";
        QTest::newRow("consumption listing: document") << "RB_RelatorioAnaliticos" << "detail" << "ppDBText_DOCUMENTO" << "DOCUMENTO" << false << 0.31 << 0.0 << 8.0 << false << "";
        QTest::newRow("credit listing: month credit label") << "RB_RelatorioAnaliticosEstornoCredito" << "ppGroup1.footer" << "ppLabelResumo2" << "Crédito" << true << 97.37 << 1.06 << 8.0 << true << "";
        QTest::newRow("credit listing: month factor") << "RB_RelatorioAnaliticosEstornoCredito" << "ppGroup1.footer" << "ppDBTextResumo_FATOR" << "FATOR" << false << 157.04 << 1.06 << 8.0 << true << "#,0.00%;-#,0.00%";
        QTest::newRow("credit listing: ICMS caption") << "RB_RelatorioAnaliticosEstornoCredito" << "ppGroup2.header" << "ppLbl_ValorICMS" << "Valor ICMS" << false << 224.51 << 4.76 << 9.0 << false << "";
        QTest::newRow("credit listing: type total to reverse") << "RB_RelatorioAnaliticosEstornoCredito" << "ppGroup2.footer" << "DBCalc_VALOR_ICMS_ESTORNAR" << "VALOR_ICMS_ESTORNAR" << false << 245.98 << 0.8 << 8.0 << true << "#,0.00;-#,0.00";
        QTest::newRow("consumption statement: factor") << "RB_RelatorioSintetico" << "detail" << "ppDBText_FATOR" << "FATOR" << false << 158.05 << 0.0 << 7.0 << false << "#,0.000%;-#,0.000%";
        QTest::newRow("consumption statement: total") << "RB_RelatorioSintetico" << "summary" << "ppDBCalc_ICMS_ESTORNAR" << "ICMS_ESTORNAR" << false << 176.18 << 0.79 << 7.0 << true << "#,0.00;-#,0.00";
        QTest::newRow("credit statement: wide caption") << "RB_RelatorioSinteticoEstornoCredito" << "pageHeader" << "ppLabelCol2" << "Saídas Beneficiadas" << false << 17.61 << 36.78 << 7.0 << true << "";
        QTest::newRow("credit statement: upper caption") << "RB_RelatorioSinteticoEstornoCredito" << "pageHeader" << "ppLabelGrupo_FATURAMENTO" << "FATURAMENTO" << false << 17.10 << 33.34 << 7.0 << true << "";
        // clang-format on
    }
    void componentsByName()
    {
        QFETCH(QString, layout);
        QFETCH(QString, band);
        QFETCH(QString, component);
        QFETCH(QString, text);
        QFETCH(bool, rightEdge);
        QFETCH(double, at);
        QFETCH(double, top);
        QFETCH(double, points);
        QFETCH(bool, bold);
        QFETCH(QString, format);
        auto r = layoutNamed(layout);
        QCOMPARE(r->objectName(), layout);
        report::Band* b = bandNamed(*r, band);
        QVERIFY2(b, qPrintable(band));
        auto* c = dynamic_cast<report::TextComponent*>(b->findComponent(component));
        QVERIFY2(c, qPrintable(component + QStringLiteral(" is no text of ") + band));
        QString shown;
        QString pattern;
        if (auto* l = dynamic_cast<report::Label*>(c))
            shown = l->caption();
        else if (auto* t = dynamic_cast<report::DBText*>(c))
            shown = t->field(), pattern = t->displayFormat().pattern();
        else if (auto* s = dynamic_cast<report::DBCalc*>(c))
            shown = s->field(), pattern = s->displayFormat().pattern();
        QCOMPARE(shown, text);
        QCOMPARE(pattern, format);
        // A thousandth of a millimetre either way: an edge is worked out from a width.
        const report::Coord edge = rightEdge ? c->left() + c->width() : c->left();
        QVERIFY2(qAbs(edge - report::mm(at)) <= 1, qPrintable(QString::number(edge)));
        QCOMPARE(c->top(), report::mm(top));
        QCOMPARE(c->font().pointSize, points);
        QCOMPARE(c->font().bold, bold);
    }

    void analiticoConsumo()
    {
        auto r = criarRB_RelatorioAnaliticos();
        MemoryPipeline p(kAnaliticoCampos);
        // Invoice 10 with two items, invoice 11 with the same document number and one item.
        p.addRow(linha(1, "Faturamento - Consumo Próprio", 0, 10, "555", "P1", 100.0, 18.0));
        p.addRow(linha(1, "Faturamento - Consumo Próprio", 0, 10, "555", "P2", 200.0, 36.0));
        p.addRow(linha(1, "Faturamento - Consumo Próprio", 0, 11, "555", "P3", 300.0, 54.0));
        p.addRow(linha(1, "Total Faturamento", 1, 12, "556", "P4", 1000.0, 180.0));
        r->setPipeline(&p);
        titulo(*r, kTituloAnaliticos);
        const auto doc = r->generate();
        const QStringList t = texts(*doc);
        QCOMPARE(t.count(QStringLiteral("555")), 2);        // first line of each invoice only
        QCOMPARE(t.count(QStringLiteral("10/01/2026")), 3); // invoices 10, 11 and 12
        QVERIFY(t.contains(QStringLiteral("600,00")));      // type total of VALOR_CONTABIL
        QVERIFY(t.contains(QStringLiteral("108,00")));      // type total of VALOR_ICMS
        QCOMPARE(t.count(QStringLiteral("4.321,09")), 1);   // month summary: the month's value, once
        QVERIFY(t.contains(QStringLiteral("12,346%")));
        QVERIFY(t.contains(QStringLiteral("533,44")));
        QVERIFY(t.contains(QStringLiteral("Total Mês")));
        QVERIFY(t.contains(QStringLiteral("Faturamento - Consumo Próprio")));
        QVERIFY(t.contains(QStringLiteral("18,00%")));
        QVERIFY(t.contains(QStringLiteral("0,000%")));
    }

    void analiticoCreditoHidesInvoiceLevelColumns()
    {
        auto r = criarRB_RelatorioAnaliticosEstornoCredito();
        MemoryPipeline p(kAnaliticoCampos + kCreditoMesCampos);
        p.addRow(linhaDeUmaEmpresa(linha(1, "ICMS - INSUMOS Escriturado", 0, 20, "700", "P7", 100.0, 18.0)));
        p.addRow(linhaDeUmaEmpresa(linha(1, "FATURAMENTO - Saídas Beneficiadas", 2, 21, "701", "P8", 500.0, 90.0)));
        r->setPipeline(&p);
        titulo(*r, kTituloAnaliticosEstornoCredito);
        const auto doc = r->generate();
        const QStringList t = texts(*doc);
        // The input group shows every column; the benefited outputs group only the invoice ones.
        QCOMPARE(t.count(QStringLiteral("Produto")), 1);
        QCOMPARE(t.count(QStringLiteral("Valor Contábil")), 2);
        QVERIFY(t.contains(QStringLiteral("P7")));
        QVERIFY(!t.contains(QStringLiteral("P8")));
        QVERIFY(t.contains(QStringLiteral("500,00")));
        QCOMPARE(t.count(QStringLiteral("90,00")), 0); // ICMS and its total hidden for the outputs
        QCOMPARE(t.count(QStringLiteral("18,00")), 4); // the input's ICMS and ICMS to reverse, and their totals
        QCOMPARE(t.count(QStringLiteral("12,35%")), 1);
    }

    // Several company codes of one CGC in a month: a line per company with its credit, factor and
    // amount to reverse, then the month's total, the amount filed; a month of one company prints
    // its figures once, as ever.
    void analiticoCreditoMonthSummaryPerCompany()
    {
        auto r = criarRB_RelatorioAnaliticosEstornoCredito();
        MemoryPipeline p(kAnaliticoCampos + kCreditoMesCampos);
        p.addRow(linhaCredito(1, 1, 40, "900", 100.1, 33.3333333, 33.33, {}, 300.3, 150.0, 2));
        p.addRow(linhaCredito(1, 2, 41, "901", 200.2, 58.3333333, 116.67, {}, 300.3, 150.0, 2));
        p.addRow(linhaCredito(1, 1, 42, "902", 100.1, 33.3333333, 33.33, {}, 300.3, 150.0, 2));
        p.addRow(linhaCredito(2, 1, 43, "903", 77.0, 10.0, 7.7, {}, 77.0, 7.7, 1));
        r->setPipeline(&p);
        titulo(*r, kTituloAnaliticosEstornoCredito);
        const auto doc = r->generate();
        const QStringList t = texts(*doc);
        QCOMPARE(t.count(QStringLiteral("Empresa")), 2);
        QVERIFY(t.contains(QStringLiteral("33,33%")));
        QVERIFY(t.contains(QStringLiteral("58,33%")));
        QCOMPARE(t.count(QStringLiteral("33,33")), 1);  // company 1's amount, once though it has two lines
        QCOMPARE(t.count(QStringLiteral("116,67")), 1); // company 2's
        QCOMPARE(t.count(QStringLiteral("150,00")), 1); // the month's total, the amount filed
        QCOMPARE(t.count(QStringLiteral("300,30")), 1); // the month's credit over both
        QCOMPARE(t.count(QStringLiteral("100,10")), 1); // company 1's credit, once
        QCOMPARE(t.count(QStringLiteral("200,20")), 1);
        QCOMPARE(t.count(QStringLiteral("Total Mês")), 2);
        QCOMPARE(t.count(QStringLiteral("Fator")), 3); // two companies' lines and February's summary
        QVERIFY(t.contains(QStringLiteral("7,70")));   // February: its one company's figures
        QVERIFY(t.contains(QStringLiteral("10,00%")));
        // January's lines: company 1, company 2, then the total, each below the one before.
        const QString dump = report::DisplayListDump::page(*doc, 0);
        auto y = [&](const QString& text) { return itemOf(*doc, 0, text).section(QLatin1Char(' '), 2, 2).toInt(); };
        QVERIFY2(y(QStringLiteral("33,33")) < y(QStringLiteral("116,67")), qPrintable(dump));
        QVERIFY2(y(QStringLiteral("116,67")) < y(QStringLiteral("150,00")), qPrintable(dump));
        QCOMPARE(y(QStringLiteral("150,00")), y(QStringLiteral("300,30")));
    }

    // A factor the statement leaves undefined prints as such, with its reason, in the listing's
    // month summary and in the statement, whose totals of the amounts to reverse say so too.
    void undefinedFactorPrintsWithItsReason_data()
    {
        QTest::addColumn<bool>("listagem");
        QTest::newRow("listing") << true;
        QTest::newRow("statement") << false;
    }
    void undefinedFactorPrintsWithItsReason()
    {
        QFETCH(bool, listagem);
        const QString motivo = QStringLiteral("a média das saídas sem retorno é zero e a das saídas beneficiadas não é zero");
        std::unique_ptr<report::Report> r;
        std::unique_ptr<MemoryPipeline> p;
        if (listagem) {
            r = criarRB_RelatorioAnaliticosEstornoCredito();
            p = std::make_unique<MemoryPipeline>(kAnaliticoCampos + kCreditoMesCampos);
            p->addRow(linhaCredito(3, 1, 50, "950", 1000.0, {}, {}, motivo, 1000.0, {}, 1));
            titulo(*r, kTituloAnaliticosEstornoCredito);
        } else {
            r = criarRB_RelatorioSinteticoEstornoCredito();
            p = std::make_unique<MemoryPipeline>(kCreditoCampos + QStringList{"MOTIVO_FATOR"});
            p->addRow({1, "2026", mes(2), mesExtenso(2), 10.0, 10.0, 20.0, 20.0, 50.0, 0.0, 50.0, 50.0, 25.0, 25.0, QVariant()});
            p->addRow({1, "2026", mes(3), mesExtenso(3), 1.0e7, 1.0e7, 0.0, 0.0, 1000.0, 0.0, 1000.0, QVariant(), QVariant(),
                       QVariant(), motivo});
            titulo(*r, kTituloSinteticoEstornoCredito);
        }
        r->setPipeline(p.get());
        const auto doc = r->generate();
        const QStringList t = texts(*doc);
        const QString linhaMotivo = listagem
                                        ? QStringLiteral("Fator indefinido: %1; o ICMS a estornar não é calculado.").arg(motivo)
                                        : QStringLiteral("Fator indefinido: %1; o estorno não é calculado.").arg(motivo);
        QVERIFY2(t.contains(linhaMotivo), qPrintable(t.join(QLatin1Char('\n'))));
        // Factor and amount to reverse (and in the statement the appropriated credit and both totals).
        QCOMPARE(t.count(QStringLiteral("indefinido")), listagem ? 2 : 5);
        QVERIFY(!t.contains(QStringLiteral("10.000.000.000,00")));
        QVERIFY(t.contains(QStringLiteral("1.000,00")));
        if (!listagem) {
            QVERIFY(t.contains(QStringLiteral("50,00%"))); // February's factor, a month of its own
            QCOMPARE(t.count(QStringLiteral("25,00")), 2); // February's amount and appropriated credit, no total
        }
        // The reason stands below the figures it explains.
        const int yMotivo = itemOf(*doc, 0, linhaMotivo).section(QLatin1Char(' '), 2, 2).toInt();
        const int yValor = itemOf(*doc, 0, QStringLiteral("indefinido")).section(QLatin1Char(' '), 2, 2).toInt();
        QVERIFY(yMotivo > yValor);
    }

    void pdfReadsBack_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("synthetic") << 0;
        QTest::newRow("analytic") << 1;
    }
    void pdfReadsBack()
    {
        QFETCH(int, which);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("r.pdf"));
        std::unique_ptr<report::Report> r;
        MemoryPipeline p(which == 0 ? kSinteticoCampos : kAnaliticoCampos + kCreditoMesCampos);
        if (which == 0) {
            r = criarRB_RelatorioSintetico();
            p.addRow({mes(3), mesExtenso(3), 1.0, 2.0, 3.0, 4.0, -1.0, 50.0, -0.5});
            titulo(*r, kTituloSintetico);
        } else {
            r = criarRB_RelatorioAnaliticosEstornoCredito();
            p.addRow(linhaDeUmaEmpresa(linha(3, "ICMS - INSUMOS Devolução", 1, 30, "800", "P9", 10.0, 1.8)));
            titulo(*r, kTituloAnaliticosEstornoCredito);
        }
        r->setPipeline(&p);
        r->printToPdf(file);
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(30000));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("FIS007")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("QUORVANT Software")));
        QVERIFY(text.contains(QStringLiteral("MARÇO")));
        QVERIFY(text.contains(which == 0 ? QStringLiteral("Relatório Sintético de Estornos Consumo Próprio")
                                         : QStringLiteral("Estornos de Créditos Proporcional as Saídas Beneficiadas Analítico")));
        QVERIFY(text.contains(which == 0 ? QStringLiteral("-1,00") : QStringLiteral("ICMS - INSUMOS Devolução")));
    }

    // The title block from the session: the logo is asked for once per layout, the user each run.
    void tituloDaSessao_data() { testdb::addBackendRows(); }
    void tituloDaSessao()
    {
        const db::Backend b = testdb::currentBackend();
        auto host = db::Connection::open(testdb::freshDatabase(b));
        db::Database base(QStringLiteral("Data_Base"));
        base.attachHandle(host.get());
        QSqlQuery q(host->qt());
        QVERIFY(q.exec(
            QStringLiteral("INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social, cgc) VALUES (31, 'Sem logo', '9')")));
        QVERIFY(q.exec(b == db::Backend::Sqlite ? QStringLiteral("SELECT kavro_set_empresa(31)")
                                                : QStringLiteral("SELECT kavro.pkg_kavro_set_empresa(31)")));

        auto r = criarRB_RelatorioSintetico();
        MemoryPipeline p(kSinteticoCampos);
        p.addRow({mes(1), mesExtenso(1), 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
        r->setPipeline(&p);
        const TituloRelatorio t{QStringLiteral(" 31 - Sem logo"), QStringLiteral("2026"), QStringLiteral("<Todos>")};
        r->setBeforePrint([&] { PreencherTitulo(*r, kTituloSintetico, t); });
        r->generate();
        auto* logo = r->find<report::Image>(QStringLiteral("ppImage1"));
        QCOMPARE(logo->tag(), 1);
        QVERIFY(logo->picture().isNull());
        QCOMPARE(r->find<report::Label>(QStringLiteral("ppLbEmpresa"))->caption(), QStringLiteral(" 31 - Sem logo"));
        QVERIFY(!r->find<report::Label>(QStringLiteral("ppLbl_NomeUsuario"))->caption().isEmpty());

        // The company gets a logo: the same layout does not ask again.
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        q.prepare(QStringLiteral("UPDATE kavro_fis.empresa SET logotipo = ? WHERE codigo_empresa = 31"));
        q.addBindValue(png);
        QVERIFY(q.exec());
        r->generate();
        QVERIFY(logo->picture().isNull());
        // A new layout (another report window) loads it.
        auto other = criarRB_RelatorioSintetico();
        other->setPipeline(&p);
        other->setBeforePrint([&] { PreencherTitulo(*other, kTituloSintetico, t); });
        other->generate();
        QCOMPARE(other->find<report::Image>(QStringLiteral("ppImage1"))->picture().size(), QSize(4, 4));

        // Read before the statement opens, as the window does: the logo is there before the run,
        // and the user read then is the one printed.
        auto early = criarRB_RelatorioSintetico();
        early->setPipeline(&p);
        CarregarLogotipo(*early, kTituloSintetico);
        QCOMPARE(early->find<report::Image>(QStringLiteral("ppImage1"))->picture().size(), QSize(4, 4));
        TituloRelatorio lido = t;
        lido.usuario = QStringLiteral("lido antes");
        early->setBeforePrint([&] { PreencherTitulo(*early, kTituloSintetico, lido); });
        early->generate();
        QCOMPARE(early->find<report::Label>(QStringLiteral("ppLbl_NomeUsuario"))->caption(), QStringLiteral("lido antes"));
        QCOMPARE(early->find<report::Image>(QStringLiteral("ppImage1"))->picture().size(), QSize(4, 4));
    }
};

QTEST_MAIN(TstLayouts)
#include "tst_layouts.moc"
