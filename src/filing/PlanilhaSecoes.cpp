/*
 * Writes a sectioned report as a workbook with one sheet, turning the report's printed strings
 * back into typed cells. A single row counter runs down the sheet, through the title block and
 * then each section's title, column headings and rows. Titles and identification lines go in
 * directly as text, while headings and table cells pass through a cell writer that picks number,
 * date or text from the string's shape. That writer takes its styles from the same workbook, so
 * the workbook has to exist first.
 */
#include "PlanilhaSecoes.h"

#include "xlsx/Workbook.h"

#include <QDateTime>
#include <QRegularExpression>
#include <map>
#include <tuple>

namespace filing {

namespace {

class Celulas {
public:
    explicit Celulas(xlsx::Workbook& livro) : m_livro(livro)
    {
        m_data = livro.style(QStringLiteral("dd/mm/yyyy"));
        m_dataHora = livro.style(QStringLiteral("dd/mm/yyyy hh:mm:ss"));
        m_negrito = livro.style({}, true);
    }

    // Tries number, then date, then text. For example "-1.234,50" is captured as "-", "1.234" and
    // "50", rebuilt as "-1234.50" and written as a number with two decimals. The text fallback
    // writes the string as received, untrimmed.
    void escrever(xlsx::Sheet& folha, int linha, int coluna, const QString& texto, bool negrito)
    {
        static const QRegularExpression numero(
            QStringLiteral("^(-?)([0-9]{1,3}(?:\\.[0-9]{3})+|0|[1-9][0-9]*)(?:,([0-9]+))?(%?)$"));
        const QString t = texto.trimmed();
        const QRegularExpressionMatch m = numero.match(t);
        // More than 15 digits is a code (an access key), not a quantity a double holds; a code with
        // a leading zero ("000", "01058") stays text, zeros included.
        const QString digitos = QString(m.captured(2)).remove(QLatin1Char('.')) + m.captured(3);
        if (m.hasMatch() && digitos.size() <= 15) {
            const double valor = (m.captured(1) + QString(m.captured(2)).remove(QLatin1Char('.')) + QLatin1Char('.')
                                  + (m.captured(3).isEmpty() ? QStringLiteral("0") : m.captured(3)))
                                     .toDouble();
            folha.number(linha, coluna, valor, estiloNumero(int(m.captured(3).size()), !m.captured(4).isEmpty(), negrito));
            return;
        }
        for (const auto& [formato, estilo] :
             {std::pair{QStringLiteral("dd/MM/yyyy HH:mm:ss"), &m_dataHora},
              std::pair{QStringLiteral("dd/MM/yyyy HH:mm"), &m_dataHora}, std::pair{QStringLiteral("dd/MM/yyyy"), &m_data}}) {
            // The whole string must fit the format and be a real date, so "31/02/2024" fails all
            // three and ends up as text.
            const QDateTime quando = QDateTime::fromString(t, formato);
            if (quando.isValid()) {
                folha.date(linha, coluna, quando, *estilo);
                return;
            }
        }
        folha.text(linha, coluna, texto, negrito ? m_negrito : xlsx::Style());
    }

    const xlsx::Style& negrito() const { return m_negrito; }

private:
    // "#,##0.00" for two decimals; the percent sign of a printed rate is a literal: the number is
    // the percentage already.
    const xlsx::Style& estiloNumero(int decimais, bool percentual, bool negrito)
    {
        const std::tuple chave{decimais, percentual, negrito};
        // Styles are created once per combination and reused by later cells. The returned
        // reference stays good because std::map does not move its elements on insertion.
        auto it = m_numeros.find(chave);
        if (it == m_numeros.end()) {
            QString formato = QStringLiteral("#,##0");
            if (decimais > 0)
                formato += QLatin1Char('.') + QString(decimais, QLatin1Char('0'));
            if (percentual)
                formato += QStringLiteral("\"%\"");
            it = m_numeros.emplace(chave, m_livro.style(formato, negrito)).first;
        }
        return it->second;
    }

    xlsx::Workbook& m_livro;
    xlsx::Style m_data, m_dataHora, m_negrito;
    std::map<std::tuple<int, bool, bool>, xlsx::Style> m_numeros;
};

} // namespace

void gravarXlsx(const DocumentoSecoes& d, const QString& caminho)
{
    xlsx::Workbook livro(caminho, xlsx::Workbook::Options{});
    // Excel limits sheet names to 31 characters.
    xlsx::Sheet& folha = livro.addSheet(d.codigo.isEmpty() ? QStringLiteral("Documento") : d.codigo.left(31));
    Celulas celulas(livro);
    int linha = 0;
    // The title block's lines run over the empty cells to their right.
    folha.text(linha++, 0, d.titulo, celulas.negrito(), false);
    for (const QString& l : d.identificacao)
        folha.text(linha++, 0, l, {}, false);
    // Here linha equals the rows written so far: a title and three identification lines give 4.
    folha.freezeRows(linha);
    for (const SecaoRelatorio& s : d.secoes) {
        // Leaves an empty row before each section, the first included.
        ++linha;
        folha.text(linha++, 0, s.titulo, celulas.negrito(), false);
        if (s.tabela) {
            for (int c = 0; c < s.cabecalho.size(); ++c)
                celulas.escrever(folha, linha, c, s.cabecalho.at(c), true);
            ++linha;
        }
        for (const QStringList& l : s.linhas) {
            for (int c = 0; c < l.size(); ++c)
                celulas.escrever(folha, linha, c, l.at(c), false);
            ++linha;
        }
    }
    folha.fitColumns(6, 80);
    livro.close();
}

} // namespace filing
