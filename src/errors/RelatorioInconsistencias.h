#pragma once

namespace report {
class Label;
class Report;
} // namespace report

// The printed list of accounting inconsistencies: A4 portrait, a header with the company and the
// period, one detail band per row with the whole description, and the page footer.
class RelatorioInconsistencias {
public:
    struct Cabecalho {
        report::Label* pplbEmpresa = nullptr;
        report::Label* pplbPeriodo = nullptr;
    };
    // Lays `relatorio` out; its pipeline is set by the caller.
    static Cabecalho montar(report::Report& relatorio);
};
