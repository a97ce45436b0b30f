/*
 * Builds the two synthetic statements of the reversal report from tables. Each factory describes
 * its page in a Sintetico, and montar turns that into the header, detail, summary and footer bands
 * of a new Report, which the caller owns. The credit statement then goes through fatorIndefinido,
 * which must follow montar because it looks up fields and totals by the names montar gave them.
 * The ComponentesTitulo constants name the title components here and serve to find them again when
 * PreencherTitulo fills them in.
 */
#include "EstornoLayouts.h"
#include "LayoutKit.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace layoutkit;
using report::Alignment;
using report::mm;
using report::unitsToMm;

namespace {

// The tables below name each figure: millimetres from the left margin (and from the band's top).
// A member left out takes its default.

// One column of a synthetic statement: captions, the query's column, position and format, and
// whether the summary band sums it.
struct Coluna {
    // A text also listed in Sintetico::superiores is drawn once over its span; otherwise it stands
    // over this column alone.
    const char* superior = ""; // upper caption ("" for none)
    const char* inferior = ""; // lower caption
    // Also the suffix of the ppDBText_ and ppDBCalc_ component names, so it must be unique within
    // a statement.
    const char* campo = "";
    double left = 0, width = 0;
    // Decides alignment as well: with a format the column and its lower caption are right-aligned,
    // without one left-aligned.
    const char* formato = ""; // "" for text
    bool soma = false;
    // Width of the lower caption's box where the caption is wider than the column: the box keeps
    // the column's left edge, just right of the rule before it (0: the column's width).
    double larguraLegenda = 0;
};

// A caption row's rule or upper caption span.
struct Trecho {
    double from = 0, to = 0;
};

// An upper caption centred over the span of the columns it heads.
struct Superior {
    // Must match the columns' `superior` text exactly, since montar compares the two to avoid
    // drawing a caption twice.
    const char* texto = "";
    Trecho trecho{};
};

struct Titulo { // the report's title, right-aligned in its box at 10.85 mm
    const char* texto = "";
    double left = 0, width = 0;
};

// Holds what differs between the two statements; the heights and vertical positions they share are
// fixed in montar.
struct Sintetico {
    const char* nome = "";
    bool paisagem = false;
    Titulo titulo{};
    ComponentesTitulo componentes{};
    const char* nomeCodigo = ""; // the report code box
    double codigoLeft = 0;
    std::vector<Coluna> colunas{};
    std::vector<double> regrasVerticais{};   // through both caption rows
    std::vector<Trecho> regrasHorizontais{}; // at 36.45, under the upper captions
    std::vector<Superior> superiores{};
    double emissaoLeft = 0; // the page footer's print time
    double paginaLeft = 0;  // and page number
};

// Display formats of the tables.
constexpr const char* kValor = "#,0.00;-#,0.00";

// Decodes the tables' literals as UTF-8, which accented captions such as "Mês" need.
QString s(const char* text) { return QString::fromUtf8(text); }

// Builds the bands from the description. Header, detail and summary all take a column's left edge
// from the same Coluna, so moving a column there moves its caption, amounts and total together.
std::unique_ptr<report::Report> montar(const Sintetico& d)
{
    auto r = std::make_unique<report::Report>();
    r->setObjectName(s(d.nome));
    r->setPaper(QStringLiteral("A4"));
    r->setOrientation(d.paisagem ? report::Report::Orientation::Landscape : report::Report::Orientation::Portrait);
    r->setMargins(mm(6.35), mm(6.35), mm(6.35), mm(12.192));
    r->setAllowPrintToFile(true);
    // Read only after paper, orientation and margins are set, because it depends on them; it gives
    // the full-width rules their length.
    const double largura = unitsToMm(r->printableWidth());

    // Page header
    Band* h = r->pageHeader();
    h->setHeight(mm(40.481));
    logo(h, d.componentes.logo);
    label(h, s(d.nome) + QStringLiteral("_Titulo"), s(d.titulo.texto), d.titulo.left, 10.85, d.titulo.width, arialBold(14),
          Alignment::Right);
    hline(h, QStringLiteral("ppLine1"), 0, 17.99, largura);
    labelEndingAt(h, QStringLiteral("ppLabelEmpresa"), QStringLiteral("Empresa:"), 25.98, 20.11, arialItalic(8));
    // The captions of the value labels are placeholders that PreencherTitulo replaces; their names
    // come from `componentes` so that it can find them.
    labelStartingAt(h, d.componentes.empresa, QStringLiteral("LbEmpresa"), 26.77, 20.11, arialItalic(8));
    labelEndingAt(h, QStringLiteral("ppLabelAnoCalendario"), s("Ano Calendário:"), 25.98, 24.08, arialItalic(8));
    labelStartingAt(h, d.componentes.ano, QStringLiteral("Lbl_AnoCalendario"), 26.72, 24.08, arialItalic(8));
    labelEndingAt(h, QStringLiteral("ppLabelMes"), s("Mês:"), 25.98, 27.78, arialItalic(8));
    labelStartingAt(h, d.componentes.mes, QStringLiteral("Lbl_Mes"), 26.72, 27.78, arialItalic(8));
    codeBox(h, s(d.nomeCodigo), d.codigoLeft, 27.08, 13.98, arialBold(10));
    hline(h, QStringLiteral("ppLine2"), 0, 32.22, largura);
    // At 7 pt these captions are 3.09 mm high, so from 33.34 they end at 36.43, just above the
    // rule at 36.45.
    for (const Superior& g : d.superiores)
        label(h, QStringLiteral("ppLabelGrupo_") + s(g.texto), s(g.texto), g.trecho.from, 33.34, g.trecho.to - g.trecho.from,
              arialBold(7), Alignment::Center);
    // Counts every column, so the ppLabelSup and ppLabelCol of one column carry the same number
    // even where others have no upper caption.
    int n = 0;
    for (const Coluna& c : d.colunas) {
        ++n;
        // Draws the upper caption over its own column only if no group has the same text. In the
        // credit statement "Crédito" over "Apropriado" is such a case and becomes ppLabelSup11,
        // while "FATURAMENTO" is left to its group. qstrcmp compares the characters, as equal
        // literals need not share an address.
        if (*c.superior && !std::any_of(d.superiores.begin(), d.superiores.end(), [&](const auto& g) {
                return qstrcmp(g.texto, c.superior) == 0;
            }))
            label(h, QStringLiteral("ppLabelSup%1").arg(n), s(c.superior), c.left, 33.34, c.width, arialBold(7),
                  Alignment::Right);
        label(h, QStringLiteral("ppLabelCol%1").arg(n), s(c.inferior), c.left, 36.78,
              c.larguraLegenda > 0 ? c.larguraLegenda : c.width, arialBold(7), *c.formato ? Alignment::Right : Alignment::Left);
    }
    n = 0;
    for (double x : d.regrasVerticais)
        vline(h, QStringLiteral("ppLineV%1").arg(++n), x, 32.22, 39.95 - 32.22);
    // Neighbouring spans overlap a little, such as 17.20 to 87.55 and 87.36 to 158.02, so the rule
    // has no gap where they meet.
    n = 0;
    for (const Trecho& t : d.regrasHorizontais)
        hline(h, QStringLiteral("ppLineH%1").arg(++n), t.from, 36.45, t.to - t.from);
    hline(h, QStringLiteral("ppLine3"), 0, 39.95, largura);

    // Detail: one line per row
    Band* det = r->detail();
    det->setHeight(mm(3.44));
    for (const Coluna& c : d.colunas)
        field(det, QStringLiteral("ppDBText_") + s(c.campo), s(c.campo), c.left, 0, c.width, arial(7),
              *c.formato ? Alignment::Right : Alignment::Left, s(c.formato));

    // Summary: the grand totals
    Band* sum = r->summary();
    sum->setHeight(mm(4.763));
    sum->setKeepWithPrevious(true); // the closing row never opens a page alone
    hline(sum, QStringLiteral("ppLineTotal1"), 0, 0.39, largura);
    // TOTAL takes the place of the first column, so the list must not be empty and that column
    // must not be summed, or the two would overlap.
    label(sum, QStringLiteral("ppLabelTotal"), QStringLiteral("TOTAL"), d.colunas.front().left, 0.79, d.colunas.front().width,
          arialBold(7), Alignment::Left);
    // The helper is called with its namespace because the local band `sum` hides it. The null
    // group lets the totals run over the whole report.
    for (const Coluna& c : d.colunas)
        if (c.soma)
            layoutkit::sum(sum, QStringLiteral("ppDBCalc_") + s(c.campo), s(c.campo), c.left, 0.79, c.width, arialBold(7),
                           s(c.formato), nullptr);
    hline(sum, QStringLiteral("ppLineTotal2"), 0, 4.50, largura);

    // Page footer
    Band* f = r->pageFooter();
    f->setHeight(mm(4.498));
    hline(f, QStringLiteral("ppLineRodape"), 0, 0.31, largura);
    labelStartingAt(f, QStringLiteral("ppLabelFabricante"), QStringLiteral("QUORVANT Software"), 0.73, 0.8, arial(7));
    labelEndingAt(f, QStringLiteral("ppLabelUsuario"), s("Usuário:"), 105.31, 0.8, arial(7));
    // This second "Usuário:" is a placeholder: PreencherTitulo puts the user here, beside the
    // fixed caption.
    labelStartingAt(f, d.componentes.usuario, s("Usuário:"), 106.63, 0.8, arial(7));
    labelEndingAt(f, QStringLiteral("ppLabelEmissao"), s("Emissão:"), d.emissaoLeft - 0.8, 0.8, arial(7));
    printDateTime(f, QStringLiteral("ppSystemVariableEmissao"), d.emissaoLeft, 0.8, arial(7));
    pageDescription(f, QStringLiteral("ppSystemVariablePagina"), d.paginaLeft + 9.65, 0.8, 9.65, arial(7));
    return r;
}

// The credit statement's months whose factor is undefined: "indefinido" in the factor, amount to
// reverse and appropriated credit, the reason on a line of its own under the month, and no total
// of the amounts to reverse (a sum without those months would pass for the year's).
void fatorIndefinido(report::Report& r)
{
    Band* det = r.detail();
    // Must equal the detail height set in montar, as it is both the normal row height and the top
    // of the reason line.
    const double altura = 3.44;
    // Each overlay copies the position and width of its field, converted back to millimetres
    // because label() takes those. Both exist from now on, and the detail handler shows one or the
    // other.
    for (const char* campo : {"FATOR", "ESTORNO", "CREDITO_APROPRIADO"}) {
        auto* valor = r.find<report::DBText>(QStringLiteral("ppDBText_") + s(campo));
        label(det, QStringLiteral("ppLblIndefinido_") + s(campo), QStringLiteral("indefinido"), unitsToMm(valor->left()), 0,
              unitsToMm(valor->width()), arial(7), Alignment::Right)
            ->setVisible(false);
    }
    // Starts empty, and the detail handler writes the text for each row. From 17.61 its 266 mm
    // reach 283.61, level with the end of the last column at 283.64.
    label(det, QStringLiteral("ppLblMotivoFator"), QString(), 17.61, altura, 266, arial(7), Alignment::Left)->setVisible(false);
    Band* sum = r.summary();
    // FATOR is absent here because its column is not summed and so has no ppDBCalc_ component to
    // find.
    for (const char* campo : {"ESTORNO", "CREDITO_APROPRIADO"}) {
        auto* total = r.find<report::DBCalc>(QStringLiteral("ppDBCalc_") + s(campo));
        label(sum, QStringLiteral("ppLblTotalIndefinido_") + s(campo), QStringLiteral("indefinido"), unitsToMm(total->left()),
              unitsToMm(total->top()), unitsToMm(total->width()), arialBold(7), Alignment::Right)
            ->setVisible(false);
    }
    // Shared by the two handlers, which outlive this function: the detail handler sets the flag
    // and the summary handler reads it.
    auto algumIndefinido = std::make_shared<bool>(false);
    // The handlers keep plain pointers to the report and its bands. These stay valid when the
    // unique_ptr passes to the caller, as the Report itself does not move.
    report::Report* layout = &r;
    det->setBeforePrint([layout, det, altura, algumIndefinido] {
        const QString motivo = layout->fieldValue(QStringLiteral("MOTIVO_FATOR")).toString().trimmed();
        // A null, empty or blank MOTIVO_FATOR means that the month's factor is defined.
        const bool indefinido = !motivo.isEmpty();
        *algumIndefinido = *algumIndefinido || indefinido;
        // Both states are set for every row because the same components print them all: after an
        // undefined month the next one must get its figures back.
        for (const char* campo : {"FATOR", "ESTORNO", "CREDITO_APROPRIADO"}) {
            det->findComponent(QStringLiteral("ppDBText_") + s(campo))->setVisible(!indefinido);
            det->findComponent(QStringLiteral("ppLblIndefinido_") + s(campo))->setVisible(indefinido);
        }
        auto* linha = static_cast<report::Label*>(det->findComponent(QStringLiteral("ppLblMotivoFator")));
        linha->setCaption(QStringLiteral("Fator indefinido: %1; o estorno não é calculado.").arg(motivo));
        linha->setVisible(indefinido);
        // An undefined month takes 6.88 mm instead of 3.44; setting the height in both cases
        // returns the following rows to one line.
        det->setHeight(mm(indefinido ? 2 * altura : altura));
    });
    // The summary prints after the rows, so the flag covers them all: a single undefined month is
    // enough to replace both totals.
    sum->setBeforePrint([sum, algumIndefinido] {
        for (const char* campo : {"ESTORNO", "CREDITO_APROPRIADO"}) {
            sum->findComponent(QStringLiteral("ppDBCalc_") + s(campo))->setVisible(!*algumIndefinido);
            sum->findComponent(QStringLiteral("ppLblTotalIndefinido_") + s(campo))->setVisible(*algumIndefinido);
        }
        *algumIndefinido = false; // the next run starts afresh
    });
}

} // namespace

// The initialiser is positional, in the order logo, company, year, month, user; swapping two names
// would put a value in the wrong label.
const ComponentesTitulo kTituloSintetico{QStringLiteral("ppImage1"), QStringLiteral("ppLbEmpresa"),
                                         QStringLiteral("ppLbl_AnoCalendario"), QStringLiteral("ppLbl_Mes"),
                                         QStringLiteral("ppLbl_NomeUsuario")};
const ComponentesTitulo kTituloSinteticoEstornoCredito{
    QStringLiteral("ppImg_SinteticoEstornoEmpresa"), QStringLiteral("ppLbl_SinteticoEstornoEmpresa"),
    QStringLiteral("ppLbl_SinteticoEstornoAnoCalendario"), QStringLiteral("ppLbl_SinteticoEstornoMes"),
    QStringLiteral("ppLbl_SinteticoEstornoNomeUsuario")};

std::unique_ptr<report::Report> criarRB_RelatorioSintetico()
{
    // Members left out keep their defaults, so this statement is portrait. FATOR leaves `soma`
    // false and gets no total, as the months' percentages do not add up to a meaningful figure.
    const Sintetico d{
        .nome = "RB_RelatorioSintetico",
        .titulo = {.texto = " Relatório Sintético de Estornos Consumo Próprio", .left = 74.88, .width = 122.24},
        .componentes = kTituloSintetico,
        .nomeCodigo = "ppShapeCodigo",
        .codigoLeft = 183.31,
        .colunas =
            {
                {.inferior = "Mês", .campo = "MES_EXTENSO", .left = 0.79, .width = 13.98},
                {.superior = "Faturamento",
                 .inferior = "Consumo Próprio",
                 .campo = "CONSUMO_PROPRIO",
                 .left = 17.63,
                 .width = 24.19,
                 .formato = kValor,
                 .soma = true},
                {.superior = "Faturamento",
                 .inferior = "Total Faturamento",
                 .campo = "FATURAMENTO",
                 .left = 58.22,
                 .width = 24.57,
                 .formato = kValor,
                 .soma = true},
                {.superior = "ICMS - INSUMOS",
                 .inferior = "Escriturado",
                 .campo = "ESCRITURADO",
                 .left = 86.79,
                 .width = 21.54,
                 .formato = kValor,
                 .soma = true},
                {.superior = "ICMS - INSUMOS",
                 .inferior = "Devolução",
                 .campo = "DEVOLUCAO",
                 .left = 111.62,
                 .width = 21.54,
                 .formato = kValor,
                 .soma = true},
                {.superior = "ICMS - INSUMOS",
                 .inferior = "Crédito",
                 .campo = "CREDITO",
                 .left = 135.12,
                 .width = 21.55,
                 .formato = kValor,
                 .soma = true},
                {.inferior = "Fator", .campo = "FATOR", .left = 158.05, .width = 15.18, .formato = "#,0.000%;-#,0.000%"},
                {.inferior = "ICMS a Estornar",
                 .campo = "ICMS_ESTORNAR",
                 .left = 176.18,
                 .width = 20.98,
                 .formato = kValor,
                 .soma = true},
            },
        .regrasVerticais = {17.32, 85.42, 158.16, 174.87},
        .regrasHorizontais = {{.from = 17.20, .to = 87.55}, {.from = 87.36, .to = 158.02}},
        .superiores = {{.texto = "Faturamento", .trecho = {.from = 17.34, .to = 85.41}},
                       {.texto = "ICMS - INSUMOS", .trecho = {.from = 85.39, .to = 157.79}}},
        .emissaoLeft = 147.41,
        .paginaLeft = 187.60};
    return montar(d);
}

std::unique_ptr<report::Report> criarRB_RelatorioSinteticoEstornoCredito()
{
    // The query must deliver MOTIVO_FATOR besides the fields in `colunas`, since the detail
    // handler reads it for each row. The widened "Saídas Beneficiadas" box runs from 17.61 to
    // 41.80 while its amounts end at 40.16, still short of the next column at 44.10.
    const Sintetico d{
        .nome = "RB_RelatorioSinteticoEstornoCredito",
        .paisagem = true,
        .titulo = {.texto = "Estornos de Créditos Proporcional as Saídas Beneficiadas Sintético",
                   .left = 117.39,
                   .width = 166.42},
        .componentes = kTituloSinteticoEstornoCredito,
        .nomeCodigo = "ppShapeCodigoEstorno",
        .codigoLeft = 269.82,
        .colunas =
            {
                {.inferior = "Mês", .campo = "MES_EXTENSO", .left = 0.79, .width = 13.98},
                // The caption is wider than its amounts at this font: it ends a little right of them
                // instead of running through the rule after "Mês".
                {.superior = "FATURAMENTO",
                 .inferior = "Saídas Beneficiadas",
                 .campo = "SAIDA_BENEFICIADAS",
                 .left = 17.61,
                 .width = 22.55,
                 .formato = kValor,
                 .soma = true,
                 .larguraLegenda = 24.19},
                {.superior = "FATURAMENTO",
                 .inferior = "Média",
                 .campo = "MEDIA_SAIDAS",
                 .left = 44.10,
                 .width = 22.56,
                 .formato = kValor,
                 .soma = true},
                {.superior = "FATURAMENTO",
                 .inferior = "Saídas sem Retorno",
                 .campo = "SAIDA_SEM_RETORNO",
                 .left = 75.60,
                 .width = 24.57,
                 .formato = kValor,
                 .soma = true},
                {.superior = "FATURAMENTO",
                 .inferior = "Média",
                 .campo = "MEDIA_SEM_RETORNO",
                 .left = 109.49,
                 .width = 22.49,
                 .formato = kValor,
                 .soma = true},
                {.superior = "ICMS - INSUMOS",
                 .inferior = "Escriturado",
                 .campo = "ESCRITURADO",
                 .left = 141.93,
                 .width = 21.54,
                 .formato = kValor,
                 .soma = true},
                {.superior = "ICMS - INSUMOS",
                 .inferior = "Devolução",
                 .campo = "DEVOLUCAO",
                 .left = 166.76,
                 .width = 21.54,
                 .formato = kValor,
                 .soma = true},
                {.superior = "ICMS - INSUMOS",
                 .inferior = "Crédito",
                 .campo = "CREDITO",
                 .left = 197.85,
                 .width = 21.55,
                 .formato = kValor,
                 .soma = true},
                {.inferior = "Fator", .campo = "FATOR", .left = 221.72, .width = 12.10, .formato = "#,0.00%;-#,0.00%"},
                {.inferior = "Estorno", .campo = "ESTORNO", .left = 235.98, .width = 20.41, .formato = kValor, .soma = true},
                {.superior = "Crédito",
                 .inferior = "Apropriado",
                 .campo = "CREDITO_APROPRIADO",
                 .left = 262.66,
                 .width = 20.98,
                 .formato = kValor,
                 .soma = true},
            },
        .regrasVerticais = {17.11, 133.80, 220.69},
        .regrasHorizontais = {{.from = 17.00, .to = 133.31}, {.from = 131.84, .to = 220.75}},
        .superiores = {{.texto = "FATURAMENTO", .trecho = {.from = 17.10, .to = 132.71}},
                       {.texto = "ICMS - INSUMOS", .trecho = {.from = 131.89, .to = 220.28}}},
        .emissaoLeft = 171.39,
        .paginaLeft = 274.11};
    // Only this statement has the ESTORNO and CREDITO_APROPRIADO columns that fatorIndefinido
    // looks up, so the other one must not go through it.
    auto r = montar(d);
    fatorIndefinido(*r);
    return r;
}
