/*
 * Builds and frees five global tables that tie boleto keys to JSON mappings. The rows stand as
 * constant arrays; CriarMapasCampos turns each row into a heap-allocated mapping and hands it to a
 * MapaCampos, which owns it from then on. The title and print tables carry a dataset column and an
 * API key, the other three only a key and a value kind. LiberarMapasCampos frees the tables and
 * sets the globals back to null, so no reader may keep a table or mapping pointer past that call.
 */
#include "MapaCampos.h"

// The five pointers are null before CriarMapasCampos and again after LiberarMapasCampos, so a
// reader has to allow for null.
MapaCampos* MapaCamposTitulo = nullptr;
MapaCampos* MapaCamposImpressao = nullptr;
MapaCampos* MapaCamposCedente = nullptr;
MapaCampos* MapaCamposConta = nullptr;
MapaCampos* MapaCamposConvenio = nullptr;

// Harmless after an explicit release: the list is empty by then and nothing is deleted twice.
MapaCampos::~MapaCampos() { release(); }

// A linear scan from the front, so with duplicate keys the later ones can be reached only by
// position. In the title table "bairro" finds BAIRRO at position 8.
int MapaCampos::indexOf(const QString& key) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).first.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void MapaCampos::release() noexcept
{
    for (auto& entry : m_entries) {
        try {
            delete entry.second;
        } catch (...) {
        }
        // Cleared at once, so no entry holds a freed pointer while the loop goes on.
        entry.second = nullptr;
    }
    m_entries.clear();
}

namespace {

using T = TJSONTipoCampo;

// One row of the title table. Literals and an enum need no code to initialise, so the arrays are
// ready even while the library is still loading.
struct Titulo {
    const char* column; // empty: the key has no dataset column
    const char* api;
    T kind;
};

// Insertion order matters: readers may reach the entries by position.
const Titulo kTitulo[] = {
    {"LOCAL_PAGAMENTO", "TituloLocalPagamento", T::tpString},
    {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero", T::tpString},
    {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV", T::tpString},
    {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero", T::tpString},
    {"CODIGO_BANCO", "CedenteContaCodigoBanco", T::tpString},
    {"CNPJ_CLIENTE", "SacadoCPFCNPJ", T::tpString},
    {"EMAIL_FINANCEIRO", "SacadoEmail", T::tpString},
    {"ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero", T::tpString},
    {"BAIRRO", "SacadoEnderecoBairro", T::tpString},
    {"CEP", "SacadoEnderecoCep", T::tpString},
    {"CIDADE", "SacadoEnderecoCidade", T::tpString},
    {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento", T::tpString},
    {"ENDERECO", "SacadoEnderecoLogradouro", T::tpString},
    {"SacadoEnderecoPais", "SacadoEnderecoPais", T::tpString},
    {"UF", "SacadoEnderecoUf", T::tpString},
    {"NOME_CLIENTE", "SacadoNome", T::tpString},
    {"SacadoTelefone", "SacadoTelefone", T::tpString},
    {"SacadoCelular", "SacadoCelular", T::tpString},
    {"DATA_EMISSAO", "TituloDataEmissao", T::tpString},
    {"DATA_VENCIMENTO", "TituloDataVencimento", T::tpString},
    {"NUMERO_TITULO_BANCO", "TituloNossoNumero", T::tpString},
    {"NUMERO_TITULO", "TituloNumeroDocumento", T::tpString},
    {"VALOR", "TituloValor", T::tpMoney},
    {"ACEITE_COBRANCA", "TituloAceite", T::tpString},
    {"TituloDocEspecie", "TituloDocEspecie", T::tpString},
    {"", "TituloCodDesconto", T::tpString},
    {"DATA_DESCONTO", "TituloDataDesconto", T::tpString},
    {"DESCONTO", "TituloValorDescontoTaxa", T::tpString},
    {"", "TituloCodDesconto2", T::tpString},
    {"", "TituloDataDesconto2", T::tpString},
    {"", "TituloValorDescontoTaxa2", T::tpString},
    {"", "TituloCodigoJuros", T::tpString},
    {"", "TituloDataJuros", T::tpString},
    {"", "TituloValorJuros", T::tpString},
    {"TituloCodigoMulta", "TituloCodigoMulta", T::tpString},
    {"TituloDataMulta", "TituloDataMulta", T::tpString},
    {"MULTA", "TituloValorMultaTaxa", T::tpString},
    {"TituloCodProtesto", "TituloCodProtesto", T::tpString},
    {"DIAS_PROTESTO", "TituloPrazoProtesto", T::tpString},
    {"", "TituloCodBaixaDevolucao", T::tpString},
    {"", "TituloPrazoBaixa", T::tpString},
    {"", "TituloSacadorAvalista", T::tpString},
    {"", "TituloSacadorAvalistaEndereco", T::tpString},
    {"", "TituloSacadorAvalistaCidade", T::tpString},
    {"", "TituloSacadorAvalistaCEP", T::tpString},
    {"", "TituloSacadorAvalistaUF", T::tpString},
    {"", "TituloInscricaoSacadorAvalista", T::tpString},
    {"", "TituloEmissaoBoleto", T::tpString},
    {"", "TituloCategoria", T::tpString},
    {"", "TituloPostagemBoleto", T::tpString},
    {"", "TituloCodEmissaoBloqueto", T::tpString},
    {"", "TituloOutrosAcrescimos", T::tpString},
    {"", "TituloInformacoesAdicionais", T::tpString},
    {"", "TituloInstrucoes", T::tpString},
    {"", "TituloParcela", T::tpString},
    {"", "TituloVariacaoCarteira", T::tpString},
    {"", "TituloCodigoReferencia", T::tpString},
    {"", "TituloTipoCobranca", T::tpString},
};

// A row for the tables that have neither a dataset column nor an API name, just the key and its
// kind.
struct Chave {
    const char* key;
    T kind;
};

// Every issuer value is text, the postal code and the numbers included, which keeps leading zeros.
const Chave kCedente[] = {
    {"CedenteRazaoSocial", T::tpString},
    {"CedenteNomeFantasia", T::tpString},
    {"CedenteCPFCNPJ", T::tpString},
    {"CedenteEnderecoLogradouro", T::tpString},
    {"CedenteEnderecoNumero", T::tpString},
    {"CedenteEnderecoComplemento", T::tpString},
    {"CedenteEnderecoBairro", T::tpString},
    {"CedenteEnderecoCEP", T::tpString},
    {"CedenteEnderecoCidadeIBGE", T::tpString},
    {"CedenteTelefone", T::tpString},
    {"CedenteEmail", T::tpString},
};

// Two entries to a line, read left to right: ContaAgencia is at position 1, ContaAgenciaDV at 2.
// The two flags close the list at 8 and 9.
const Chave kConta[] = {
    {"ContaCodigoBanco", T::tpString},        {"ContaAgencia", T::tpString},
    {"ContaAgenciaDV", T::tpString},          {"ContaNumero", T::tpString},
    {"ContaNumeroDV", T::tpString},           {"ContaTipo", T::tpString},
    {"ContaCodigoBeneficiario", T::tpString}, {"ContaCodigoEmpresa", T::tpString},
    {"ContaValidacaoAtiva", T::tpBoolean},    {"ContaImpressaoAtualizada", T::tpBoolean},
};

// Kinds are mixed here: ConvenioNumeroRemessa is text although it names a number, while Conta, at
// position 8, is an integer. Lookups match the whole key apart from case, so changing a spelling
// changes what indexOf finds.
const Chave kConvenio[] = {
    {"ConvenioNumero", T::tpString},
    {"ConvenioDescricao", T::tpString},
    {"ConvenioCarteira", T::tpString},
    {"ConvenioEspecie", T::tpString},
    {"ConvenioPadraoCNAB", T::tpString},
    {"ConvenioReiniciarDiariamente", T::tpBoolean},
    {"ConvenioNumeroRemessa", T::tpString},
    {"ConvenioUtilizaVan", T::tpBoolean},
    {"Conta", T::tpInteger},
    {"ConvenioDensidaDeRemessa", T::tpInteger},
    {"ConvenioApiId", T::tpString},
    {"ConvenioApiKey", T::tpString},
    {"ConvenioApiSecret", T::tpString},
    {"ConvenioEstacao", T::tpString},
    {"ConvenioNossoNumeroBanco", T::tpBoolean},
};

// N is deduced from the array, so a new row needs no count changed elsewhere; kConta, for one,
// gives ten entries. Both names in the mapping stay empty, leaving the kind as its only content.
// The caller owns the returned table.
template <std::size_t N> MapaCampos* keysOnly(const Chave (&keys)[N])
{
    auto* m = new MapaCampos();
    for (const Chave& k : keys)
        m->add(QString::fromLatin1(k.key), new TDeDadosParaJSON(QString(), QString(), k.kind));
    return m;
}

// Takes the pointer by reference so that the global itself becomes null. A null table is skipped,
// which makes a second call do nothing.
void releaseOne(MapaCampos*& table) noexcept
{
    MapaCampos* t = table;
    table = nullptr; // cleared before the list goes
    if (t) {
        // Frees the mappings; the delete that follows runs the destructor on an empty list.
        t->release();
        delete t;
    }
}

} // namespace

// Overwrites the five pointers without looking at them, so LiberarMapasCampos has to run before a
// second call, or the earlier tables are lost.
void CriarMapasCampos()
{
    MapaCamposTitulo = new MapaCampos();
    for (const Titulo& t : kTitulo) {
        const QString column = QString::fromLatin1(t.column);
        // The column serves twice, as the list key and inside the mapping: the VALOR row is stored
        // under "VALOR" with API key TituloValor and kind tpMoney.
        MapaCamposTitulo->add(column, new TDeDadosParaJSON(column, QString::fromLatin1(t.api), t.kind));
    }
    MapaCamposImpressao = new MapaCampos();
    // A table of one entry, so it is written out here without a constant array.
    MapaCamposImpressao->add(
        QStringLiteral("TIPO_IMPRESSAO_PLUGBOLETO"),
        new TDeDadosParaJSON(QStringLiteral("TIPO_IMPRESSAO_PLUGBOLETO"), QStringLiteral("TipoImpressao"), T::tpInteger));
    MapaCamposCedente = keysOnly(kCedente);
    MapaCamposConta = keysOnly(kConta);
    MapaCamposConvenio = keysOnly(kConvenio);
}

// Works as well when some or all of the tables were not built, since releaseOne passes over null
// pointers.
void LiberarMapasCampos() noexcept
{
    releaseOne(MapaCamposTitulo);
    releaseOne(MapaCamposImpressao);
    releaseOne(MapaCamposCedente);
    releaseOne(MapaCamposConta);
    releaseOne(MapaCamposConvenio);
}
