// estornos: the batch command line of the reversal report module.
#include "ProcessSecrets.h"
#include "cli/CliCommon.h"

#include <QApplication>
#include <cstdio>

namespace {

// Goes to standard error, because standard output may be carrying a command's result, such as the
// rows of --csv - or the text of sql. It is printed when the command is absent or unknown; a wrong
// argument of a known command gets just its own message.
void usage()
{
    std::fprintf(stderr,
                 "uso:\n"
                 "  estornos demo-db PASTA [--scale N] [--seed S]     banco de demonstração SQLite\n"
                 "  estornos demo-db --pg CONNINFO [--scale N] [--seed S]\n"
                 "  estornos info (--db PASTA | --pg CONNINFO)         o que o banco contém\n"
                 "  estornos relatorio (--db PASTA | --pg CONNINFO) --empresa N --ano AAAA --mes MM\n"
                 "           --tipo consumo|credito --opcao sintetico|analitico (--csv ARQUIVO | --pdf ARQUIVO |\n"
                 "           --xlsx ARQUIVO)\n"
                 "  estornos efd exporta (--db PASTA | --pg CONNINFO) --empresa N --ano AAAA --mes MM --tipo consumo|credito\n"
                 "           --out ARQUIVO [--memo ARQUIVO.pdf] [--csv ARQUIVO] [--xlsx ARQUIVO] [--fechar sim]\n"
                 "  (\"-\" como ARQUIVO de --csv ou --out: a saída padrão)\n"
                 "  estornos efd mescla (--db PASTA | --pg CONNINFO) --empresa N --ano AAAA --mes MM --tipo consumo|credito\n"
                 "           --efd ENTRADA --out SAIDA [--substituir sim]\n"
                 "  estornos efd confere (--db PASTA | --pg CONNINFO) --empresa N --ano AAAA --mes MM --tipo consumo|credito\n"
                 "           --efd ARQUIVO [--pdf ARQUIVO] [--csv ARQUIVO]\n"
                 "  estornos efd resumo (--db PASTA | --pg CONNINFO) --empresa N --ano AAAA [--pdf ARQUIVO] [--csv ARQUIVO]\n"
                 "  estornos sql --tipo consumo|credito --opcao sintetico|analitico (--db PASTA | --pg CONNINFO)\n"
                 "           [--base empresa|estabelecimento|configurada]   a consulta montada, sem conectar\n");
}

} // namespace

// The exit status is 2 for a wrong command line, 1 for a failure while working, and otherwise
// whatever the command returns.
int main(int argc, char** argv)
{
    forbidCoreDumps(); // before any password reaches the process's memory
    // The PDF output lays out text with the GUI's font machinery; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin in this constructor, so the variable above has to be set before
    // it; set later, it would have no effect and a machine without a display could not run the
    // command.
    QApplication app(argc, argv);
    // Drops the program name. For "estornos sql --tipo credito" this leaves three words, and
    // taking the command off below leaves "--tipo credito" for runSql.
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        usage();
        return 2;
    }
    // The comparisons below see what palavraAtual returns, not the word as typed.
    const QString command = palavraAtual(args.takeFirst());
    avisosDaFonteNoTerminal();
    try {
        if (command == QLatin1String("demo-db"))
            return runDemoDb(args);
        if (command == QLatin1String("info"))
            return runInfo(args);
        if (command == QLatin1String("relatorio"))
            return runReport(args);
        if (command == QLatin1String("efd"))
            return runEfd(args);
        if (command == QLatin1String("sql"))
            return runSql(args);
        // Reached when no name matched, since each branch above returns.
        usage();
        return 2;
    } catch (const UsageError& e) {
        // Stands before the general handler so that a wrong argument ends with 2 and not with 1.
        std::fprintf(stderr, "estornos: %s\n", qPrintable(terminalText(QString::fromUtf8(e.what()))));
        return 2;
    } catch (const std::exception& e) {
        // Messages carry texts of the database and of files: their control characters are shown, not run.
        std::fprintf(stderr, "estornos: %s\n", qPrintable(terminalText(QString::fromUtf8(e.what()))));
        return 1;
    }
}
