/*
 * The three writers follow one pattern: each makes its own ExecucaoRelatorio, prepares it for the
 * file destination, opens it and lets it write, so no run is shared between calls. The PDF also
 * loads its title block before the run is prepared and needs at least one row, while the
 * spreadsheet and the CSV are written whatever abrir() answers.
 */
#include "RelatorioEmArquivo.h"

#include "ExecucaoRelatorio.h"
#include "report/SafeFile.h"

#include <stdexcept>

namespace estorno {

int gerarRelatorioPdf(Variante v, const ParametrosRelatorio& p, const QString& arquivo, const report::ProgressHandler& progresso)
{
    ExecucaoRelatorio execucao(v);
    execucao.definirTitulo(tituloDoBanco(p));
    execucao.carregarTitulo();
    execucao.preparar(p, ExecucaoRelatorio::Destino::Arquivo);
    // Throwing here comes before paraPdf, so an empty result leaves `arquivo` untouched.
    if (!execucao.abrir())
        throw std::runtime_error(semDados().toStdString());
    return execucao.paraPdf(arquivo, progresso);
}

qint64 gerarRelatorioXlsx(Variante v, const ParametrosRelatorio& p, const QString& arquivo,
                          const std::function<void(qint64)>& linhas)
{
    ExecucaoRelatorio execucao(v);
    execucao.definirTitulo(tituloDoBanco(p));
    execucao.preparar(p, ExecucaoRelatorio::Destino::Arquivo);
    execucao.abrir();
    qint64 n = 0;
    // The library reports its own failures; the file's end is its directory, checked by the library.
    report::safefile::writeByPath(
        arquivo, [&](const QString& caminho) { n = execucao.paraPlanilha(caminho, linhas); }, QByteArray());
    return n;
}

qint64 gerarRelatorioCsv(Variante v, const ParametrosRelatorio& p, const QString& arquivo,
                         const std::function<void(qint64)>& linhas)
{
    ExecucaoRelatorio execucao(v);
    execucao.preparar(p, ExecucaoRelatorio::Destino::Arquivo);
    execucao.abrir();
    qint64 n = 0;
    report::safefile::write(arquivo, [&](QIODevice& out) { n = execucao.paraCsv(out, linhas); });
    return n;
}

} // namespace estorno
