/*
 * Turns the words after a command into checked values. CliOptions splits them in one pass into
 * named values and positional words, and its other methods read those back as an integer, a
 * connection or a file name. Wrong input raises UsageError, with the user's words passed through
 * terminalText() where they could hold control characters.
 */
#include "CliCommon.h"

#include "estorno/FonteRelatorio.h"

#include <QHash>
#include <cstdio>
#include <unistd.h>

#include "ProcessSecrets.h"

CliOptions::CliOptions(const QStringList& args, const QStringList& known, int positionals)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (!a.startsWith(QStringLiteral("--"))) {
            if (m_positional.size() >= positionals)
                throw UsageError(QStringLiteral("argumento a mais: '%1'").arg(terminalText(a)));
            m_positional << a;
            continue;
        }
        const QString name = a.mid(2);
        if (!known.contains(name))
            throw UsageError(QStringLiteral("opção desconhecida: %1").arg(terminalText(a)));
        // The name is a known one by now, so this message and the next print it without
        // terminalText().
        if (m_values.contains(name))
            throw UsageError(QStringLiteral("a opção %1 foi dada mais de uma vez").arg(a));
        if (i + 1 >= args.size())
            throw UsageError(QStringLiteral("a opção %1 precisa de um valor").arg(a));
        // Takes the next word whatever it looks like: with "out" a known option, "--out --x"
        // stores "--x" under it.
        m_values.insert(name, args.at(++i));
    }
}

int CliOptions::intValue(const QString& name, int fallback) const
{
    if (!has(name))
        return fallback;
    // toInt() returns 0 on failure, so only ok tells "abc" from "0".
    bool ok = false;
    const int v = value(name).toInt(&ok);
    if (!ok)
        throw UsageError(QStringLiteral("--%1 precisa de um número inteiro, não '%2'").arg(name, terminalText(value(name))));
    return v;
}

db::ConnectionSpec CliOptions::connection() const
{
    // Equal means both were given or neither was.
    if (has(QStringLiteral("db")) == has(QStringLiteral("pg")))
        throw UsageError(QStringLiteral("informe --db PASTA (SQLite) ou --pg CONNINFO (PostgreSQL)"));
    if (has(QStringLiteral("db")))
        return db::ConnectionSpec::sqlite(value(QStringLiteral("db")));
    warnAboutPasswordInConninfo("estornos", QStringLiteral("--pg"), value(QStringLiteral("pg")));
    return db::ConnectionSpec::postgres(value(QStringLiteral("pg")));
}

void CliOptions::requireFileName(const QString& name, const QString& why) const
{
    if (value(name) == QLatin1String("-"))
        throw UsageError(QStringLiteral("--%1 -: %2; informe um arquivo").arg(name, why));
}

QString palavraAtual(const QString& palavra)
{
    static const QHash<QString, QString> antigas{{QStringLiteral("report"), QStringLiteral("relatorio")},
                                                 {QStringLiteral("export"), QStringLiteral("exporta")},
                                                 {QStringLiteral("merge"), QStringLiteral("mescla")},
                                                 {QStringLiteral("check"), QStringLiteral("confere")}};
    // A word not in the table, current or unknown, goes back unchanged; it isn't checked here.
    const auto antiga = antigas.constFind(palavra);
    if (antiga == antigas.constEnd())
        return palavra;
    std::fprintf(stderr, "estornos: '%s' agora se escreve '%s'\n", qPrintable(palavra), qPrintable(*antiga));
    return *antiga;
}

estorno::Variante varianteDaLinhaDeComando(const QString& tipo, const QString& opcao)
{
    bool tipoConhecido = false;
    for (const estorno::Variante v : estorno::todasVariantes()) {
        const estorno::DescricaoVariante& d = estorno::descricao(v);
        // Remembers whether some variant has this type, so that a wrong --opcao isn't blamed on
        // --tipo.
        tipoConhecido = tipoConhecido || tipo == QLatin1String(d.tipo);
        if (tipo == QLatin1String(d.tipo) && opcao == QLatin1String(d.opcao))
            return v;
    }
    if (!tipoConhecido)
        throw UsageError(QStringLiteral("--tipo é consumo ou credito, não '%1'").arg(terminalText(tipo)));
    throw UsageError(QStringLiteral("--opcao é sintetico ou analitico, não '%1'").arg(terminalText(opcao)));
}

void avisosDaFonteNoTerminal()
{
    // On standard error, out of the way of a CSV or the lines piped from standard output; on a
    // line of its own when a progress line stands there.
    estorno::FonteRelatorio::definirOuvinte([](const QString& aviso) {
        // On a terminal, returns to the line's start and erases it first. That sequence is added
        // outside terminalText(), which would write its ESC as a visible escape.
        std::fprintf(stderr, "%s%s\n", isatty(STDERR_FILENO) ? "\r\x1b[K" : "", qPrintable(terminalText(aviso)));
        std::fflush(stderr);
    });
}
