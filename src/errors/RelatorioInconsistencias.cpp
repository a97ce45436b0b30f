/*
 * Builds the layout of the accounting inconsistencies report in code: a page header with titles,
 * one detail line per record, and a page footer. The helpers at the top create a label, a rule or
 * a data field and take positions in millimetres, which they convert. No data is read here; the
 * detail fields carry only the names of the columns they show. The company and period labels are
 * created empty and returned for the caller to fill.
 */
#include "RelatorioInconsistencias.h"

#include "report/DBMemo.h"
#include "report/DBText.h"
#include "report/Label.h"
#include "report/Line.h"
#include "report/Report.h"
#include "report/SystemVariable.h"

using report::Alignment;
using report::Band;
using report::FontSpec;
using report::mm;

namespace {

// Heights of one line of Arial at the sizes the layout uses.
report::Coord alturaDe(double pontos) { return pontos <= 8 ? mm(3.440) : pontos <= 9 ? mm(3.969) : mm(5.821); }

// A width above 0 fixes the label's box, which the alignment then works within; a width of 0 lets
// the label size itself to its text. The height follows from the font size: 3.440 mm for 8 points,
// 3.969 for 9 and 5.821 for the 14-point title.
report::Label* rotulo(Band* band, const QString& nome, const QString& texto, double left, double top, double width,
                      const FontSpec& fonte, Alignment alinhamento = Alignment::Left)
{
    auto* l = band->add<report::Label>(nome, texto);
    l->setFont(fonte);
    l->setAlignment(alinhamento);
    if (width > 0) {
        l->setAutoSize(false); // the width as laid out
        l->setGeometry(mm(left), mm(top), mm(width), alturaDe(fonte.pointSize));
    } else {
        // The zero width is only a starting value, as auto size is switched on next.
        l->setGeometry(mm(left), mm(top), 0, alturaDe(fonte.pointSize));
        l->setAutoSize(true);
    }
    return l;
}

void regua(Band* band, const QString& nome, double left, double top, double length)
{
    auto* line = band->add<report::Line>(nome);
    line->setLine(mm(left), mm(top), mm(length));
    line->setWeight(0.75);
}

// T is the field's component type and must accept a component name and a column name. The
// component name is derived from the column, so CHAVE becomes ppDBCHAVE. Fields start at the top
// of the band, in 8-point Arial.
template <typename T>
T* campo(Band* band, const QString& campoNome, double left, double width, Alignment alinhamento = Alignment::Left)
{
    auto* t = band->add<T>(QStringLiteral("ppDB") + campoNome, campoNome);
    t->setFont(FontSpec(QStringLiteral("Arial"), 8));
    t->setAlignment(alinhamento);
    t->setGeometry(mm(left), 0, mm(width), alturaDe(8));
    return t;
}

} // namespace

RelatorioInconsistencias::Cabecalho RelatorioInconsistencias::montar(report::Report& r)
{
    // A4 portrait, with the size given in full.
    r.setPaperSize(mm(210.079), mm(296.863));
    r.setOrientation(report::Report::Orientation::Portrait);
    r.setMargins(mm(6.35), mm(6.35), mm(6.35), mm(19.05));
    r.setDocumentName(QStringLiteral("Relação Inconsistências Contabilização"));

    const FontSpec titulo(QStringLiteral("Arial"), 14, true);
    const FontSpec italico(QStringLiteral("Arial"), 9, false, true);
    const FontSpec cabecalhoColuna(QStringLiteral("Arial"), 8);
    const FontSpec rodape(QStringLiteral("Arial"), 9);

    Band* header = r.pageHeader();
    header->setHeight(mm(38.1));
    // The right-aligned title ends at 99.748 + 97.102 = 196.850 mm.
    rotulo(header, QStringLiteral("ppLabelTitulo"), QStringLiteral("Relação Inconsistências Contabilização"), 99.748, 11.377,
           97.102, titulo, Alignment::Right);
    regua(header, QStringLiteral("ppLineTitulo"), 0.265, 18.256, 202.142);
    // Both captions end at 14.817 mm (0.794 + 14.023 here, 2.117 + 12.700 for the period), just
    // before their values at 15.610.
    rotulo(header, QStringLiteral("ppLabelEmpresa"), QStringLiteral("Empresa:"), 0.794, 20.638, 14.023, italico);
    Cabecalho c;
    c.pplbEmpresa = rotulo(header, QStringLiteral("pplbEmpresa"), QString(), 15.610, 20.638, 113.242, italico);
    rotulo(header, QStringLiteral("ppLabelPeriodo"), QStringLiteral("Período:"), 2.117, 25.400, 12.700, italico);
    c.pplbPeriodo = rotulo(header, QStringLiteral("pplbPeriodo"), QString(), 15.610, 25.400, 67.733, italico);
    // These two rules enclose the column titles, which run from 33.338 to 36.778 mm. Moving the
    // titles means moving the rules too, and the lower one must stay within the band's 38.1 mm.
    regua(header, QStringLiteral("ppLineColunasAcima"), 0, 32.808, 202.142);
    regua(header, QStringLiteral("ppLineColunasAbaixo"), 0, 37.306, 202.142);
    // The titles are decoded as UTF-8 below because they hold accents; the component names are
    // plain ASCII.
    const struct {
        const char* nome;
        const char* texto;
        double left;
    } colunas[] = {{"ppLabelColEmpresa", "Empresa", 0.794},      {"ppLabelColData", "Data", 13.229},
                   {"ppLabelColChave", "Chave", 40.217},         {"ppLabelColEspecie", "Espécie", 49.477},
                   {"ppLabelColDocumento", "Documento", 86.519}, {"ppLabelColDescricao", "Descrição", 107.950}};
    for (const auto& col : colunas)
        rotulo(header, QLatin1String(col.nome), QString::fromUtf8(col.texto), col.left, 33.338, 0, cabecalhoColuna);

    Band* detail = r.detail();
    // Room for one 3.440 mm line of text; records with a longer description grow from here.
    detail->setHeight(mm(3.704));
    detail->setCanGrow(true);
    // Each field ends before the next begins: this one at 0.529 + 11.113 = 11.642 mm, with the
    // date starting at 13.229. Widening one means shifting its neighbours and their titles in the
    // table above.
    campo<report::DBText>(detail, QStringLiteral("CODIGO_EMPRESA"), 0.529, 11.113, Alignment::Right);
    campo<report::DBText>(detail, QStringLiteral("DATA"), 13.229, 16.933);
    // Right-aligned, so the numbers end at 48.419 mm; that is why the title stands at 40.217, well
    // to the right of the field's left edge.
    campo<report::DBText>(detail, QStringLiteral("CHAVE"), 30.956, 17.463, Alignment::Right);
    campo<report::DBText>(detail, QStringLiteral("ESPECIE"), 49.213, 35.983);
    campo<report::DBText>(detail, QStringLiteral("DOCUMENTO"), 86.519, 20.638);
    // The whole description, on as many lines as it needs: the band grows with it.
    campo<report::DBMemo>(detail, QStringLiteral("DESCRICAO_ERRO"), 107.950, 85.461)->setStretch(true);

    Band* footer = r.pageFooter();
    // The 9-point texts start at 0.529 mm and end at 4.498, inside the band.
    footer->setHeight(mm(5.027));
    regua(footer, QStringLiteral("ppLineRodape"), 0, 0, 202.142);
    rotulo(footer, QStringLiteral("ppLabelSistema"), QStringLiteral("Kavro - Sistemas Corporativos - RB"), 0, 0.529, 52.652,
           rodape);
    rotulo(footer, QStringLiteral("ppLabelEmissao"), QStringLiteral("Emissão:"), 138.377, 0.529, 0, rodape);
    auto* data = footer->add<report::SystemVariable>(QStringLiteral("ppSystemVariableData"),
                                                     report::SystemVariable::Kind::PrintDate);
    data->setFont(rodape);
    // The date has a fixed box ending at 173.723 mm, which leaves a gap before the page caption at
    // 178.859.
    data->setGeometry(mm(153.723), mm(0.529), mm(20.0), alturaDe(9));
    rotulo(footer, QStringLiteral("ppLabelPagina"), QStringLiteral("Pag.:"), 178.859, 0.529, 0, rodape);
    auto* pagina = footer->add<report::SystemVariable>(QStringLiteral("ppSystemVariablePagina"),
                                                       report::SystemVariable::Kind::PageNumber);
    pagina->setFont(rodape);
    pagina->setAlignment(Alignment::Right);
    pagina->setGeometry(mm(194.998), mm(0.529), mm(7.144), alturaDe(9)); // right edge on the rule's end
    return c;
}
