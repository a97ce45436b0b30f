// estornos-host: loads the module, hands it the host's connection and offers the report.
#include "HostDialogs.h"
#include "HostSession.h"
#include "HostWindow.h"
#include "ProcessSecrets.h"
#include "TerminalText.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLibrary>
#include <QTranslator>
#include <cstdio>
#include <stdexcept>

// Returns 2 when the command line is refused, 1 when loading the module, opening the session or
// running the window throws, and otherwise the status of the event loop. The arguments are checked
// in full before the module is loaded.
int main(int argc, char** argv)
{
    forbidCoreDumps(); // before any password reaches the process's memory
    QApplication app(argc, argv);
    // Qt's own texts (the parser's refusals and help, the boxes' buttons) in Portuguese until
    // --language says otherwise.
    QTranslator qtTexts;
    // Has to come before the parser runs, because process() prints its refusals and help by itself
    // and ends the program there.
    if (loadQtTexts(qtTexts, 1))
        app.installTranslator(&qtTexts);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Programa anfitrião do módulo do Relatório de Estornos"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("db"), QStringLiteral("pasta SQLite dos arquivos do esquema"), QStringLiteral("PASTA")});
    parser.addOption({QStringLiteral("pg"), QStringLiteral("conninfo do PostgreSQL"), QStringLiteral("CONNINFO")});
    parser.addOption({QStringLiteral("empresa"), QStringLiteral("empresa padrão"), QStringLiteral("N"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("language"), QStringLiteral("idioma: 1 português, 2 espanhol, 3 inglês"),
                      QStringLiteral("N"), QStringLiteral("1")});
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        fprintf(stderr, "estornos-host: argumento a mais: '%s'\n",
                qPrintable(terminalText(parser.positionalArguments().first())));
        return 2;
    }
    // optionNames() has one entry for each time an option was given, so "--db a --db b" yields
    // "db" twice. Without this check value() would quietly take the last one.
    for (const QString& name : parser.optionNames())
        if (parser.optionNames().count(name) > 1) {
            fprintf(stderr, "estornos-host: a opção --%s foi dada mais de uma vez\n", qPrintable(name));
            return 2;
        }
    // The two flags are equal when both options are given or when neither is; just one of them
    // passes.
    if (parser.isSet(QStringLiteral("db")) == parser.isSet(QStringLiteral("pg"))) {
        fprintf(stderr, "estornos-host: informe --db PASTA (SQLite) ou --pg CONNINFO (PostgreSQL)\n");
        return 2;
    }
    int language = 0;
    int company = 0;
    try {
        language = hostNumberOption(QStringLiteral("language"), parser.value(QStringLiteral("language")), 1, 3);
        company = hostNumberOption(QStringLiteral("empresa"), parser.value(QStringLiteral("empresa")), 1, 999999999);
    } catch (const std::invalid_argument& e) {
        fprintf(stderr, "estornos-host: %s\n", e.what());
        return 2;
    }
    // The translator is taken out before it is loaded again with the chosen language. If that load
    // fails it stays out, and Qt's texts fall back to their built-in wording.
    app.removeTranslator(&qtTexts);
    if (loadQtTexts(qtTexts, language))
        app.installTranslator(&qtTexts);
    if (parser.isSet(QStringLiteral("pg")))
        warnAboutPasswordInConninfo("estornos-host", QStringLiteral("--pg"), parser.value(QStringLiteral("pg")));
    // The check above guarantees that one of the two is set, so no --db means --pg.
    const db::ConnectionSpec endpoint = parser.isSet(QStringLiteral("db"))
                                            ? db::ConnectionSpec::sqlite(parser.value(QStringLiteral("db")))
                                            : db::ConnectionSpec::postgres(parser.value(QStringLiteral("pg")));
    // Declared outside the try block, like status, which is still needed after the session is
    // gone.
    QLibrary library;
    int status = 0;
    try {
        const ModuleExports module = loadModule(library);
        HostSession session(endpoint);
        session.setCurrentCompany(company);
        // The language and company rows are written before the module receives the connection and
        // before a window can start a report.
        session.writeSessionRows(language, company);
        // The module works on the session's own connection, so the session must stay alive until
        // LibExit has returned; it is destroyed at the end of the try block.
        module.DBSync(nullptr, const_cast<void*>(session.handle()), nullptr);
        {
            // The inner block destroys the window before LibExit and unload. The window was given
            // the module's entry points, which lead nowhere once the library is unmapped.
            HostWindow window(module);
            window.show();
            status = app.exec();
        }
        module.LibExit();
        library.unload();
    } catch (const std::exception& e) {
        showFailure(nullptr, QStringLiteral("Kavro ERP"), e);
        return 1;
    }
    return status;
}
