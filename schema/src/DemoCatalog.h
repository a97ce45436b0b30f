#pragma once

#include <QString>

#include <span>

namespace kavroserver {

// Fixed reference data of the demo: regions and states, materials and products, categories,
// ICMS groups, business partners and the demo's companies.
class DemoCatalog {
public:
    // IBGE macro-regions, the ERP's CODIGO_REGIAO_UF and the DESTINO of ICMS group items.
    enum Region { Norte = 1, Nordeste = 2, Sudeste = 3, Sul = 4, CentroOeste = 5 };

    struct State {
        const char* uf;
        const char* name;
        int region;
        int ibgeCode;
    };

    // tipo_material: P produced, R resale (both sold with a product), I industrial input,
    // C use and consumption, E electric power.
    struct Material {
        int code;
        const char* description;
        const char* unit;
        char type;
        const char* ncm;
        int priceCents;
        int icmsGroup; // 0 for inputs without a product
    };

    struct Category {
        int seq;
        const char* code;
        const char* description;
    };

    struct IcmsGroup {
        int seq;
        const char* description;
        const char* cst;
    };

    struct Partner {
        const char* name;
        const char* uf;
    };

    struct Company {
        int code;
        const char* name;
        const char* tradeName;
        const char* uf;
        const char* city;
        int logo; // -1: none
    };

    // Order (output) categories.
    enum OrderCategory { Venda = 1, Consumo = 2, Bonificacao = 3, DevolucaoCompra = 4, Transferencia = 5 };
    // Input categories.
    enum InputCategory { CompraInsumo = 1, UsoConsumo = 2, Energia = 3, DevolucaoVenda = 4 };
    // ICMS groups.
    enum Group { Integral = 1, BaseReduzida = 2, Substituicao = 3, CreditoPresumido = 4, Isenta = 5 };

    static const char* regionName(int region);
    static std::span<const State> states();
    static const State& state(const QString& uf);
    static std::span<const Material> materials();
    static const Material& material(int code);
    static std::span<const Category> orderCategories();
    static std::span<const Category> inputCategories();
    static std::span<const IcmsGroup> icmsGroups();
    static const IcmsGroup& icmsGroup(int seq);
    static std::span<const Partner> customers();
    static std::span<const Partner> suppliers();
    static std::span<const Company> companies();

    // Materials that the benefit reversal leaves out, per set of booked inputs and of returns.
    static std::span<const int> excludedFromBookedInputs();
    static std::span<const int> excludedFromReturns();

    // ICMS rate in ten-thousandths of a percent for goods going from one state to another.
    static qint64 icmsRate(const QString& fromUf, const QString& toUf);
};

} // namespace kavroserver
