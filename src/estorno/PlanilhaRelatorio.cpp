/*
 * Writes the rows of an open report query to a spreadsheet, with a title block, captions, data
 * rows and bold totals. The writer's constructor settles the columns, styles and sums from the
 * query's fields; gravar then goes through the rows once, from top to bottom. In a listing, a
 * change of month or type writes the totals of what ended before the new row is added, while a
 * synthetic statement gets one total at the end. Sums are kept as decimals and turned into doubles
 * when a cell is written.
 */
#include "PlanilhaRelatorio.h"

#include "db/Query.h"
#include "decimal/Decimal.h"
#include "xlsx/Workbook.h"

#include <QDateTime>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace estorno {

namespace {

// Decides how a cell is written: Texto and Data have branches of their own in linhaDeDados, and
// the others are tried as numbers, with the style that numero picks.
enum class Tipo { Texto, Inteiro, Dinheiro, Fator, Aliquota, Reducao, Data };

// One entry of the table below, which ties a statement's field to its caption and cell type.
struct Coluna {
    // Compared exactly, case included, with the query's field name.
    const char* campo;
    // UTF-8 text, so it is decoded with fromUtf8 and not as Latin-1.
    const char* legenda;
    Tipo tipo;
};

// Every column the statements return, with its caption and how its cells are written. Codes
// (document, series, CST, CFOP, products) are text: they are names, not quantities, and keep their
// leading zeros. A column missing here is written as its values come, under its own name.
const Coluna kColunas[] = {
    {"CODIGO_EMPRESA", "Empresa", Tipo::Inteiro},
    {"ANO", "Ano", Tipo::Inteiro},
    {"MES", "Mês", Tipo::Texto},
    {"MES_EXTENSO", "Mês por Extenso", Tipo::Texto},
    {"TIPO", "Tipo", Tipo::Texto},
    {"DOCUMENTO", "Documento", Tipo::Texto},
    {"ESPECIE", "Espécie", Tipo::Texto},
    {"SERIE", "Série", Tipo::Texto},
    {"DATA_EMISSAO", "Emissão", Tipo::Data},
    {"CATEGORIA", "Categoria", Tipo::Texto},
    {"CODIGO_MATERIAL", "Material", Tipo::Texto},
    {"CODIGO_PRODUTO", "Produto", Tipo::Texto},
    {"DESCRICAO_PRODUTO", "Descrição", Tipo::Texto},
    {"VALOR_CONTABIL", "Valor Contábil", Tipo::Dinheiro},
    {"CST_ICMS", "CST", Tipo::Texto},
    {"CFOP", "CFOP", Tipo::Texto},
    {"BASE_CALCULO_ICMS", "Base ICMS", Tipo::Dinheiro},
    {"ALIQUOTA_ICMS", "Alíq ICMS", Tipo::Aliquota},
    {"ALIQUOTA_REDUCAO_ICMS", "Redução", Tipo::Reducao},
    {"VALOR_ICMS", "Valor ICMS", Tipo::Dinheiro},
    {"VALOR_ICMS_ESTORNAR", "ICMS a Estornar", Tipo::Dinheiro},
    {"SEQUENCIAL_CATEGORIA_PEDIDO", "Categoria do Pedido", Tipo::Inteiro},
    {"DESCRICAO_CATEGORIA_PEDIDO", "Descrição da Categoria do Pedido", Tipo::Texto},
    {"ID_NOTA_FISCAL", "Nota Fiscal (id)", Tipo::Inteiro},
    {"CONSUMO_PROPRIO", "Consumo Próprio", Tipo::Dinheiro},
    {"FATURAMENTO", "Total Faturamento", Tipo::Dinheiro},
    {"SAIDA_BENEFICIADAS", "Saídas Beneficiadas", Tipo::Dinheiro},
    {"MEDIA_SAIDAS", "Média Saídas Beneficiadas", Tipo::Dinheiro},
    {"SAIDA_SEM_RETORNO", "Saídas sem Retorno", Tipo::Dinheiro},
    {"MEDIA_SEM_RETORNO", "Média Saídas sem Retorno", Tipo::Dinheiro},
    {"ESCRITURADO", "ICMS Escriturado", Tipo::Dinheiro},
    {"DEVOLUCAO", "ICMS Devolução", Tipo::Dinheiro},
    {"CREDITO", "Crédito", Tipo::Dinheiro},
    {"FATOR", "Fator", Tipo::Fator},
    {"ESTORNO", "Estorno", Tipo::Dinheiro},
    {"ICMS_ESTORNAR", "ICMS Estornar", Tipo::Dinheiro},
    {"CREDITO_APROPRIADO", "Crédito Apropriado", Tipo::Dinheiro},
    {"MOTIVO_FATOR", "Motivo do Fator", Tipo::Texto},
    {"EMPRESA_FATOR", "Empresa do Fator", Tipo::Inteiro},
    {"CREDITO_MES", "Crédito do Mês", Tipo::Dinheiro},
    {"ICMS_ESTORNAR_MES", "ICMS Estornar do Mês", Tipo::Dinheiro},
    {"EMPRESAS_MES", "Empresas no Mês", Tipo::Inteiro},
};

// The listings show the printed page's columns (and the company code in the credit reversal's);
// the month's figures, which the statement repeats on each of the month's rows, show in the month's
// total rows only, as the printed month footer has them. The synthetic statements show every column.
const char* const kColunasAnaliticoConsumo[] = {"MES",
                                                "TIPO",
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
                                                "CREDITO",
                                                "FATOR",
                                                "ICMS_ESTORNAR"};
// The order here is the sheet's column order. Beside the consumption list's columns it has the
// company code, VALOR_ICMS_ESTORNAR and the reason for a missing factor.
const char* const kColunasAnaliticoCredito[] = {"CODIGO_EMPRESA", "MES",
                                                "TIPO",           "DOCUMENTO",
                                                "ESPECIE",        "SERIE",
                                                "DATA_EMISSAO",   "CATEGORIA",
                                                "CODIGO_PRODUTO", "DESCRICAO_PRODUTO",
                                                "VALOR_CONTABIL", "CST_ICMS",
                                                "CFOP",           "BASE_CALCULO_ICMS",
                                                "ALIQUOTA_ICMS",  "ALIQUOTA_REDUCAO_ICMS",
                                                "VALOR_ICMS",     "VALOR_ICMS_ESTORNAR",
                                                "CREDITO",        "FATOR",
                                                "ICMS_ESTORNAR",  "MOTIVO_FATOR"};

// Tells which fields are left blank in a listing's data rows; fecharMes fills them from the
// figures anotarMes kept.
bool doMes(const QString& campo)
{
    for (const char* c : {"CREDITO", "FATOR", "ICMS_ESTORNAR", "MOTIVO_FATOR"})
        if (campo == QLatin1String(c))
            return true;
    return false;
}

// The listing's sort key only: no reader needs it.
bool omitida(const QString& campo) { return campo == QLatin1String("ORDER_TIPO"); }

// A linear search, done once per column while the writer is built and not per row. Null means the
// field has no entry, and the caller then uses its name as caption and Texto as type.
const Coluna* colunaConhecida(const QString& campo)
{
    for (const Coluna& c : kColunas)
        if (campo == QLatin1String(c.campo))
            return &c;
    return nullptr;
}

// The columns each printed type footer sums.
QStringList totaisDoTipo(Variante v)
{
    // A name that is not among the written columns does no harm: the constructor looks for its
    // sums among the columns already chosen.
    QStringList t{QStringLiteral("VALOR_CONTABIL"), QStringLiteral("BASE_CALCULO_ICMS"), QStringLiteral("VALOR_ICMS")};
    if (credito(v))
        t << QStringLiteral("VALOR_ICMS_ESTORNAR");
    return t;
}

// A column of the sheet. Its place in m_saidas is the sheet's column number, which may differ from
// `indice`, since a listing picks its columns and ORDER_TIPO is skipped.
struct Saida {
    int indice; // in the statement
    QString campo;
    Tipo tipo;
    bool doMes;  // written in the month's total rows only
    bool aparar; // the statement pads it (the month's name)
};

// A running sum; `indice` says where to read it and `campo` under which column its total goes.
struct Soma {
    int indice;
    QString campo;
    decimal::Decimal valor;
};

// A value kept for a total row: the number's exact text, or a text ("indefinido").
struct Celula {
    // When both are filled the text wins in linhaDeTotal; when both are empty the cell stays
    // blank.
    QString numero;
    QString texto;
};

// Serves one file: gravar closes the workbook at its end, so an instance cannot write a second
// time. The query is held by reference and must outlive it.
class Escritor {
public:
    // The query must already be open, since its field names and indexes decide the columns. The
    // sheet is a reference into the workbook, so m_livro has to be declared, and so built, before
    // m_folha.
    Escritor(Variante v, db::Query& q, const QString& caminho)
        : m_variante(v), m_analitica(analitica(v)), m_consulta(q),
          m_livro(caminho, xlsx::Workbook::Options{.constantMemory = true, .writerThread = true}),
          m_folha(m_livro.addSheet(QStringLiteral("Relatório")))
    {
        m_negrito = m_livro.style({}, true);
        m_dinheiro = m_livro.style(QStringLiteral("#,##0.00"));
        m_dinheiroNegrito = m_livro.style(QStringLiteral("#,##0.00"), true);
        // The statements' factor and rates are percentages already (12.0394 is 12,0394 %): the
        // sign is a literal, not the spreadsheet's percent that multiplies by 100.
        const QString fator = credito(v) ? QStringLiteral("#,##0.00\"%\"") : QStringLiteral("#,##0.000\"%\"");
        m_fator = m_livro.style(fator);
        m_fatorNegrito = m_livro.style(fator, true);
        m_aliquota = m_livro.style(QStringLiteral("#,##0.00\"%\""));
        m_reducao = m_livro.style(QStringLiteral("#,##0.000\"%\""));
        m_inteiro = m_livro.style(QStringLiteral("0"));
        m_data = m_livro.style(QStringLiteral("dd/mm/yyyy"));
        QStringList nomes;
        if (m_analitica)
            for (const char* c :
                 credito(v) ? QList<const char*>(std::begin(kColunasAnaliticoCredito), std::end(kColunasAnaliticoCredito))
                            : QList<const char*>(std::begin(kColunasAnaliticoConsumo), std::end(kColunasAnaliticoConsumo)))
                nomes << QLatin1String(c);
        else
            nomes = q.fieldNames();
        // A listed column that the statement does not return is passed over, as is the sort key,
        // so the sheet has no empty column for it.
        for (const QString& nome : std::as_const(nomes)) {
            const int i = q.fieldIndex(nome);
            if (i < 0 || omitida(nome))
                continue;
            const Coluna* c = colunaConhecida(nome);
            m_saidas.push_back(
                {i, nome, c ? c->tipo : Tipo::Texto, m_analitica && doMes(nome), nome == QLatin1String("MES_EXTENSO")});
            // Grows together with m_saidas: the same position in both is the same sheet column,
            // which cabecalho relies on.
            m_legendas << (c ? QString::fromUtf8(c->legenda) : nome);
        }
        // A listing sums the fields of its type footer; a synthetic statement sums its money
        // columns. Factors and rates are left out, since adding percentages would mean nothing.
        for (const Saida& s : m_saidas)
            if (m_analitica ? totaisDoTipo(v).contains(s.campo) : s.tipo == Tipo::Dinheiro)
                m_somas.push_back({s.indice, s.campo, {}});
        m_iMes = q.fieldIndex(QStringLiteral("MES"));
        m_iTipo = q.fieldIndex(QStringLiteral("TIPO"));
        m_iMesExtenso = q.fieldIndex(QStringLiteral("MES_EXTENSO"));
    }

    // Reads from the query's current row without rewinding it, so the caller hands it over at the
    // first row. Returns the number of data rows; title, captions and totals are not counted.
    qint64 gravar(const TituloPlanilha& titulo, const std::function<void(qint64)>& linhasGravadas,
                  const std::function<bool()>& proximaParte)
    {
        cabecalho(titulo);
        // The first data row, counted from zero. The title takes row 0, the block rows 1 to 4, row
        // 5 stays blank and the captions take row 6, so this is 7.
        const int primeira = m_linha;
        qint64 linhas = 0;
        // proximaParte reopens the same query on its next part. The open month, type and sums stay
        // as they are between parts, so a boundary writes no total by itself; the field indexes
        // are kept too, so the parts must have the same columns.
        do {
            for (; !m_consulta.eof(); m_consulta.next()) {
                if (m_analitica)
                    antesDaLinha();
                linhaDeDados();
                // The mask is true at multiples of 4096: for 10000 rows the caller hears 4096 and
                // 8192, and takes the final count from the return value.
                if ((++linhas & 4095) == 0 && linhasGravadas)
                    linhasGravadas(linhas);
            }
        } while (proximaParte && proximaParte());
        // Totals are written when a later row differs, and the last type and month have no later
        // row, so they are closed here. A null m_mes means that no row came, and then there is
        // nothing to total.
        if (m_analitica && !m_mes.isNull()) {
            fecharTipo();
            fecharMes();
        } else if (!m_analitica && linhas > 0) {
            // The month is passed as null, so the total row carries no month of its own.
            linhaDeTotal(QStringLiteral("Total"), {}, somas());
        }
        // The range starts at the captions, one row above the data. With no rows m_linha still
        // equals `primeira`, and the maximum keeps one row below the captions instead of a range
        // that ends where it starts.
        m_folha.autofilter(primeira - 1, 0, std::max(primeira, m_linha - 1), int(m_saidas.size()) - 1);
        m_folha.fitColumns();
        m_livro.close();
        return linhas;
    }

private:
    // Leaves m_linha on the first data row, which gravar reads right after the call.
    void cabecalho(const TituloPlanilha& t)
    {
        m_folha.text(0, 0,
                     m_analitica ? QStringLiteral("Relatório Analítico de Estornos")
                                 : QStringLiteral("Relatório Sintético de Estornos"),
                     m_negrito, false);
        const QString tipo = credito(m_variante) ? QStringLiteral("Estornos de Créditos Proporcional as Saídas Beneficiadas")
                                                 : QStringLiteral("Estornos Consumo Próprio");
        const QList<QPair<QString, QString>> bloco{{QStringLiteral("Empresa:"), t.empresa},
                                                   {QStringLiteral("Ano Calendário:"), t.ano},
                                                   {QStringLiteral("Mês:"), t.mes},
                                                   {QStringLiteral("Tipo:"), tipo}};
        // The block's texts run over the empty cells to their right; they do not size the columns.
        m_linha = 1;
        for (const auto& [rotulo, valor] : bloco) {
            m_folha.text(m_linha, 0, rotulo, m_negrito, false);
            m_folha.text(m_linha, 1, valor.trimmed(), {}, false);
            ++m_linha;
        }
        // Leaves a blank row between the block and the captions.
        ++m_linha;
        for (int c = 0; c < m_legendas.size(); ++c)
            m_folha.text(m_linha, c, m_legendas.at(c), m_negrito);
        ++m_linha;
        // m_linha is by now the count of rows above the data, so title, block and captions all
        // stay in view while scrolling.
        m_folha.freezeRows(m_linha);
    }

    // Where the listing's month or type changes, the totals of what ended.
    void antesDaLinha()
    {
        // Must run before linhaDeDados adds the row to the sums, or the new row's values would be
        // counted in the group that ended. For rows 01/A, 01/B, 02/B it writes the sum of A at the
        // second row, then the sum of B and the total of month 01 at the third. Equal rows must
        // come together: a group that returns later would get a second total.
        const QString mes = m_consulta.field(m_iMes).asString();
        const QString tipo = m_consulta.field(m_iTipo).asString();
        const bool novoMes = mes != m_mes;
        // A new month closes the type as well, even when the type's name is the same on both
        // sides, because the sums belong to one type within one month.
        if (!m_mes.isNull() && novoMes) {
            fecharTipo();
            fecharMes();
        } else if (!m_mes.isNull() && tipo != m_tipo) {
            fecharTipo();
        }
        // Changed after the closings, which still label their rows with the old month and type.
        m_mes = mes;
        m_tipo = tipo;
        if (novoMes)
            m_mesExtenso = m_consulta.field(m_iMesExtenso).asString().trimmed();
        anotarMes();
    }

    // The month's figures as its rows carry them: per company code for the credit reversal.
    void anotarMes()
    {
        // Keeps a null apart from a zero: a null becomes an empty text, and so a blank cell.
        auto valor = [this](const char* nome) {
            const db::Field f = campo(nome);
            return f.isNull() ? QString() : f.decimalText();
        };
        qint64 empresa = 0;
        if (credito(m_variante)) {
            const db::Field fator = campo("EMPRESA_FATOR");
            // Rows are grouped by the company whose factor applies; without one, by the row's own
            // company.
            empresa = fator.isNull() ? campo("CODIGO_EMPRESA").asInteger() : fator.asInteger();
            // The first row of a company in the month supplies its figures; later rows repeat them
            // and would add nothing.
            if (m_empresas.count(empresa))
                return;
            // Figures of the whole month, used by fecharMes when more than one company took part.
            m_creditoMes = valor("CREDITO_MES");
            m_estornoMes = valor("ICMS_ESTORNAR_MES");
        } else if (!m_empresas.empty()) {
            return; // the month's figures repeat on each of its rows
        }
        // For the consumption variant the key stays 0, so the map holds a single entry for the
        // month.
        m_empresas[empresa] = Figuras{valor("CREDITO"), valor("FATOR"), valor("ICMS_ESTORNAR"),
                                      credito(m_variante) ? campo("MOTIVO_FATOR").asString().trimmed() : QString()};
    }

    // Writes the type's total and sets the sums back to zero for the next type. It reads m_tipo
    // and m_mes, so it has to come before they change.
    void fecharTipo()
    {
        // Some types are named "Total ..." themselves: the sum says what it sums.
        linhaDeTotal(QStringLiteral("Soma de %1").arg(m_tipo.trimmed()), m_mes, somas());
        for (Soma& s : m_somas)
            s.valor = decimal::Decimal();
    }

    // Writes the month's total. One company gives one row; with two, there is a row for each, in
    // ascending code order, and then the month's own row, three in all.
    void fecharMes()
    {
        const QString indefinido = QStringLiteral("indefinido");
        auto figuras = [&](const Figuras& f) {
            std::map<QString, Celula> c;
            c[QStringLiteral("CREDITO")] = {f.credito, {}};
            // A reason means that the factor could not be stated, so the factor and the amount
            // that depends on it read "indefinido", while the credit is still shown.
            c[QStringLiteral("FATOR")] = f.motivo.isEmpty() ? Celula{f.fator, {}} : Celula{{}, indefinido};
            c[QStringLiteral("ICMS_ESTORNAR")] = f.motivo.isEmpty() ? Celula{f.estorno, {}} : Celula{{}, indefinido};
            if (!f.motivo.isEmpty())
                c[QStringLiteral("MOTIVO_FATOR")] = {{}, f.motivo};
            return c;
        };
        const QString rotulo = rotuloTotalMes() + QLatin1Char(' ') + m_mesExtenso;
        if (m_empresas.size() > 1) {
            for (const auto& [codigo, f] : m_empresas) {
                std::map<QString, Celula> c = figuras(f);
                c[QStringLiteral("CODIGO_EMPRESA")] = {QString::number(codigo), {}};
                linhaDeTotal(QStringLiteral("Empresa %1").arg(codigo), m_mes, c);
            }
            // The joint row has no factor, since each company has its own; the amount comes from
            // the statement and is not added up here. An empty one reads "indefinido" rather than
            // leaving a blank that could pass for zero.
            std::map<QString, Celula> c;
            c[QStringLiteral("CREDITO")] = {m_creditoMes, {}};
            c[QStringLiteral("ICMS_ESTORNAR")] = m_estornoMes.isEmpty() ? Celula{{}, indefinido} : Celula{m_estornoMes, {}};
            linhaDeTotal(rotulo, m_mes, c);
        } else if (!m_empresas.empty()) {
            linhaDeTotal(rotulo, m_mes, figuras(m_empresas.begin()->second));
        }
        // Without this, anotarMes would find the companies already noted and the next month would
        // repeat these figures.
        m_empresas.clear();
        m_creditoMes.clear();
        m_estornoMes.clear();
    }

    // A column of the statement by name, its index found once (for the month's figures).
    db::Field campo(const char* nome)
    {
        const QString chave = QLatin1String(nome);
        // The index is looked up by name at the first use and reused for later rows, as anotarMes
        // asks for the same few fields on row after row.
        auto it = m_indices.find(chave);
        if (it == m_indices.end())
            it = m_indices.emplace(chave, m_consulta.fieldIndex(chave)).first;
        return m_consulta.field(it->second);
    }

    // Keyed by field name, the form in which linhaDeTotal looks for its cells.
    std::map<QString, Celula> somas() const
    {
        std::map<QString, Celula> c;
        for (const Soma& s : m_somas)
            c[s.campo] = {QString::fromStdString(s.valor.toString()), {}};
        return c;
    }

    // A null, or a text that does not parse as a number, counts as zero, so one such value does
    // not spoil the column's sum.
    static decimal::Decimal decimal(const db::Field& f)
    {
        const QVariant v = f.value();
        if (v.isNull())
            return {};
        // A stored double as the decimal text would give it, without the text.
        if (v.typeId() == QMetaType::Double && std::isfinite(v.toDouble()))
            return decimal::Decimal::fromStoredDouble(v.toDouble());
        return decimal::Decimal::parse(f.decimalText().toStdString()).value_or(decimal::Decimal());
    }

    // A total row in bold: its label in the type's column (the month's name's of a synthetic
    // statement), the month beside it so that a filter by month keeps its totals.
    void linhaDeTotal(const QString& rotulo, const QString& mes, std::map<QString, Celula> celulas)
    {
        // `celulas` is taken by value because the month and the label are added to it here,
        // without touching the caller's map.
        if (!mes.isNull())
            celulas[QStringLiteral("MES")] = {{}, mes};
        celulas[m_analitica ? QStringLiteral("TIPO") : QStringLiteral("MES_EXTENSO")] = {{}, rotulo};
        for (int c = 0; c < int(m_saidas.size()); ++c) {
            // The sheet's columns lead the loop, so a figure whose field has no column in this
            // variant is dropped, and a column without a figure stays blank.
            const auto it = celulas.find(m_saidas[std::size_t(c)].campo);
            if (it == celulas.end())
                continue;
            const Celula& x = it->second;
            if (!x.texto.isEmpty()) {
                m_folha.text(m_linha, c, x.texto, m_negrito);
            } else if (!x.numero.isEmpty()) {
                // The text uses a point as decimal separator whatever the locale: "1234.50" gives
                // 1234.5. A text that is no number leaves the cell blank.
                bool ok = false;
                const double v = x.numero.toDouble(&ok);
                if (ok)
                    numero(c, m_saidas[std::size_t(c)].tipo, v, true);
            }
        }
        ++m_linha;
    }

    // `tipo` picks the number format, and bold has a style of its own for money and factors.
    // Rates, reductions and integers look the same in a total row, so a company code there is not
    // bold.
    void numero(int coluna, Tipo tipo, double v, bool negrito)
    {
        const xlsx::Style* estilo = nullptr;
        switch (tipo) {
        case Tipo::Dinheiro: estilo = negrito ? &m_dinheiroNegrito : &m_dinheiro; break;
        case Tipo::Fator: estilo = negrito ? &m_fatorNegrito : &m_fator; break;
        case Tipo::Aliquota: estilo = &m_aliquota; break;
        case Tipo::Reducao: estilo = &m_reducao; break;
        case Tipo::Inteiro: estilo = &m_inteiro; break;
        default: break;
        }
        m_folha.number(m_linha, coluna, v, estilo ? *estilo : (negrito ? m_negrito : xlsx::Style()));
    }

    void linhaDeDados()
    {
        // Summed by the statement's index and before any cell is written, so the sums do not
        // depend on how a cell turns out.
        for (Soma& s : m_somas)
            s.valor = s.valor + decimal(m_consulta.field(s.indice));
        for (int c = 0; c < int(m_saidas.size()); ++c) {
            const Saida& s = m_saidas[std::size_t(c)];
            // Left blank because the statement repeats the month's figure on its rows: a sum over
            // the column would count it many times.
            if (s.doMes)
                continue;
            const db::Field f = m_consulta.field(s.indice);
            // A null leaves the cell empty, not zero.
            if (f.isNull())
                continue;
            switch (s.tipo) {
            case Tipo::Texto: m_folha.text(m_linha, c, s.aparar ? f.asString().trimmed() : f.asString()); break;
            case Tipo::Data: {
                // The day, as the printed page shows it: a filter by date then groups by day.
                const QDateTime quando = f.asDateTime();
                if (quando.isValid())
                    m_folha.date(m_linha, c, quando.date(), m_data);
                else
                    m_folha.text(m_linha, c, f.asString());
                break;
            }
            default: {
                // Native numbers are taken directly; other values go through their decimal text.
                // What is still no number is written as text, so the value is shown and not lost.
                const QVariant v = f.value();
                const int t = v.typeId();
                bool ok = t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int;
                const double x = ok ? v.toDouble() : f.decimalText().toDouble(&ok);
                if (ok)
                    numero(c, s.tipo, x, false);
                else
                    m_folha.text(m_linha, c, f.asString().trimmed());
                break;
            }
            }
        }
        ++m_linha;
    }

    // The amounts are decimal texts, empty for a null; a filled `motivo` makes fecharMes write
    // "indefinido" for the factor and the reversal.
    struct Figuras {
        QString credito, fator, estorno, motivo;
    };

    Variante m_variante;
    bool m_analitica;
    db::Query& m_consulta;
    xlsx::Workbook m_livro;
    xlsx::Sheet& m_folha;
    xlsx::Style m_negrito, m_dinheiro, m_dinheiroNegrito, m_fator, m_fatorNegrito, m_aliquota, m_reducao, m_inteiro, m_data;
    std::vector<Saida> m_saidas;
    QStringList m_legendas;
    std::vector<Soma> m_somas; // the type's sums, or the statement's for a synthetic one
    // Found once in the constructor, since antesDaLinha reads the month and type on each row of a
    // listing; -1 until then.
    int m_iMes = -1, m_iTipo = -1, m_iMesExtenso = -1;
    // The next row to be written, counted from zero; it moves forward and never back.
    int m_linha = 0;
    QString m_mes; // null before the first row
    QString m_mesExtenso;
    QString m_tipo;
    std::map<qint64, Figuras> m_empresas; // the month's figures by company code, in order
    std::map<QString, int> m_indices;     // columns read by name, by their index
    // Filled for the credit reversal alone, and cleared with the companies at the month's end.
    QString m_creditoMes, m_estornoMes;
};

} // namespace

// The start of the month total's label; fecharMes adds a space and the month's name.
QString rotuloTotalMes() { return QStringLiteral("Total Mês"); }

// The query must be open on its first row, and is left at the end of the last part read. The
// writer lives for this one call, and the workbook is closed before the count is returned.
qint64 gravarPlanilha(Variante variante, db::Query& consulta, const TituloPlanilha& titulo, const QString& caminho,
                      const std::function<void(qint64)>& linhasGravadas, const std::function<bool()>& proximaParte)
{
    Escritor escritor(variante, consulta, caminho);
    return escritor.gravar(titulo, linhasGravadas, proximaParte);
}

} // namespace estorno
