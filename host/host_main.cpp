// estornos-host: loads the module, hands it the host's connection and offers the report.
#include "HostSession.h"
#include "HostWindow.h"
#include "ProcessSecrets.h"
#include "TerminalText.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLibrary>
#include <QMessageBox>
#include <cstdio>
#include <stdexcept>

int main(int argc, char** argv)
{
    forbidCoreDumps(); // before any password reaches the process's memory
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Host program of the reversal report module"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("db"), QStringLiteral("SQLite folder of the schema files"), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("pg"), QStringLiteral("PostgreSQL conninfo"), QStringLiteral("CONNINFO")});
    parser.addOption({QStringLiteral("empresa"), QStringLiteral("Default company"), QStringLiteral("N"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("language"), QStringLiteral("1 Portuguese, 2 Spanish, 3 English"), QStringLiteral("N"),
                      QStringLiteral("1")});
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        fprintf(stderr, "estornos-host: unexpected argument '%s'\n",
                qPrintable(terminalText(parser.positionalArguments().first())));
        return 2;
    }
    for (const QString& name : parser.optionNames())
        if (parser.optionNames().count(name) > 1) {
            fprintf(stderr, "estornos-host: option --%s given more than once\n", qPrintable(name));
            return 2;
        }
    if (parser.isSet(QStringLiteral("db")) == parser.isSet(QStringLiteral("pg"))) {
        fprintf(stderr, "estornos-host: give either --db DIR or --pg CONNINFO\n");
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
    if (parser.isSet(QStringLiteral("pg")))
        warnAboutPasswordInConninfo("estornos-host", QStringLiteral("--pg"), parser.value(QStringLiteral("pg")));
    const db::ConnectionSpec endpoint = parser.isSet(QStringLiteral("db"))
                                            ? db::ConnectionSpec::sqlite(parser.value(QStringLiteral("db")))
                                            : db::ConnectionSpec::postgres(parser.value(QStringLiteral("pg")));
    QLibrary library;
    int status = 0;
    try {
        const ModuleExports module = loadModule(library);
        HostSession session(endpoint);
        session.setCurrentCompany(company);
        session.writeSessionRows(language, company);
        module.DBSync(nullptr, const_cast<void*>(session.handle()), nullptr);
        {
            HostWindow window(module);
            window.show();
            status = app.exec();
        }
        module.LibExit();
        library.unload();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Kavro ERP"), QString::fromUtf8(e.what()));
        return 1;
    }
    return status;
}
