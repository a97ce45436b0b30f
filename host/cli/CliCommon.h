#pragma once
#include "TerminalText.h"
#include "db/ConnectionSpec.h"
#include "estorno/queries/Variante.h"

#include <QMap>
#include <QStringList>
#include <stdexcept>

// A usage error of the command line: exit status 2 with the message.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Options as --name value pairs after the command word.
class CliOptions {
public:
    // Throws UsageError on an unknown or valueless option, an option given twice, and more than
    // `positionals` words that are not options.
    CliOptions(const QStringList& args, const QStringList& known, int positionals = 0);
    bool has(const QString& name) const { return m_values.contains(name); }
    QString value(const QString& name, const QString& fallback = QString()) const { return m_values.value(name, fallback); }
    int intValue(const QString& name, int fallback) const; // throws UsageError when not an integer
    QStringList positional() const { return m_positional; }
    // --db DIR or --pg CONNINFO (exactly one). A password written in --pg is taken, with a warning.
    db::ConnectionSpec connection() const;
    // Refuses "-" (standard output) as the file of option `name`, which goes to a file only.
    void requireFileName(const QString& name, const QString& why) const;

private:
    QMap<QString, QString> m_values;
    QStringList m_positional;
};

// The command's word as it is written now: the English words of earlier versions ("report",
// "export", "merge", "check") still run their command, with a line on standard error naming the
// word that replaces them, so that scripts keep working while they are brought up to date.
QString palavraAtual(const QString& palavra);

// The variant named by --tipo and --opcao; throws UsageError for a word it does not know.
estorno::Variante varianteDaLinhaDeComando(const QString& tipo, const QString& opcao);

// The notices of where a run read its statements (a lagging standby, the fall back to the
// primary) printed on standard error as they come.
void avisosDaFonteNoTerminal();

int runDemoDb(const QStringList& args);
int runInfo(const QStringList& args);
int runReport(const QStringList& args);
int runEfd(const QStringList& args);
int runSql(const QStringList& args);
