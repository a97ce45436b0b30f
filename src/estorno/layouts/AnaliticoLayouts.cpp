/*
 * Builds the two analytic listings from tables of figures. An Analitico describes one listing, and
 * montar turns it into a report with month, type and invoice groups, a detail line, type totals
 * and a month summary. The credit listing then gets handlers: its type header adjusts the product
 * columns, and a ResumoMensalCredito notes company figures as detail rows print and lays out the
 * month footer from them. Handlers find components by the names montar gave them, so the tables,
 * montar and the handlers have to agree on those names.
 */
#include "EstornoLayouts.h"
#include "LayoutKit.h"

#include "report/DisplayFormat.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

using namespace layoutkit;
using report::Alignment;
using report::mm;

namespace {

// The tables below name each figure: millimetres from the left margin (and from the band's top),
// font sizes in points. A member left out takes its default.

// One column of an analytic listing: caption over it in the type header, the value in the detail.
struct Coluna {
    const char* legenda = "";
    const char* campo = "";
    double left = 0, width = 0;
    Alignment alinhamento = Alignment::Right;
    const char* formato = ""; // "" for the field's own text ("short date" for dates)
    bool suprimida = false;   // printed only when it differs from the previous line of the invoice
    // The caption's alignment where it is not the value's.
    std::optional<Alignment> alinhamentoLegenda = std::nullopt;
    // Zero falls back to Pontos::legenda, so a table sets this just for a caption that differs
    // from its neighbours.
    double pontosLegenda = 0;     // the caption's size where it is not the layout's
    const char* nomeLegenda = ""; // component names where a handler refers to them
    const char* nomeValor = "";
};

struct Total { // a type total under its column
    const char* campo = "";
    double left = 0, width = 0;
    const char* nome = ""; // named where a handler hides it
};

struct Resumo { // one label and its value in the month summary
    const char* legenda = "";
    double legendaAte = 0; // the label's right edge
    const char* campo = "";
    double valorLeft = 0;
    const char* formato = "";
    double pontos = 8; // value font size
};

struct Titulo { // the report's title, right-aligned in its box at the top of the page
    const char* texto = "";
    double left = 0, width = 0, top = 0;
    double pontos = 14;
};

struct Grupos { // component names of the month, type and invoice groups
    const char* mes = "";
    const char* tipo = "";
    const char* nota = "";
};

// Font sizes.
struct Pontos {
    double cabecalho = 8;     // title block labels
    double codigo = 10;       // the report code box
    double mes = 9;           // MES_EXTENSO in the month header
    double legenda = 9;       // column captions
    double valor = 8;         // detail values
    double total = 9;         // type totals
    double resumoLegenda = 9; // month summary labels
};

// One whole listing as data. The tables fill it with designated initialisers, which C++ accepts
// only in declaration order, so moving a member here means moving it in the tables too.
struct Analitico {
    const char* nome = "";
    Titulo titulo{};
    ComponentesTitulo componentes{};
    Grupos grupos{};
    Pontos pontos{};
    double rodapeTipoAltura = 6.085; // the type footer's height
    std::vector<Coluna> colunas{};
    std::vector<Total> totais{};
    double resumoTop = 1.14; // the month summary's line
    std::vector<Resumo> resumo{};
};

QString s(const char* text) { return QString::fromUtf8(text); }
// The same pattern as kValor below, held as a QString for the calls that take one, while the
// tables need a plain char pointer. Change both together, or totals and columns will print amounts
// differently.
const QString kMoney = QStringLiteral("#,0.00;-#,0.00");

// Lays out the bands from top to bottom of the page and returns a report with no handlers
// attached. The table's texts are copied into QStrings on the way, so `d` need not outlive the
// call.
std::unique_ptr<report::Report> montar(const Analitico& d)
{
    auto r = std::make_unique<report::Report>();
    r->setObjectName(s(d.nome));
    r->setPaper(QStringLiteral("Carta"));
    r->setOrientation(report::Report::Orientation::Landscape);
    r->setMargins(mm(6.35), mm(6.35), mm(6.35), mm(6.35));
    r->setAllowPrintToFile(true);
    // The printable width: Letter paper on its side is 279.4 mm wide, and two margins of 6.35 mm
    // leave 266.7. A change of paper, orientation or margins has to be carried into this figure
    // and into the column tables.
    const double largura = 266.7;

    // Page header
    Band* h = r->pageHeader();
    h->setHeight(mm(31.485));
    logo(h, d.componentes.logo);
    label(h, s(d.nome) + QStringLiteral("_Titulo"), s(d.titulo.texto), d.titulo.left, d.titulo.top, d.titulo.width,
          arialBold(d.titulo.pontos), Alignment::Right);
    hline(h, QStringLiteral("ppLine1"), 0, 17.99, largura);
    const FontSpec cab = arialItalic(d.pontos.cabecalho);
    // Captions end at 25.93 mm and values start at 26.72, so the colons line up and a gap of 0.79
    // mm stays whatever the caption's length. The value labels take their names from
    // d.componentes, and their texts here are placeholders until the title block is filled.
    labelEndingAt(h, QStringLiteral("ppLabelEmpresa"), QStringLiteral("Empresa:"), 25.93, 20.11, cab);
    labelStartingAt(h, d.componentes.empresa, QStringLiteral("LbEmpresa"), 26.72, 20.11, cab);
    labelEndingAt(h, QStringLiteral("ppLabelAnoCalendario"), s("Ano Calendário:"), 25.93, 24.08, cab);
    labelStartingAt(h, d.componentes.ano, QStringLiteral("Lbl_AnoCalendario"), 26.72, 24.08, cab);
    labelEndingAt(h, QStringLiteral("ppLabelMes"), s("Mês:"), 25.93, 27.78, cab);
    labelStartingAt(h, d.componentes.mes, QStringLiteral("Lbl_Mes"), 26.72, 27.78, cab);
    codeBox(h, QStringLiteral("ppShapeCodigo"), 253.27, 26.46, 14.02, arialBold(d.pontos.codigo));
    hline(h, QStringLiteral("ppLine2"), 0, 31.22, largura);

    // Groups, outermost first
    report::Group* mes = r->addGroup(s(d.grupos.mes), QStringLiteral("MES"));
    mes->setReprintHeaderOnNewPage(true);
    report::Group* tipo = r->addGroup(s(d.grupos.tipo), QStringLiteral("TIPO"));
    tipo->setReprintHeaderOnNewPage(true);
    // The invoice group sits innermost and has two uses: it keeps the lines of one invoice
    // together on a page, and it marks where suppressed values start afresh in the detail.
    report::Group* nota = r->addGroup(s(d.grupos.nota), QStringLiteral("ID_NOTA_FISCAL"));
    nota->setKeepTogether(true);

    Band* mh = mes->header();
    mh->setHeight(mm(4.763));
    hline(mh, QStringLiteral("ppLineMes1"), 0, 0, largura);
    field(mh, QStringLiteral("ppDBTextMesExtenso"), QStringLiteral("MES_EXTENSO"), 0.62, 0.4, 60, arialBold(d.pontos.mes),
          Alignment::Left);
    hline(mh, QStringLiteral("ppLineMes2"), 0, 4.23, largura);

    Band* th = tipo->header();
    th->setHeight(mm(8.731));
    th->setCanGrow(true);
    field(th, QStringLiteral("ppDBTextTipo"), QStringLiteral("TIPO"), 0.62, 0.2, 78.14, arialBold(9), Alignment::Left);
    hline(th, QStringLiteral("ppLineTipo1"), 0, 4.24, largura);
    int n = 0;
    for (const Coluna& c : d.colunas) {
        ++n;
        // Captions without a name of their own are numbered by their place in the table, counting
        // the named ones too. In the credit listing "Valor Contábil" is the eighth column and
        // becomes ppLabelCol8, although the two before it have names. Inserting a column therefore
        // renames the unnamed captions after it.
        const QString nome = *c.nomeLegenda ? s(c.nomeLegenda) : QStringLiteral("ppLabelCol%1").arg(n);
        // A caption follows its value's alignment unless the table says otherwise: CST and CFOP
        // values are right-aligned under left-aligned captions.
        label(th, nome, s(c.legenda), c.left, 4.76, c.width, arial(c.pontosLegenda > 0 ? c.pontosLegenda : d.pontos.legenda),
              c.alinhamentoLegenda.value_or(c.alinhamento));
    }
    hline(th, QStringLiteral("ppLineTipo2"), 0, 8.59, largura);

    // With no height these two bands print nothing, so the invoice group shapes the page without
    // adding space between invoices.
    nota->header()->setHeight(0);
    nota->footer()->setHeight(0);

    // Detail
    Band* det = r->detail();
    det->setHeight(mm(3.44));
    for (const Coluna& c : d.colunas) {
        // The fallback name comes from the field, as in ppDBText_DOCUMENTO, so a table that shows
        // one field in two columns has to name at least one of them.
        const QString nome = *c.nomeValor ? s(c.nomeValor) : QStringLiteral("ppDBText_") + s(c.campo);
        report::DBText* t = field(det, nome, s(c.campo), c.left, 0, c.width, arial(d.pontos.valor), c.alinhamento, s(c.formato));
        if (c.suprimida) {
            t->setSuppressRepeatedValues(true);
            // Without the reset at the invoice group, a second invoice with the same series as the
            // one before it would print that column blank on its first line, as if it were a
            // further line of the first invoice.
            t->setSuppressResetGroup(nota);
        }
    }

    // Type footer: the type's totals
    Band* tf = tipo->footer();
    tf->setHeight(mm(d.rodapeTipoAltura));
    tf->setKeepWithPrevious(true); // totals never open a page alone
    hline(tf, QStringLiteral("ppLineTotalTipo"), 0, 0.06, 266.19);
    for (const Total& t : d.totais) {
        const QString nome = *t.nome ? s(t.nome) : QStringLiteral("DBCalc_") + s(t.campo);
        // Passing the type group makes the sum start again with each type. The fallback name joins
        // "DBCalc_" to the field, which gives the same text as the names the credit listing's
        // table spells out.
        layoutkit::sum(tf, nome, s(t.campo), t.left, 0.8, t.width, arialBold(d.pontos.total), kMoney, tipo);
    }

    // Month footer: the month's credit, factor and ICMS to reverse (values of the month's rows)
    Band* mf = mes->footer();
    mf->setHeight(mm(9.525));
    mf->setKeepWithPrevious(true);
    hline(mf, QStringLiteral("ppLineResumo"), 0, 0.12, 266.17);
    n = 0;
    for (const Resumo& x : d.resumo) {
        ++n;
        // Summary labels are numbered by their order in the table and values are named after their
        // field, giving ppLabelResumo3 and ppDBTextResumo_FATOR for the factor.
        // ResumoMensalCredito looks these names up, so reordering the credit listing's summary
        // means changing the lists there as well.
        labelEndingAt(mf, QStringLiteral("ppLabelResumo%1").arg(n), s(x.legenda), x.legendaAte, d.resumoTop,
                      arialBold(d.pontos.resumoLegenda));
        // The 40 mm is a starting width; autosizing fits the box to the value, which keeps its
        // left edge beside the label.
        report::DBText* v = field(mf, QStringLiteral("ppDBTextResumo_") + s(x.campo), s(x.campo), x.valorLeft, d.resumoTop, 40,
                                  arialBold(x.pontos), Alignment::Left, s(x.formato));
        v->setAutoSize(true);
    }

    // Page footer
    Band* f = r->pageFooter();
    f->setHeight(mm(5.027));
    hline(f, QStringLiteral("ppLineRodape"), 0, 0.27, largura);
    labelStartingAt(f, QStringLiteral("ppLabelFabricante"), QStringLiteral("QUORVANT Software"), 0, 0.9, arial(7));
    labelEndingAt(f, QStringLiteral("ppLabelUsuario"), s("Usuário:"), 106.18, 0.9, arial(7));
    labelStartingAt(f, d.componentes.usuario, s("Usuário:"), 107.16, 0.9, arial(7));
    labelEndingAt(f, QStringLiteral("ppLabelEmissao"), s("Emissão:"), 215.37, 0.9, arial(7));
    printDateTime(f, QStringLiteral("ppSystemVariableEmissao"), 216.43, 0.9, arial(7));
    pageDescription(f, QStringLiteral("ppSystemVariablePagina"), 266.17, 0.9, 20, arial(7));
    return r;
}

constexpr Alignment R = Alignment::Right;
constexpr Alignment L = Alignment::Left;
// Display formats of the tables.
constexpr const char* kValor = "#,0.00;-#,0.00";
constexpr const char* kPercentual = "#,0.00%;-#,0.00%";
constexpr const char* kPercentual3 = "#,0.000%;-#,0.000%";

// The credit listing's month summary. With one company code behind the month's factor it prints
// the month's credit, factor and ICMS to reverse as the rows carry them. With several (company
// codes of one CGC, each with its own factor), the rows of each company carry that company's
// figures: the summary prints one line per company and then the month's total, which is the
// amount filed. A factor the statement leaves undefined prints as "indefinido" with its reason.
class ResumoMensalCredito {
public:
    // kTopo repeats the credit listing's resumoTop and kAltura the month footer's height from
    // montar, so a month that needs just one line keeps the look it was laid out with. kLinha is
    // the step from one summary line to the next.
    static constexpr double kTopo = 1.06;
    static constexpr double kLinha = 3.7;
    static constexpr double kAltura = 9.525;

    explicit ResumoMensalCredito(report::Report& layout) : m_layout(layout) {}

    // Detail rows: each company's figures of the month, read once per company code (the first
    // columns are found at once; the figures only for a company not seen yet in the month).
    void anotarLinha()
    {
        // Comparing the month on each row lets a new month start from empty collections even if no
        // footer cleared them before. After esquecer() m_mes is empty, so the first row of a run
        // takes this branch too.
        const QString mes = m_layout.fieldValue(QStringLiteral("MES")).toString();
        if (mes != m_mes) {
            esquecer();
            m_mes = mes;
        }
        const QVariant codigo = m_layout.fieldValue(QStringLiteral("CODIGO_EMPRESA"));
        // insert() answers false in `second` for a code already seen, which spares later rows the
        // reading of the figures. Rows with a NULL company code are not noted, and a month made up
        // of such rows is printed as a month of one company.
        if (codigo.isNull() || !m_vistas.insert(codigo.toLongLong()).second)
            return;
        // Company codes that share a factor fold into one entry under the factor's company. If
        // codes 1 and 2 both carry EMPRESA_FATOR 1, the map holds one entry, with the figures read
        // last, and the month prints as a single company. A NULL here means the code stands for
        // itself.
        QVariant empresa = m_layout.fieldValue(QStringLiteral("EMPRESA_FATOR"));
        if (empresa.isNull())
            empresa = codigo;
        m_empresas[empresa.toLongLong()] = Figuras{m_layout.fieldValue(QStringLiteral("CREDITO")),
                                                   m_layout.fieldValue(QStringLiteral("FATOR")),
                                                   m_layout.fieldValue(QStringLiteral("ICMS_ESTORNAR")),
                                                   m_layout.fieldValue(QStringLiteral("MOTIVO_FATOR")).toString().trimmed()};
    }

    // The month footer: lays its lines out for the month that ends.
    void prepararRodape(Band* rodape)
    {
        // Noted companies count only when they belong to the month of the row the footer reads;
        // otherwise the footer falls back to the single-company form, which takes its figures from
        // that row.
        const bool esteMes = m_layout.fieldValue(QStringLiteral("MES")).toString() == m_mes;
        const std::size_t empresas = esteMes ? m_empresas.size() : 0;
        const bool varias = empresas > 1;
        // Labels made for an earlier month stay in the band. Hiding them first keeps the third
        // company's line of one month from showing in a following month that has two; texto()
        // shows again the ones it needs.
        for (report::Component* c : m_extras)
            c->setVisible(false);
        std::size_t linha = 0;
        QStringList motivos;
        if (varias) {
            for (const auto& [codigo, f] : m_empresas) {
                // Lines run down from kTopo: the first company stands at 1.06 mm, the second at
                // 4.76, and the month's total after two companies at 8.46.
                const double top = kTopo + kLinha * double(linha);
                const QString n = QString::number(linha + 1);
                texto(rodape, QStringLiteral("ppLblResumoEmpresa") + n, QStringLiteral("Empresa"), 14.55, top, R);
                texto(rodape, QStringLiteral("ppLblResumoEmpresaCodigo") + n, QString::number(codigo), 15.05, top, L);
                texto(rodape, QStringLiteral("ppLblResumoEmpresaCreditoRotulo") + n, QStringLiteral("Crédito"), 97.37, top, R);
                // The left edges 98.33, 157.04 and 243.83 are those of the month's own credit,
                // factor and reversal, so the companies' figures stand in columns above the total.
                texto(rodape, QStringLiteral("ppLblResumoEmpresaCredito") + n, m_dinheiro.format(f.credito), 98.33, top, L);
                texto(rodape, QStringLiteral("ppLblResumoEmpresaFatorRotulo") + n, QStringLiteral("Fator"), 156.37, top, R);
                // A reason, not an empty factor, marks the factor as undefined. It replaces both
                // the factor and the amount to reverse with "indefinido", while the credit is
                // printed either way.
                texto(rodape, QStringLiteral("ppLblResumoEmpresaFator") + n,
                      f.motivo.isEmpty() ? m_percentual.format(f.fator) : QStringLiteral("indefinido"), 157.04, top, L);
                texto(rodape, QStringLiteral("ppLblResumoEmpresaEstornoRotulo") + n, QStringLiteral("ICMS Estornar"), 243.15, top,
                      R);
                texto(rodape, QStringLiteral("ppLblResumoEmpresaEstorno") + n,
                      f.motivo.isEmpty() ? m_dinheiro.format(f.estorno) : QStringLiteral("indefinido"), 243.83, top, L);
                // Reasons are gathered here and printed below the month's line, where they have
                // the full width and do not push the companies' lines apart.
                if (!f.motivo.isEmpty())
                    motivos << QStringLiteral("Empresa %1: fator indefinido, %2; o ICMS a estornar não é calculado.")
                                   .arg(codigo)
                                   .arg(f.motivo);
                ++linha;
            }
        } else {
            // The reason is read from the current row and not from m_empresas, so it is also found
            // when the month has no noted company.
            const QString motivo = m_layout.fieldValue(QStringLiteral("MOTIVO_FATOR")).toString().trimmed();
            if (!motivo.isEmpty())
                motivos << QStringLiteral("Fator indefinido: %1; o ICMS a estornar não é calculado.").arg(motivo);
        }
        // The month's line: the total of the companies' lines, or the one company's figures.
        const double top = kTopo + kLinha * double(linha);
        // Both sets of components are moved, the single company's and the total's, and the calls
        // below choose which of them show. The top is set for each month because a component keeps
        // its place from the month before: it drops to 8.46 mm after two companies and has to
        // return to 1.06 for a single one.
        for (const char* nome :
             {"ppLabelResumo1", "ppDBTextResumo_MES_EXTENSO", "ppLabelResumo2", "ppDBTextResumo_CREDITO", "ppLabelResumo3",
              "ppDBTextResumo_FATOR", "ppLabelResumo4", "ppDBTextResumo_ICMS_ESTORNAR", "ppDBTextResumo_CREDITO_MES",
              "ppDBTextResumo_ICMS_ESTORNAR_MES", "ppLblResumoFatorIndefinido", "ppLblResumoEstornoIndefinido"})
            if (report::Component* c = rodape->findComponent(QLatin1String(nome)))
                c->setTop(report::mm(top));
        // With several companies the month's total decides for itself by being NULL, so one
        // company's reason does not hide a total the statement did work out. With one company,
        // having a reason is what makes the figures undefined.
        const bool indefinido = varias ? m_layout.fieldValue(QStringLiteral("ICMS_ESTORNAR_MES")).isNull() : !motivos.isEmpty();
        mostrar(rodape, "ppDBTextResumo_CREDITO", !varias);
        mostrar(rodape, "ppDBTextResumo_CREDITO_MES", varias);
        // Several companies have no factor in common, so on their total line the factor's caption,
        // its value and its "indefinido" text are all hidden.
        mostrar(rodape, "ppLabelResumo3", !varias);
        mostrar(rodape, "ppDBTextResumo_FATOR", !varias && !indefinido);
        mostrar(rodape, "ppLblResumoFatorIndefinido", !varias && indefinido);
        mostrar(rodape, "ppDBTextResumo_ICMS_ESTORNAR", !varias && !indefinido);
        mostrar(rodape, "ppDBTextResumo_ICMS_ESTORNAR_MES", varias && !indefinido);
        mostrar(rodape, "ppLblResumoEstornoIndefinido", indefinido);
        // Steps past the month's line, so the reasons start right under it. With two companies and
        // one reason, `linha` is 3 here and the reason prints at 12.16 mm.
        ++linha;
        for (const QString& motivo : std::as_const(motivos)) {
            texto(rodape, QStringLiteral("ppLblResumoMotivo%1").arg(linha), motivo, 0.62, kTopo + kLinha * double(linha), L);
            ++linha;
        }
        // The 1.4 mm is room below the last line. One company without a reason needs 1.06 + 3.7 +
        // 1.4 = 6.16 mm and keeps the standard 9.525; two companies need 13.56, and a reason under
        // them makes it 17.26. Setting the height for each month also shrinks the band again after
        // a long one.
        rodape->setHeight(report::mm(std::max(kAltura, kTopo + kLinha * double(linha) + 1.4)));
        esquecer();
    }

    // The month is printed, or the run ended: nothing of it is carried into the next month or run.
    void esquecer()
    {
        // m_extras is left as it is: its labels are still in the band, and texto() finds them
        // there by name.
        m_mes.clear();
        m_vistas.clear();
        m_empresas.clear();
    }

private:
    struct Figuras {
        // Kept as QVariant so that a NULL from the statement stays distinct from a zero until the
        // value is formatted.
        QVariant credito, fator, estorno;
        QString motivo;
    };

    // A name the band does not hold is passed over, as in the loop that moves the month's line.
    static void mostrar(Band* band, const char* nome, bool visivel)
    {
        if (report::Component* c = band->findComponent(QLatin1String(nome)))
            c->setVisible(visivel);
    }

    // A text of the summary, made the first time it is needed and kept for the following months.
    void texto(Band* band, const QString& nome, const QString& caption, double at, double top, Alignment alinhamento)
    {
        // The cast relies on the names passed in belonging to labels alone. Names built for this
        // method must not match a field's name in the footer.
        auto* l = static_cast<report::Label*>(band->findComponent(nome));
        if (!l) {
            // `at` is the right edge for right-aligned text and the left edge otherwise, which
            // lets captions end and values start at fixed points.
            l = alinhamento == R ? labelEndingAt(band, nome, caption, at, top, arialBold(8))
                                 : labelStartingAt(band, nome, caption, at, top, arialBold(8));
            // Registering the label is what lets the next month's footer hide it.
            m_extras << l;
        }
        l->setCaption(caption);
        l->setTop(report::mm(top));
        l->setVisible(true);
    }

    // The handlers stored in the layout hold this object, so the reference stays good as long as
    // they are called from that layout.
    report::Report& m_layout;
    report::DisplayFormat m_dinheiro{kMoney};
    report::DisplayFormat m_percentual{QStringLiteral("#,0.00%;-#,0.00%")};
    QString m_mes;
    // Kept apart from m_empresas because that map is keyed by the factor's company: a code that
    // shares another's factor would not be found there and would be read again on each of its
    // rows.
    std::set<qint64> m_vistas;            // company codes of the month's rows read so far
    std::map<qint64, Figuras> m_empresas; // by the code the factor is worked out under, in order
    QList<report::Component*> m_extras;
};

// Adds the credit listing's extra footer components and ties one ResumoMensalCredito to the
// layout. It needs a layout built by montar with the month group named ppGroup1, since it adds to
// that group's footer and relies on the summary names given there.
void resumoMensalCredito(report::Report& layout)
{
    Band* rodape = layout.findGroup(QStringLiteral("ppGroup1"))->footer();
    // The month's totals over its companies, and the texts of an undefined factor, in the places
    // of the month's own figures.
    field(rodape, QStringLiteral("ppDBTextResumo_CREDITO_MES"), QStringLiteral("CREDITO_MES"), 98.33, 1.06, 40, arialBold(8), L,
          kMoney)
        ->setAutoSize(true);
    field(rodape, QStringLiteral("ppDBTextResumo_ICMS_ESTORNAR_MES"), QStringLiteral("ICMS_ESTORNAR_MES"), 243.83, 1.06, 40,
          arialBold(8), L, kMoney)
        ->setAutoSize(true);
    labelStartingAt(rodape, QStringLiteral("ppLblResumoFatorIndefinido"), QStringLiteral("indefinido"), 157.04, 1.06,
                    arialBold(8));
    labelStartingAt(rodape, QStringLiteral("ppLblResumoEstornoIndefinido"), QStringLiteral("indefinido"), 243.83, 1.06,
                    arialBold(8));
    // They start hidden because they share places with the month's own figures; prepararRodape
    // decides for each month which of the two shows.
    for (const char* nome : {"ppDBTextResumo_CREDITO_MES", "ppDBTextResumo_ICMS_ESTORNAR_MES", "ppLblResumoFatorIndefinido",
                             "ppLblResumoEstornoIndefinido"})
        rodape->findComponent(QLatin1String(nome))->setVisible(false);
    // The three handlers share this one object, which carries the figures from the detail rows to
    // the footer and lives as long as a handler holds it.
    auto resumo = std::make_shared<ResumoMensalCredito>(layout);
    layout.detail()->setBeforePrint([resumo] { resumo->anotarLinha(); });
    rodape->setBeforePrint([resumo, rodape] { resumo->prepararRodape(rodape); });
    // Clearing at the summary band lets the same layout be printed again without company figures
    // from the run before.
    layout.summary()->setBeforePrint([resumo] { resumo->esquecer(); });
}

} // namespace

// montar gives these names to the logo and to the company, year, month and user labels of the
// own-consumption listing.
const ComponentesTitulo kTituloAnaliticos{QStringLiteral("ppImg_Empresa"), QStringLiteral("ppLbl_SinteticoEmpresa"),
                                          QStringLiteral("ppLbl_SinteticoAnoCalendario"), QStringLiteral("ppLbl_SinteticoMes"),
                                          QStringLiteral("ppLbl_SinteticoNomeUsuario")};
const ComponentesTitulo kTituloAnaliticosEstornoCredito{
    QStringLiteral("ppImg_AnaliticoEstornoEmpresa"), QStringLiteral("ppLbl_AnaliticoEstornoEmpresa"),
    QStringLiteral("ppLbl_AnaliticoEstornoAnoCalendario"), QStringLiteral("ppLbl_AnaliticoEstornoMes"),
    QStringLiteral("ppLbl_AnaliticoEstornoNomeUsuario")};

// The listing as montar builds it, with no handlers. Totals are placed by their own figures, not
// by their column's, and are set to end where the column ends: VALOR_CONTABIL ends at 139.58 +
// 23.25 = 162.83 mm, and its total at 123.96 + 38.87 = 162.83. Moving a column means moving its
// total as well.
std::unique_ptr<report::Report> criarRB_RelatorioAnaliticos()
{
    const Analitico d{
        .nome = "RB_RelatorioAnaliticos",
        .titulo = {.texto = " Relatório Analítico de Estornos Consumo Próprio", .left = 144.87, .width = 121.97, .top = 10.85},
        .componentes = kTituloAnaliticos,
        .grupos = {.mes = "ppGroup_MesExtenso", .tipo = "ppGroupTipo", .nota = "ppGroupID_NOTA_FISCAL"},
        .colunas =
            {
                {.legenda = "Documento", .campo = "DOCUMENTO", .left = 0.31, .width = 15.64, .suprimida = true},
                {.legenda = "Espécie", .campo = "ESPECIE", .left = 17.55, .width = 11.91, .alinhamento = L, .suprimida = true},
                {.legenda = "Série", .campo = "SERIE", .left = 30.61, .width = 8.20, .suprimida = true},
                {.legenda = "Emissão",
                 .campo = "DATA_EMISSAO",
                 .left = 39.70,
                 .width = 14.54,
                 .formato = "dd/mm/yyyy",
                 .suprimida = true},
                {.legenda = "Categoria", .campo = "CATEGORIA", .left = 57.02, .width = 12.35, .suprimida = true},
                {.legenda = "Produto", .campo = "CODIGO_PRODUTO", .left = 69.96, .width = 17.20},
                {.legenda = "Descrição", .campo = "DESCRICAO_PRODUTO", .left = 88.28, .width = 50.64, .alinhamento = L},
                {.legenda = "Valor Contábil", .campo = "VALOR_CONTABIL", .left = 139.58, .width = 23.25, .formato = kValor},
                {.legenda = "CST", .campo = "CST_ICMS", .left = 163.47, .width = 9.77, .alinhamentoLegenda = L},
                {.legenda = "CFOP", .campo = "CFOP", .left = 175.50, .width = 8.75, .alinhamentoLegenda = L},
                {.legenda = "Base ICMS", .campo = "BASE_CALCULO_ICMS", .left = 186.00, .width = 25.40, .formato = kValor},
                {.legenda = "Alíq ICMS", .campo = "ALIQUOTA_ICMS", .left = 214.85, .width = 13.41, .formato = kPercentual},
                {.legenda = "Redução", .campo = "ALIQUOTA_REDUCAO_ICMS", .left = 230.19, .width = 14.55, .formato = kPercentual3},
                {.legenda = "Valor ICMS", .campo = "VALOR_ICMS", .left = 246.24, .width = 20.28, .formato = kValor},
            },
        .totais =
            {
                {.campo = "VALOR_CONTABIL", .left = 123.96, .width = 38.87},
                {.campo = "BASE_CALCULO_ICMS", .left = 168.76, .width = 42.65},
                {.campo = "VALOR_ICMS", .left = 223.93, .width = 42.60},
            },
        .resumo = {
            {.legenda = "Total Mês", .legendaAte = 14.55, .campo = "MES_EXTENSO", .valorLeft = 15.05, .pontos = 9},
            {.legenda = "Crédito", .legendaAte = 97.45, .campo = "CREDITO", .valorLeft = 98.33, .formato = kValor},
            {.legenda = "Fator", .legendaAte = 156.37, .campo = "FATOR", .valorLeft = 157.04, .formato = kPercentual3},
            {.legenda = "ICMS Estornar", .legendaAte = 242.88, .campo = "ICMS_ESTORNAR", .valorLeft = 243.67, .formato = kValor},
        }};
    return montar(d);
}

// Builds the credit listing in two steps: montar lays out the table, then handlers are attached to
// the groups found by name. Renaming ppGroup1 or ppGroup2 in the table therefore means changing
// the lookups here and in resumoMensalCredito.
std::unique_ptr<report::Report> criarRB_RelatorioAnaliticosEstornoCredito()
{
    // One column more than the own-consumption listing: every font a point smaller.
    const Analitico d{
        .nome = "RB_RelatorioAnaliticosEstornoCredito",
        .titulo = {.texto = "Estornos de Créditos Proporcional as Saídas Beneficiadas Analítico",
                   .left = 125.71,
                   .width = 140.23,
                   .top = 11.87,
                   .pontos = 13},
        .componentes = kTituloAnaliticosEstornoCredito,
        .grupos = {.mes = "ppGroup1", .tipo = "ppGroup2", .nota = "ppGroup3"},
        .pontos = {.cabecalho = 7, .codigo = 9, .mes = 8, .legenda = 8, .valor = 7, .total = 8, .resumoLegenda = 8},
        .rodapeTipoAltura = 5.027,
        // The columns of the product and its ICMS carry names: the type header hides them for
        // the invoice-level types.
        .colunas =
            {
                {.legenda = "Documento", .campo = "DOCUMENTO", .left = 0.24, .width = 15.64, .suprimida = true},
                {.legenda = "Espécie", .campo = "ESPECIE", .left = 16.67, .width = 9.86, .alinhamento = L, .suprimida = true},
                {.legenda = "Série", .campo = "SERIE", .left = 27.46, .width = 8.20, .suprimida = true},
                {.legenda = "Emissão",
                 .campo = "DATA_EMISSAO",
                 .left = 36.21,
                 .width = 14.54,
                 .formato = "dd/mm/yyyy",
                 .suprimida = true},
                {.legenda = "Categoria", .campo = "CATEGORIA", .left = 52.93, .width = 10.58, .suprimida = true},
                {.legenda = "Produto",
                 .campo = "CODIGO_PRODUTO",
                 .left = 64.91,
                 .width = 15.08,
                 .nomeLegenda = "ppLbl_CodigoProduto",
                 .nomeValor = "ppDBT_CODIGO_PRODUTO"},
                {.legenda = "Descrição",
                 .campo = "DESCRICAO_PRODUTO",
                 .left = 80.64,
                 .width = 48.91,
                 .alinhamento = L,
                 .nomeLegenda = "ppLbl_DescricaoProduto",
                 .nomeValor = "ppDBT_DESCRICAO_PRODUTO"},
                {.legenda = "Valor Contábil", .campo = "VALOR_CONTABIL", .left = 130.36, .width = 21.04, .formato = kValor},
                {.legenda = "CST",
                 .campo = "CST_ICMS",
                 .left = 152.34,
                 .width = 7.88,
                 .alinhamentoLegenda = L,
                 .nomeLegenda = "ppLbl_CST",
                 .nomeValor = "ppDBT_CST_ICMS"},
                {.legenda = "CFOP", .campo = "CFOP", .left = 161.16, .width = 8.75, .alinhamentoLegenda = L},
                {.legenda = "Base ICMS",
                 .campo = "BASE_CALCULO_ICMS",
                 .left = 170.55,
                 .width = 25.40,
                 .formato = kValor,
                 .nomeLegenda = "ppLbl_BaseICMS",
                 .nomeValor = "ppDBT_BASE_CALCULO_ICMS"},
                {.legenda = "Alíq ICMS",
                 .campo = "ALIQUOTA_ICMS",
                 .left = 197.94,
                 .width = 10.95,
                 .formato = kPercentual,
                 .nomeLegenda = "ppLbl_AliqICMS",
                 .nomeValor = "ppDBT_ALIQUOTA_ICMS"},
                {.legenda = "Redução",
                 .campo = "ALIQUOTA_REDUCAO_ICMS",
                 .left = 209.90,
                 .width = 14.55,
                 .formato = kPercentual3,
                 .nomeLegenda = "ppLbl_Reducao",
                 .nomeValor = "ppDBT_ALIQUOTA_REDUCAO_ICMS"},
                {.legenda = "Valor ICMS",
                 .campo = "VALOR_ICMS",
                 .left = 224.51,
                 .width = 20.28,
                 .formato = kValor,
                 .pontosLegenda = 9, // a point above the other captions
                 .nomeLegenda = "ppLbl_ValorICMS",
                 .nomeValor = "ppDBT_VALOR_ICMS"},
                {.legenda = "ICMS a Estornar",
                 .campo = "VALOR_ICMS_ESTORNAR",
                 .left = 245.94,
                 .width = 20.37,
                 .formato = kValor,
                 .nomeLegenda = "ppLbl_ICMSEstornar",
                 .nomeValor = "ppDBT_VALOR_ICMS_ESTORNAR"},
            },
        .totais =
            {
                {.campo = "VALOR_CONTABIL", .left = 110.98, .width = 38.87},
                {.campo = "BASE_CALCULO_ICMS", .left = 153.31, .width = 42.65, .nome = "DBCalc_BASE_CALCULO_ICMS"},
                {.campo = "VALOR_ICMS", .left = 205.06, .width = 39.73, .nome = "DBCalc_VALOR_ICMS"},
                {.campo = "VALOR_ICMS_ESTORNAR", .left = 245.98, .width = 20.34, .nome = "DBCalc_VALOR_ICMS_ESTORNAR"},
            },
        .resumoTop = 1.06,
        .resumo = {
            {.legenda = "Total Mês", .legendaAte = 14.55, .campo = "MES_EXTENSO", .valorLeft = 15.05},
            {.legenda = "Crédito", .legendaAte = 97.37, .campo = "CREDITO", .valorLeft = 98.33, .formato = kValor},
            {.legenda = "Fator", .legendaAte = 156.37, .campo = "FATOR", .valorLeft = 157.04, .formato = kPercentual},
            {.legenda = "ICMS Estornar", .legendaAte = 243.15, .campo = "ICMS_ESTORNAR", .valorLeft = 243.83, .formato = kValor},
        }};
    auto r = montar(d);
    // The handler captures this plain pointer because `r` is a local that is moved out on return.
    // The report itself stays at the same address, so the pointer remains good while the report
    // lives.
    report::Report* layout = r.get();
    layout->findGroup(QStringLiteral("ppGroup2"))->header()->setBeforePrint([layout] { ppGroupHeaderBand5BeforePrint(*layout); });
    // Runs after montar because the month footer and its summary components have to exist before
    // handlers refer to them.
    resumoMensalCredito(*layout);
    return r;
}
