#include "PgConninfo.h"

#include "DbError.h"

#include <QRegularExpression>
#include <libpq-fe.h>

namespace db {

PgConninfo PgConninfo::parse(const QString& text)
{
    char* error = nullptr;
    const QByteArray utf8 = text.toUtf8();
    PQconninfoOption* parsed = PQconninfoParse(utf8.constData(), &error);
    if (!parsed) {
        const QString why = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("sem memória");
        PQfreemem(error);
        // Both texts go in through one arg() call: replaced one after the other, a %20 in an
        // address would be read as the marker %2.
        throw DbError(QStringLiteral("Conexão PostgreSQL inválida: '%1' (%2)").arg(maskedConninfo(text), maskedConninfo(why)));
    }
    PgConninfo c;
    // libpq returns every option it knows, unset ones with a null value. Skipping empty values too
    // makes an option given as empty the same as a missing one.
    for (const PQconninfoOption* o = parsed; o->keyword; ++o)
        if (o->val && *o->val)
            c.m_options.append({QString::fromUtf8(o->keyword), QString::fromUtf8(o->val)});
    PQconninfoFree(parsed);
    return c;
}

QString PgConninfo::value(const QString& key) const
{
    for (const auto& [k, v] : m_options)
        if (k == key)
            return v;
    return {};
}

void PgConninfo::set(const QString& key, const QString& value)
{
    for (auto& option : m_options)
        if (option.first == key) {
            option.second = value;
            return;
        }
    m_options.append({key, value});
}

void PgConninfo::remove(const QString& key)
{
    m_options.removeIf([&](const QPair<QString, QString>& o) { return o.first == key; });
}

QString PgConninfo::serverKey() const
{
    QString host = value(QStringLiteral("host"));
    if (host.isEmpty())
        host = value(QStringLiteral("hostaddr"));
    if (host.isEmpty())
        host = qEnvironmentVariable("PGHOST", QStringLiteral("/var/run/postgresql"));
    const QString port = value(QStringLiteral("port")).isEmpty() ? qEnvironmentVariable("PGPORT", QStringLiteral("5432"))
                                                                 : value(QStringLiteral("port"));
    QString dbname = value(QStringLiteral("dbname"));
    // The user name stands in for a missing database name, as in libpq. With host=db1 dbname=erp
    // and PGPORT unset, the key is db1:5432/erp.
    if (dbname.isEmpty())
        dbname = qEnvironmentVariable("PGDATABASE", value(QStringLiteral("user")));
    return host + QLatin1Char(':') + port + QLatin1Char('/') + dbname;
}

QString PgConninfo::describe() const { return serverKey(); }

QString PgConninfo::text() const
{
    QStringList parts;
    for (const auto& [key, value] : m_options) {
        QString v = value;
        // Backslashes are doubled before quotes are escaped. In the other order the backslash put
        // before a quote would itself be doubled, and the quote would end the value early.
        v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
        parts << key + QStringLiteral("='") + v + QLatin1Char('\'');
    }
    return parts.join(QLatin1Char(' '));
}

QString maskedConninfo(const QString& text)
{
    // In an address: user:password@ and password=... up to the next option; elsewhere
    // password=value, the value quoted or up to the next blank.
    static const QRegularExpression uriUser(QStringLiteral("(postgres(?:ql)?://[^:@/?#\\s]*:)[^@/?#\\s]*@"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression uriOption(QStringLiteral("(postgres(?:ql)?://[^\\s]*[?&]password=)[^&#\\s]*"),
                                              QRegularExpression::CaseInsensitiveOption);
    // The closing quote is optional so that an unclosed value still matches. The lookahead skips a
    // value already masked in an address: without it, password=****&port=1 would lose its port to
    // the run of non-blanks. That is why the address patterns are applied first.
    static const QRegularExpression keyValue(
        QStringLiteral("(\\bpassword\\s*=\\s*)('(?:[^'\\\\]|\\\\.)*'?|(?!\\*\\*\\*\\*)\\S*)"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    masked.replace(uriUser, QStringLiteral("\\1****@"));
    masked.replace(uriOption, QStringLiteral("\\1****"));
    masked.replace(keyValue, QStringLiteral("\\1****"));
    return masked;
}

} // namespace db
