#include "CliCommon.h"

CliOptions::CliOptions(const QStringList& args, const QStringList& known)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (!a.startsWith(QStringLiteral("--"))) {
            m_positional << a;
            continue;
        }
        const QString name = a.mid(2);
        if (!known.contains(name))
            throw UsageError(QStringLiteral("opção desconhecida: %1").arg(a));
        if (i + 1 >= args.size())
            throw UsageError(QStringLiteral("a opção %1 precisa de um valor").arg(a));
        m_values.insert(name, args.at(++i));
    }
}

int CliOptions::intValue(const QString& name, int fallback) const
{
    if (!has(name))
        return fallback;
    bool ok = false;
    const int v = value(name).toInt(&ok);
    if (!ok)
        throw UsageError(QStringLiteral("--%1 precisa de um número inteiro, não '%2'").arg(name, value(name)));
    return v;
}

db::ConnectionSpec CliOptions::connection() const
{
    if (has(QStringLiteral("db")) == has(QStringLiteral("pg")))
        throw UsageError(QStringLiteral("informe --db PASTA (SQLite) ou --pg CONNINFO (PostgreSQL)"));
    return has(QStringLiteral("db")) ? db::ConnectionSpec::sqlite(value(QStringLiteral("db")))
                                     : db::ConnectionSpec::postgres(value(QStringLiteral("pg")));
}
