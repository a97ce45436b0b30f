#include "RelatorioPdf.h"

#include "ExecucaoRelatorio.h"

#include <stdexcept>

namespace estorno {

int gerarRelatorioPdf(Variante v, const ParametrosRelatorio& p, const QString& arquivo, const report::ProgressHandler& progresso)
{
    ExecucaoRelatorio execucao(v);
    execucao.definirTitulo(tituloDoBanco(p));
    execucao.carregarTitulo();
    execucao.preparar(p);
    if (!execucao.abrir())
        throw std::runtime_error(semDados().toStdString());
    return execucao.paraPdf(arquivo, progresso);
}

} // namespace estorno
