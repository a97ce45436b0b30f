#include "SqlScript.h"

#include <QFile>
#include <QRegularExpression>

#include <stdexcept>

namespace kavroserver {

namespace {

struct Marker {
    const char* name;
    const char* sqlite;
    const char* postgres;
};

// Amounts are binary floating point on SQLite (the report rounds them as decimals) and exact
// decimals on the server. SQLite keeps dates as ISO text: their declared type names a date, so
// that a client tells them from other texts, and holds "TEXT", which keeps the text affinity.
constexpr Marker markers[] = {
    {"@AMOUNT@", "REAL", "NUMERIC(15,2)"},       {"@RATE@", "REAL", "NUMERIC(7,4)"}, {"@NUMBER@", "NUMERIC", "NUMERIC"},
    {"@DATE@", "DATETIME_TEXT", "TIMESTAMP(0)"}, {"@BLOB@", "BLOB", "BYTEA"},        {"@CLOB@", "TEXT", "TEXT"},
    {"@BIGINT@", "INTEGER", "BIGINT"},
};

QString readResource(const QString& name)
{
    QFile file(QStringLiteral(":/kavroserver/sql/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("script do esquema não encontrado: " + name.toStdString());
    return QString::fromUtf8(file.readAll());
}

} // namespace

QStringList SqlScript::statements(const QString& name, Backend backend) { return split(adapt(readResource(name), backend)); }

QString SqlScript::adapt(const QString& text, Backend backend)
{
    QString out = text;
    for (const Marker& m : markers)
        out.replace(QLatin1String(m.name), QLatin1String(backend == Backend::Sqlite ? m.sqlite : m.postgres));
    static const QRegularExpression leftover(QStringLiteral("@[A-Z]+@"));
    const auto unknown = leftover.match(out);
    if (unknown.hasMatch())
        throw std::runtime_error("marcador desconhecido no script: " + unknown.captured(0).toStdString());
    if (backend == Backend::Sqlite) {
        // SQLite names the referenced table without its schema (it must be in the same file),
        // and puts the schema on the index rather than on the table.
        static const QRegularExpression references(QStringLiteral("REFERENCES\\s+\\w+\\.(\\w+)"));
        out.replace(references, QStringLiteral("REFERENCES \\1"));
        static const QRegularExpression index(QStringLiteral("CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(\\w+)\\s+ON\\s+(\\w+)\\.(\\w+)"));
        out.replace(index, QStringLiteral("CREATE \\1INDEX \\3.\\2 ON \\4"));
    }
    return out;
}

QStringList SqlScript::split(const QString& text)
{
    QStringList result;
    QString current;
    bool content = false;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto flush = [&] {
        if (content)
            result << current.trimmed();
        current.clear();
        content = false;
    };
    while (i < n) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
        if (c == u'-' && next == u'-') {
            const qsizetype end = text.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? n : end;
            current += text.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c == u'/' && next == u'*') {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            current += text.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            // A doubled quote inside stays part of the literal.
            qsizetype j = i + 1;
            while (j < n) {
                if (text.at(j) == c) {
                    if (j + 1 < n && text.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const qsizetype stop = j < n ? j + 1 : n;
            current += text.mid(i, stop - i);
            content = true;
            i = stop;
            continue;
        }
        if (c == u'$') {
            static const QRegularExpression tag(QStringLiteral("\\$[A-Za-z_]*\\$"));
            const auto m = tag.match(text, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                const QString delimiter = m.captured(0);
                const qsizetype end = text.indexOf(delimiter, i + delimiter.size());
                const qsizetype stop = end < 0 ? n : end + delimiter.size();
                current += text.mid(i, stop - i);
                content = true;
                i = stop;
                continue;
            }
        }
        if (c == u';') {
            // A trigger's body holds statements of its own: it ends at its END.
            // Comments before the statement do not count.
            static const QRegularExpression leadingComments(QStringLiteral("^(\\s*--[^\\n]*\\n)*\\s*"));
            const QString sofar = current.trimmed().remove(leadingComments);
            if (sofar.startsWith(QLatin1String("CREATE TRIGGER"), Qt::CaseInsensitive)
                && !sofar.endsWith(QLatin1String("END"), Qt::CaseInsensitive)) {
                current += c;
                ++i;
                continue;
            }
            flush();
            ++i;
            continue;
        }
        if (!c.isSpace())
            content = true;
        current += c;
        ++i;
    }
    flush();
    return result;
}

} // namespace kavroserver
