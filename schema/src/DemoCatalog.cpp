/*
 * Holds the fixed reference data of the demo as constant tables and answers lookups on them. The
 * list functions hand out views of the tables, while state, material and icmsGroup find one row by
 * its key and throw when there is none. The tables refer to one another by plain values: partners
 * and companies name a state, and materials name an ICMS group. icmsRate joins two states through
 * their regions to choose a rate.
 */
#include "DemoCatalog.h"

#include <QHash>

#include <stdexcept>

namespace kavroserver {

namespace {

using C = DemoCatalog;

// The region column decides the rate in icmsRate, so changing it changes the tax of the generated
// items, not just a label. ES is listed under Sudeste here, and icmsRate makes the exception for
// it.
constexpr C::State stateTable[] = {
    {"AC", "Acre", C::Norte, 12},
    {"AL", "Alagoas", C::Nordeste, 27},
    {"AM", "Amazonas", C::Norte, 13},
    {"AP", "Amapá", C::Norte, 16},
    {"BA", "Bahia", C::Nordeste, 29},
    {"CE", "Ceará", C::Nordeste, 23},
    {"DF", "Distrito Federal", C::CentroOeste, 53},
    {"ES", "Espírito Santo", C::Sudeste, 32},
    {"GO", "Goiás", C::CentroOeste, 52},
    {"MA", "Maranhão", C::Nordeste, 21},
    {"MG", "Minas Gerais", C::Sudeste, 31},
    {"MS", "Mato Grosso do Sul", C::CentroOeste, 50},
    {"MT", "Mato Grosso", C::CentroOeste, 51},
    {"PA", "Pará", C::Norte, 15},
    {"PB", "Paraíba", C::Nordeste, 25},
    {"PE", "Pernambuco", C::Nordeste, 26},
    {"PI", "Piauí", C::Nordeste, 22},
    {"PR", "Paraná", C::Sul, 41},
    {"RJ", "Rio de Janeiro", C::Sudeste, 33},
    {"RN", "Rio Grande do Norte", C::Nordeste, 24},
    {"RO", "Rondônia", C::Norte, 11},
    {"RR", "Roraima", C::Norte, 14},
    {"RS", "Rio Grande do Sul", C::Sul, 43},
    {"SC", "Santa Catarina", C::Sul, 42},
    {"SE", "Sergipe", C::Nordeste, 28},
    {"SP", "São Paulo", C::Sudeste, 35},
    {"TO", "Tocantins", C::Norte, 17},
};

// Codes must be unique, because material() returns the first match and a second row with the same
// code could never be found by it. The last column of the 1001 to 1016 rows is the seq of a row in
// groupTable, and together they use all five groups; the 5001 to 5012 rows carry 0 instead of a
// named group.
constexpr C::Material materialTable[] = {
    {1001, "Chapa de aço galvanizado 0,50 mm", "KG", 'P', "7210.49.10", 1180, C::Integral},
    {1002, "Telha trapezoidal TP-40 galvalume", "M2", 'P', "7308.90.90", 6450, C::Integral},
    {1003, "Perfil U enrijecido 100x40x2,00 mm", "BR", 'P', "7216.61.10", 14890, C::BaseReduzida},
    {1004, "Tubo industrial quadrado 20x20 mm", "BR", 'P', "7306.61.00", 5320, C::BaseReduzida},
    {1005, "Cantoneira de abas iguais 1 1/2\"", "BR", 'P', "7216.50.00", 8710, C::Integral},
    {1006, "Calha moldada em alumínio 3 m", "PC", 'P', "7610.90.00", 9990, C::CreditoPresumido},
    {1007, "Bobina de aço laminada a frio", "KG", 'P', "7209.17.00", 960, C::CreditoPresumido},
    {1008, "Parafuso autobrocante 4,2 x 19 mm", "CX", 'R', "7318.14.00", 4380, C::Substituicao},
    {1009, "Arruela de vedação EPDM", "CX", 'R', "4016.93.00", 2150, C::Substituicao},
    {1010, "Rufo pingadeira galvanizado", "PC", 'P', "7308.90.90", 3870, C::Integral},
    {1011, "Grade de proteção soldada", "PC", 'P', "7314.20.00", 21500, C::CreditoPresumido},
    {1012, "Estrutura metálica para cobertura", "UN", 'P', "7308.90.10", 189000, C::CreditoPresumido},
    {1013, "Kit de fixação para telha", "KT", 'R', "7318.15.00", 2790, C::Isenta},
    {1014, "Manta térmica aluminizada", "RL", 'R', "7607.20.00", 35600, C::Isenta},
    {1015, "Porta de aço de enrolar", "UN", 'P', "7308.30.00", 124000, C::BaseReduzida},
    {1016, "Prateleira de aço para almoxarifado", "UN", 'P', "9403.20.00", 48700, C::Integral},
    {5001, "Bobina de aço carbono SAE 1008", "KG", 'I', "7208.39.90", 640, 0},
    {5002, "Zinco em lingote SHG", "KG", 'I', "7901.11.11", 1720, 0},
    {5003, "Tinta em pó epóxi-poliéster", "KG", 'I', "3208.90.29", 3150, 0},
    {5004, "Alumínio em chapa liga 3105", "KG", 'I', "7606.12.90", 2380, 0},
    {5005, "Embalagem de papelão ondulado", "UN", 'I', "4819.10.00", 410, 0},
    {5006, "Eletrodo revestido E6013", "KG", 'I', "8311.10.00", 2890, 0},
    {5007, "Óleo lubrificante para estampagem", "L", 'I', "2710.19.31", 1890, 0},
    {5008, "Gás GLP industrial", "KG", 'I', "2711.19.10", 980, 0},
    {5009, "Disco de corte 7\"", "UN", 'C', "6804.22.11", 1260, 0},
    {5010, "Luva de vaqueta", "PR", 'C', "4203.29.00", 1890, 0},
    {5011, "Energia elétrica industrial", "KWH", 'E', "2716.00.00", 72, 0},
    {5012, "Solvente de limpeza", "L", 'C', "3814.00.00", 2240, 0},
};

constexpr C::Category orderTable[] = {
    {C::Venda, "VEN", "Venda de produção do estabelecimento"},
    {C::Consumo, "CON", "Consumo próprio / uso interno"},
    {C::Bonificacao, "BON", "Bonificação, doação ou brinde"},
    {C::DevolucaoCompra, "DEV", "Devolução de compra para industrialização"},
    {C::Transferencia, "TRF", "Transferência para outro estabelecimento"},
};

constexpr C::Category inputTable[] = {
    {C::CompraInsumo, "CIN", "Compra para industrialização"},
    {C::UsoConsumo, "UCO", "Compra de material de uso e consumo"},
    {C::Energia, "ENE", "Aquisição de energia elétrica"},
    {C::DevolucaoVenda, "DVV", "Devolução de venda"},
};

// The code in the last column does not identify a group: Integral and CreditoPresumido both have
// "000". Tell the groups apart by seq, as icmsGroup does.
constexpr C::IcmsGroup groupTable[] = {
    {C::Integral, "Tributação integral", "000"},
    {C::BaseReduzida, "Base de cálculo reduzida", "020"},
    {C::Substituicao, "ICMS cobrado por substituição tributária", "060"},
    {C::CreditoPresumido, "Tributada com crédito presumido", "000"},
    {C::Isenta, "Isenta", "040"},
};

// Each state here must exist in stateTable, or state() throws for it. The customers are spread
// over all five regions, so a seller in SP meets all three rates: 180000 within SP, 120000 to MG
// and 70000 to PE.
constexpr C::Partner customerTable[] = {
    {"Comercial Paulista de Ferragens Ltda.", "SP"},
    {"Construtora Horizonte Azul S.A.", "SP"},
    {"Metalúrgica Irmãos Vieira Ltda.", "MG"},
    {"Distribuidora Nordeste Aços Ltda.", "PE"},
    {"Serralheria São José Ltda. ME", "PR"},
    {"Agropecuária Vale Verde Ltda.", "GO"},
    {"Casa do Construtor Fluminense Ltda.", "RJ"},
    {"Armazém Gaúcho de Materiais Ltda.", "RS"},
    {"Coberturas Amazônia Ltda.", "AM"},
    {"Ferragens Capixaba Ltda.", "ES"},
    {"Estruturas Metálicas Catarinense Ltda.", "SC"},
    {"Depósito Baiano de Construção Ltda.", "BA"},
};

// The states follow the same rule as those of the customers. Some suppliers share a state with a
// company and others do not, so purchases can fall both inside a state and across a border.
constexpr C::Partner supplierTable[] = {
    {"Siderúrgica Vale do Aço S.A.", "MG"},         {"Zincagem Brasil Ltda.", "SP"},
    {"Tintas em Pó Industrial Ltda.", "SP"},        {"Alumínio Sul Laminados Ltda.", "SC"},
    {"Embalagens Piracicaba Ltda.", "SP"},          {"Soldas e Eletrodos Paraná Ltda.", "PR"},
    {"Lubrificantes Guanabara Ltda.", "RJ"},        {"Gás Industrial Mineiro Ltda.", "MG"},
    {"Ferramentas e EPI Bahia Ltda.", "BA"},        {"Distribuidora de Energia Paulista S.A.", "SP"},
    {"Companhia Energética das Gerais S.A.", "MG"},
};

// Both states used here, SP and MG, count as a rich origin in icmsRate. A company placed in the
// Norte, Nordeste or Centro-Oeste would never sell at the 70000 rate.
constexpr C::Company companyTable[] = {
    {1, "Indústria Ação Metalúrgica Ltda.", "Ação Metais", "SP", "São Bernardo do Campo", 0},
    {2, "Ação Comércio e Distribuição de Aços Ltda.", "Ação Distribuidora", "SP", "São Bernardo do Campo", -1},
    {3, "Cerâmica e Metalurgia São João S.A.", "São João", "MG", "Contagem", 1},
};

// Bare material codes: nothing ties them to materialTable when compiling, so a code renumbered
// there must be changed here too. 5008 is in both lists, 5007 just in this one.
constexpr int excludedBooked[] = {5007, 5008};
constexpr int excludedReturns[] = {5008};

} // namespace

// Takes an int, so a value outside the five regions can arrive; it passes through the switch and
// ends in the throw.
const char* DemoCatalog::regionName(int region)
{
    switch (region) {
    case Norte: return "Norte";
    case Nordeste: return "Nordeste";
    case Sudeste: return "Sudeste";
    case Sul: return "Sul";
    case CentroOeste: return "Centro-Oeste";
    }
    throw std::out_of_range("região desconhecida");
}

// These views point straight at the static tables. Nothing is copied, and they stay valid for the
// whole run.
std::span<const DemoCatalog::State> DemoCatalog::states() { return stateTable; }
std::span<const DemoCatalog::Material> DemoCatalog::materials() { return materialTable; }
std::span<const DemoCatalog::Category> DemoCatalog::orderCategories() { return orderTable; }
std::span<const DemoCatalog::Category> DemoCatalog::inputCategories() { return inputTable; }
std::span<const DemoCatalog::IcmsGroup> DemoCatalog::icmsGroups() { return groupTable; }
std::span<const DemoCatalog::Partner> DemoCatalog::customers() { return customerTable; }
std::span<const DemoCatalog::Partner> DemoCatalog::suppliers() { return supplierTable; }
std::span<const DemoCatalog::Company> DemoCatalog::companies() { return companyTable; }
std::span<const int> DemoCatalog::excludedFromBookedInputs() { return excludedBooked; }
std::span<const int> DemoCatalog::excludedFromReturns() { return excludedReturns; }

// The code must match exactly: "SP" is found, while "sp" or an empty text throws. The returned
// reference is to a row of the static table, so callers may keep it.
const DemoCatalog::State& DemoCatalog::state(const QString& uf)
{
    // Asked for every item written: a table built once instead of a scan.
    static const QHash<QString, const State*> byUf = [] {
        QHash<QString, const State*> h;
        // The loop variable has to be a reference, because its address is stored; with a copy each
        // pointer would dangle after its turn.
        for (const State& s : stateTable)
            h.insert(QString::fromLatin1(s.uf), &s);
        return h;
    }();
    // For a key it does not hold, value() gives a default pointer, which is null, and adds nothing
    // to the table.
    const State* s = byUf.value(uf);
    if (!s)
        throw std::out_of_range("UF desconhecida: " + uf.toStdString());
    return *s;
}

// A plain scan of the 28 rows. Like state(), it throws rather than returning a substitute, so a
// mistyped code stops the run.
const DemoCatalog::Material& DemoCatalog::material(int code)
{
    for (const Material& m : materialTable)
        if (m.code == code)
            return m;
    throw std::out_of_range("material desconhecido");
}

// Looks up by seq, not by the three-digit code, which two groups share. The 0 carried by the input
// materials is not one of the named groups, so check for it before asking.
const DemoCatalog::IcmsGroup& DemoCatalog::icmsGroup(int seq)
{
    for (const IcmsGroup& g : groupTable)
        if (g.seq == seq)
            return g;
    throw std::out_of_range("grupo de ICMS desconhecido");
}

// Chooses between three rates. SP to SP gives 180000, SP to BA 70000, and BA to SP 120000, so the
// direction matters.
qint64 DemoCatalog::icmsRate(const QString& fromUf, const QString& toUf)
{
    // Equal codes return before either is looked up, so an unknown state is noticed only when the
    // two differ.
    if (fromUf == toUf)
        return 180000;
    const State& from = state(fromUf);
    const State& to = state(toUf);
    // ES is left out of the rich origins although its region is Sudeste, and is added to the
    // poorer destinations below: SP to ES gives 70000, ES to BA 120000.
    const bool richOrigin = (from.region == Sul || from.region == Sudeste) && fromUf != QLatin1String("ES");
    const bool poorerDestination = to.region == Norte || to.region == Nordeste || to.region == CentroOeste
                                   || toUf == QLatin1String("ES");
    // The lower rate needs both conditions. SP to MG has a rich origin but no poorer destination,
    // and BA to PE the reverse, so both give 120000.
    return richOrigin && poorerDestination ? 70000 : 120000;
}

} // namespace kavroserver
