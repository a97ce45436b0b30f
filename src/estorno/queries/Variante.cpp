/*
 * Keeps one table row per report variant and answers questions about a variant from it.
 * descricao() finds the row by using the enumeration value as an index, and the small accessors
 * read their field through it. varianteDasOpcoes() goes the other way, searching the table for the
 * row that matches two selection indexes. Column lists are stored as text separated by spaces and
 * split on each call.
 */
#include "Variante.h"

#include "ConsultasRelatorio.h"

#include <array>
#include <stdexcept>

namespace estorno {

namespace {

constexpr const char* kExatasConsumo = "CONSUMO_PROPRIO FATURAMENTO ESCRITURADO DEVOLUCAO CREDITO ICMS_ESTORNAR";
// Shared by both credit variants, so it may name columns that one of them lacks: CREDITO_MES is
// not among the synthetic report's columns, nor ESTORNO among the analytic one's.
constexpr const char* kExatasCredito =
    "SAIDA_BENEFICIADAS MEDIA_SAIDAS SAIDA_SEM_RETORNO MEDIA_SEM_RETORNO ESCRITURADO DEVOLUCAO CREDITO ESTORNO ICMS_ESTORNAR "
    "CREDITO_APROPRIADO CREDITO_MES ICMS_ESTORNAR_MES";

// Rows must follow the order of the enumeration values, since descricao() indexes by them.
// Adjacent literals are joined without a separator, so each piece of a column list except the last
// needs its trailing space, or two names would merge into one.
const std::array<DescricaoVariante, 4> kVariantes{{
    {Variante::SinteticoConsumo, "consumo", "sintetico", "Qr_RelatorioSintetico", "DBPpl_Sintetico",
     &ConsultasRelatorio::sinteticoConsumo,
     "MES MES_EXTENSO CONSUMO_PROPRIO FATURAMENTO ESCRITURADO DEVOLUCAO CREDITO FATOR ICMS_ESTORNAR", kExatasConsumo, false},
    {Variante::AnaliticoConsumo, "consumo", "analitico", "Qr_RelatorioAnalitico", "DBPpl_Analitico",
     &ConsultasRelatorio::analiticoConsumo,
     "MES MES_EXTENSO TIPO ORDER_TIPO DOCUMENTO ESPECIE SERIE DATA_EMISSAO CATEGORIA CODIGO_MATERIAL "
     "CODIGO_PRODUTO DESCRICAO_PRODUTO VALOR_CONTABIL CST_ICMS CFOP BASE_CALCULO_ICMS ALIQUOTA_ICMS "
     "ALIQUOTA_REDUCAO_ICMS VALOR_ICMS CODIGO_EMPRESA SEQUENCIAL_CATEGORIA_PEDIDO "
     "DESCRICAO_CATEGORIA_PEDIDO ID_NOTA_FISCAL CREDITO FATOR ICMS_ESTORNAR",
     kExatasConsumo, true},
    {Variante::SinteticoCredito, "credito", "sintetico", "Qr_RelatorioSinteticoEstornoCredito", "DBP_SinteticoEstornoCredito",
     &ConsultasRelatorio::sinteticoCredito,
     "CODIGO_EMPRESA ANO MES MES_EXTENSO SAIDA_BENEFICIADAS MEDIA_SAIDAS SAIDA_SEM_RETORNO "
     "MEDIA_SEM_RETORNO ESCRITURADO DEVOLUCAO CREDITO FATOR ESTORNO CREDITO_APROPRIADO MOTIVO_FATOR",
     kExatasCredito, false},
    {Variante::AnaliticoCredito, "credito", "analitico", "Qr_RelatorioAnaliticoEstornoCredito", "DBP_AnaliticoEstornoCredito",
     &ConsultasRelatorio::analiticoCredito,
     "CODIGO_EMPRESA MES MES_EXTENSO TIPO ORDER_TIPO DOCUMENTO ESPECIE SERIE DATA_EMISSAO CATEGORIA "
     "CODIGO_MATERIAL CODIGO_PRODUTO DESCRICAO_PRODUTO VALOR_CONTABIL CST_ICMS CFOP BASE_CALCULO_ICMS "
     "ALIQUOTA_ICMS ALIQUOTA_REDUCAO_ICMS VALOR_ICMS VALOR_ICMS_ESTORNAR SEQUENCIAL_CATEGORIA_PEDIDO "
     "DESCRICAO_CATEGORIA_PEDIDO ID_NOTA_FISCAL SAIDA_BENEFICIADAS MEDIA_SAIDAS SAIDA_SEM_RETORNO "
     "MEDIA_SEM_RETORNO ESCRITURADO DEVOLUCAO CREDITO FATOR ICMS_ESTORNAR CREDITO_APROPRIADO MOTIVO_FATOR "
     "EMPRESA_FATOR CREDITO_MES ICMS_ESTORNAR_MES EMPRESAS_MES",
     kExatasCredito, true},
}};

QStringList split(const char* names) { return QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

} // namespace

const DescricaoVariante& descricao(Variante v)
{
    // at() throws std::out_of_range for a value beyond the table; the comparison below catches a
    // row standing in the wrong place.
    const DescricaoVariante& d = kVariantes.at(static_cast<std::size_t>(v));
    if (d.variante != v)
        throw std::logic_error("the variants' table is out of the enumeration's order");
    return d;
}

QList<Variante> todasVariantes()
{
    QList<Variante> all;
    for (const DescricaoVariante& d : kVariantes)
        all << d.variante;
    return all;
}

// Index 0 means analytic or consumption; any other value, -1 included, means synthetic or credit.
// For example, (1, 0) gives SinteticoConsumo and (0, 1) gives AnaliticoCredito. The four rows
// cover the four combinations, so the search finds a match before the final return.
Variante varianteDasOpcoes(int opcaoIndex, int tipoIndex)
{
    const bool analitico = opcaoIndex == 0;
    const bool consumo = tipoIndex == 0;
    for (const DescricaoVariante& d : kVariantes)
        if (analitica(d.variante) == analitico && credito(d.variante) != consumo)
            return d.variante;
    return Variante::SinteticoConsumo;
}

// Compares the text itself, so any opcao other than exactly "analitico" counts as synthetic.
bool analitica(Variante v) { return QLatin1String(descricao(v).opcao) == QLatin1String("analitico"); }

bool credito(Variante v) { return QLatin1String(descricao(v).tipo) == QLatin1String("credito"); }

QString nomeConsulta(Variante v) { return QLatin1String(descricao(v).consulta); }

QStringList colunasRelatorio(Variante v) { return split(descricao(v).colunas); }

QStringList colunasExatas(Variante v) { return split(descricao(v).exatas); }

} // namespace estorno
