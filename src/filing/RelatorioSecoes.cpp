/*
 * Turns a document of sections into a paged report, a PDF or a CSV. montarRelatorio flattens the
 * sections into rows of one shape, each carrying its section's title, captions and two flags, and
 * builds a layout whose before-print handlers read those flags to switch between pairs and tables.
 * gravarPdf runs that layout while its rows are still alive. gravarCsv goes straight from the
 * document to the device and uses neither rows nor layout.
 */
#include "RelatorioSecoes.h"

#include "estorno/layouts/LayoutKit.h"
#include "estorno/queries/CsvWriter.h"
#include "report/DBMemo.h"
#include "report/Document.h"
#include "report/MemoryPipeline.h"
#include "report/Report.h"

#include <QIODevice>
#include <stdexcept>

namespace filing {

namespace {

using namespace layoutkit;
using report::mm;

constexpr int kColunas = 6;
// Columns of the tables: left edge and width in millimetres; the first takes the text.
constexpr double kColuna[kColunas][2] = {{0.8, 76.0}, {78.0, 22.5}, {101.5, 23.5}, {126.0, 23.5}, {150.5, 23.5}, {175.0, 22.0}};

// A section of up to this many rows is kept on one page: a short section (the emission and its
// hash, a company's twelve months) never leaves a row or two alone on the next page.
constexpr qsizetype kLinhasJuntas = 25;

// Builds both field and component names, so campo("CAB", 1) gives "CAB1"; the numbering starts at
// 1 while the column arrays start at 0.
QString campo(const char* prefixo, int n) { return QStringLiteral("%1%2").arg(QLatin1String(prefixo)).arg(n); }

// The order is a contract with montarRelatorio, which fills rows by position: four section fields,
// six captions, six cells, 16 values in all. A field added here needs its value at the same place
// there.
QStringList campos()
{
    QStringList f{QStringLiteral("SECAO"), QStringLiteral("TITULO"), QStringLiteral("FORMA"), QStringLiteral("JUNTO")};
    for (int i = 1; i <= kColunas; ++i)
        f << campo("CAB", i);
    for (int i = 1; i <= kColunas; ++i)
        f << campo("C", i);
    return f;
}

// A text field that grows downwards when its text wraps or holds line breaks. The height given is
// that of one line; the band it sits in must be allowed to grow as well.
report::DBMemo* memo(Band* band, const QString& name, const QString& field, double left, double width, const FontSpec& font)
{
    auto* m = band->add<report::DBMemo>(name, field);
    m->setGeometry(mm(left), 0, mm(width), textHeight(font.pointSize));
    m->setFont(font);
    m->setAlignment(Alignment::Left);
    m->setStretch(true);
    return m;
}

} // namespace

QList<QStringList> linhasDeAssinatura(const QString& elaboradoPor)
{
    // The label goes under the line; the first cell stays empty, so the lines stand alone.
    const QString traco(60, QLatin1Char('_'));
    // The leading line breaks leave the room to sign. They count on the second cell being printed
    // by a stretching memo, as the detail band does for pairs.
    const QString espaco = QStringLiteral("\n\n%1\n").arg(traco);
    return {{QString(), espaco + QStringLiteral("Elaborado por: %1    Data: ____/____/________").arg(elaboradoPor)},
            {QString(), espaco + QStringLiteral("Revisado por: ______________________________    Data: ____/____/________")},
            {QString(),
             espaco + QStringLiteral("Contador responsável: ______________________________    CRC nº ______________ UF ____")}};
}

// The special members are defined in this file because the header only forward-declares the
// pipeline and the report, and unique_ptr needs the complete types to delete them.
RelatorioPronto::RelatorioPronto() = default;
RelatorioPronto::~RelatorioPronto()
{
    layout.reset(); // the layout refers to the rows
}
RelatorioPronto::RelatorioPronto(RelatorioPronto&&) noexcept = default;
RelatorioPronto& RelatorioPronto::operator=(RelatorioPronto&&) noexcept = default;

// Builds the rows first and the layout over them, then returns both together. Lengths are in
// millimetres until mm() converts them for the engine.
RelatorioPronto montarRelatorio(const DocumentoSecoes& d)
{
    RelatorioPronto pronto;
    pronto.dados = std::make_unique<report::MemoryPipeline>(campos());
    int n = 0;
    for (const SecaoRelatorio& s : d.secoes) {
        ++n;
        // A section without rows adds nothing to the pipeline, so not even its title is printed.
        for (const QStringList& linha : s.linhas) {
            // The section's number, padded to "001", is what the groups break on; two neighbouring
            // sections with the same title therefore stay apart. Title and flags are repeated on
            // every row, because the handlers see only the current row.
            QVariantList valores{QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')), s.titulo,
                                 s.tabela ? QStringLiteral("T") : QStringLiteral("P"),
                                 s.linhas.size() <= kLinhasJuntas ? QStringLiteral("S") : QStringLiteral("N")};
            // value(i) gives an empty string past the end, so short rows and missing captions are
            // filled up to six cells; cells beyond the sixth are not printed.
            for (int i = 0; i < kColunas; ++i)
                valores << s.cabecalho.value(i);
            for (int i = 0; i < kColunas; ++i)
                valores << linha.value(i);
            pronto.dados->addRow(valores);
        }
    }

    auto r = std::make_unique<report::Report>();
    r->setObjectName(QStringLiteral("RB_MemoriaEfd"));
    r->setPaper(QStringLiteral("A4"));
    r->setMargins(mm(6.35), mm(6.35), mm(6.35), mm(12.192));
    r->setAllowPrintToFile(true);
    r->setDocumentName(d.titulo);
    // The last column of kColuna ends at 175.0 + 22.0 = 197.0 mm, so a change of paper or margins
    // must keep at least that width.
    const double largura = report::unitsToMm(r->printableWidth());

    Band* h = r->pageHeader();
    const double topoIdentificacao = 13.0;
    // Grows with the identification: two lines give 13.0 + 7.8 + 2.0 = 22.8 mm, with the closing
    // rule 1 mm above the bottom.
    h->setHeight(mm(topoIdentificacao + 3.9 * double(d.identificacao.size()) + 2.0));
    label(h, QStringLiteral("ppLbl_Titulo"), d.titulo, 0.8, 4.0, largura - 20.0, arialBold(13), Alignment::Left);
    codeBox(h, QStringLiteral("ppShapeCodigo"), largura - 15.0, 4.5, 14.0, arialBold(10));
    // The label is found by the box's name plus "_Codigo", so the two names have to change
    // together.
    r->find<report::Label>(QStringLiteral("ppShapeCodigo_Codigo"))->setCaption(d.codigo);
    hline(h, QStringLiteral("ppLine1"), 0, 11.5, largura);
    for (int i = 0; i < d.identificacao.size(); ++i)
        label(h, QStringLiteral("ppLbl_Identificacao%1").arg(i + 1), d.identificacao.at(i), 0.8, topoIdentificacao + 3.9 * i,
              largura - 1.6, arialItalic(8), Alignment::Left);
    hline(h, QStringLiteral("ppLine2"), 0, topoIdentificacao + 3.9 * double(d.identificacao.size()) + 1.0, largura);

    // The outer group prints nothing: opening a section, it tells the section's group whether to
    // keep it whole, which the engine reads when that group opens, just after.
    report::Group* bloco = r->addGroup(QStringLiteral("ppGroupBloco"), QStringLiteral("SECAO"));
    report::Group* g = r->addGroup(QStringLiteral("ppGroupSecao"), QStringLiteral("SECAO"));
    g->setReprintHeaderOnNewPage(true);
    {
        // The handlers refer to the report object itself, not to the local pointer r, which is
        // emptied when the layout is moved into the result.
        report::Report& rr = *r;
        bloco->header()->setBeforePrint(
            [&rr, g] { g->setKeepTogether(rr.fieldValue(QStringLiteral("JUNTO")).toString() == QLatin1String("S")); });
    }
    Band* gh = g->header();
    gh->setHeight(mm(9.6));
    field(gh, QStringLiteral("ppDBT_TITULO"), QStringLiteral("TITULO"), 0.8, 1.6, largura - 1.6, arialBold(9), Alignment::Left);
    for (int i = 0; i < kColunas; ++i)
        field(gh, campo("ppDBT_CAB", i + 1), campo("CAB", i + 1), kColuna[i][0], 5.6, kColuna[i][1], arialBold(7),
              i == 0 ? Alignment::Left : Alignment::Right);
    hline(gh, QStringLiteral("ppLineSecao"), 0, 9.2, largura);
    report::Report& rr = *r;
    // A table's header carries its captions; a list of pairs has none, and its rule comes up.
    gh->setBeforePrint([&rr, gh] {
        // Both cases set visibility, height and rule anew, since the band keeps whatever the
        // previous section left in it.
        const bool tabela = rr.fieldValue(QStringLiteral("FORMA")).toString() == QLatin1String("T");
        for (const auto& c : gh->components())
            if (c->name().startsWith(QLatin1String("ppDBT_CAB")))
                c->setVisible(tabela);
        gh->setHeight(mm(tabela ? 9.6 : 6.4));
        if (auto* regra = dynamic_cast<report::Line*>(gh->findComponent(QStringLiteral("ppLineSecao"))))
            regra->setTop(mm(tabela ? 9.2 : 6.0));
    });

    Band* det = r->detail();
    det->setHeight(textHeight(7) + mm(0.6));
    det->setCanGrow(true);
    // Pairs and tables share this one band: C1 is bound both to the bold label of a pair and to
    // the wide text of a table, and the handler below shows only one set for a row.
    field(det, QStringLiteral("ppDBT_P1"), QStringLiteral("C1"), 0.8, 0, 60.0, arial(7, true), Alignment::Left);
    memo(det, QStringLiteral("ppDBM_P2"), QStringLiteral("C2"), 62.0, largura - 62.8, arial(7));
    memo(det, QStringLiteral("ppDBM_T1"), QStringLiteral("C1"), kColuna[0][0], kColuna[0][1], arial(7));
    for (int i = 1; i < kColunas; ++i)
        field(det, campo("ppDBT_T", i + 1), campo("C", i + 1), kColuna[i][0], 0, kColuna[i][1], arial(7), Alignment::Right);
    det->setBeforePrint([&rr, det] {
        const bool tabela = rr.fieldValue(QStringLiteral("FORMA")).toString() == QLatin1String("T");
        // The name prefix decides: "ppDBM_T" and "ppDBT_T" show in tables, any other name in
        // pairs. A component added to this band must be named accordingly.
        for (const auto& c : det->components())
            c->setVisible((c->name().startsWith(QLatin1String("ppDBM_T")) || c->name().startsWith(QLatin1String("ppDBT_T")))
                          == tabela);
    });

    // Left empty: it is the gap between one section and the next.
    Band* sec = g->footer();
    sec->setHeight(mm(2.5));

    Band* f = r->pageFooter();
    f->setHeight(mm(4.498));
    hline(f, QStringLiteral("ppLineRodape"), 0, 0.31, largura);
    labelStartingAt(f, QStringLiteral("ppLabelFabricante"), QStringLiteral("QUORVANT Software"), 0.73, 0.8, arial(7));
    labelEndingAt(f, QStringLiteral("ppLabelUsuario"), QStringLiteral("Usuário:"), 80.0, 0.8, arial(7));
    labelStartingAt(f, QStringLiteral("ppLbl_NomeUsuario"), d.usuario, 81.3, 0.8, arial(7));
    labelEndingAt(f, QStringLiteral("ppLabelEmissao"), QStringLiteral("Emissão:"), 139.0, 0.8, arial(7));
    printDateTime(f, QStringLiteral("ppSystemVariableEmissao"), 139.8, 0.8, arial(7));
    pageDescription(f, QStringLiteral("ppSystemVariablePagina"), largura, 0.8, 12.0, arial(7));

    // The report gets a plain pointer while pronto.dados keeps the ownership. Moving the result
    // does not move the pipeline itself, so the pointer stays good.
    r->setPipeline(pronto.dados.get());
    pronto.layout = std::move(r);
    return pronto;
}

// The local result holds rows and layout through print() and the page count; without a document
// after printing the count is 0.
int gravarPdf(const DocumentoSecoes& documento, const QString& arquivo)
{
    RelatorioPronto pronto = montarRelatorio(documento);
    pronto.layout->setDeviceType(report::Report::DevicePdf);
    pronto.layout->setPdfFileName(arquivo);
    pronto.layout->print();
    return pronto.layout->document() ? pronto.layout->document()->pageCount() : 0;
}

void gravarCsv(const DocumentoSecoes& d, QIODevice& saida)
{
    // Writes one line and throws on a short write, so a full disk stops the export at that line;
    // what was written before stays in the device.
    auto put = [&](const QStringList& celulas) {
        QStringList t;
        for (const QString& c : celulas)
            t << estorno::CsvWriter::textOrNumber(c);
        const QByteArray bytes = (t.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8();
        if (saida.write(bytes) != bytes.size())
            throw std::runtime_error("não foi possível gravar: " + saida.errorString().toStdString());
    };
    put({QStringLiteral("SECAO"), QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3"), QStringLiteral("C4"),
         QStringLiteral("C5"), QStringLiteral("C6")});
    for (const SecaoRelatorio& s : d.secoes) {
        // Captions go under the same section title as the rows, so a table without rows still
        // leaves its caption line here. Rows are not padded: a pair gives three cells under the
        // seven names of the first line.
        if (s.tabela)
            put(QStringList{s.titulo} << s.cabecalho);
        for (const QStringList& linha : s.linhas)
            put(QStringList{s.titulo} << linha);
    }
}

} // namespace filing
