/*
 * Turns a raw database error into text for the user in two steps. clean() strips what the driver
 * and server wrap around the message, and reword() tries the rules in order on that result.
 * Neither keeps state beyond compiled patterns, so rule order alone decides between overlapping
 * patterns.
 */
#include "ErrorWording.h"

#include <QRegularExpression>
#include <QStringList>

#include <stdexcept>

namespace kavroserver {

namespace {

// `tabs` tells whether tabs count as blanks beside spaces; other white space stays.
QString trimmed(const QString& s, bool tabs)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    auto blank = [tabs](QChar c) { return c == u' ' || (tabs && c == u'\t'); };
    while (b < e && blank(s.at(b)))
        ++b;
    while (e > b && blank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

} // namespace

QString ErrorWording::clean(const QString& text)
{
    if (text.isNull())
        return {};
    static const QRegularExpression driver(QStringLiteral(
        "(QPSQL: |QSQLITE: )?(Unable to (create query|prepare statement|execute statement|execute multiple statements "
        "at a time|fetch row|bind parameters|reset statement|get result|send query|begin transaction|commit "
        "transaction|rollback transaction|connect)|Could not (begin|commit|rollback) transaction|Parameter count "
        "mismatch|No query)"));
    // Matches a five-character code in parentheses, such as (23505) or (SQLSTATE P0001).
    static const QRegularExpression sqlState(QStringLiteral("[(](SQLSTATE )?[0-9A-Z]{5}[)]"));
    static const QRegularExpression trailer(QStringLiteral("^(CONTEXT|QUERY|STATEMENT|HINT|WHERE|LINE [0-9]+):"));
    static const QRegularExpression severity(QStringLiteral("^(ERROR|ERRO|FATAL|PANIC|WARNING|AVISO):[ \\t]*"));
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));

    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    t.remove(driver);
    t.remove(sqlState);
    QStringList parts;
    for (QString line : t.split(u'\n')) {
        line = trimmed(line, true);
        // The first trailer line ends the message, whatever follows it. "ERROR:  value  too long"
        // followed by "CONTEXT: x" gives "value too long".
        if (trailer.match(line).hasMatch())
            break;
        line.remove(severity);
        line.replace(blanks, QStringLiteral(" "));
        line = trimmed(line, false);
        if (!line.isEmpty())
            parts << line;
    }
    if (parts.isEmpty())
        return {};
    return parts.join(u'\n');
}

QString ErrorWording::reword(const QString& cleaned, const QList<Rule>& rules)
{
    for (const Rule& rule : rules) {
        const QRegularExpression re(rule.pattern,
                                    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        // Checked only when the rule's turn comes, so a bad pattern after the matching rule goes
        // unnoticed.
        if (!re.isValid())
            throw std::invalid_argument("padrão inválido em kavro.mensagem_erro_regra: " + rule.pattern.toStdString());
        const auto m = re.match(cleaned);
        if (!m.hasMatch())
            continue;
        // Like the server's regexp_match: a pattern without groups offers its whole match.
        QStringList groups;
        if (re.captureCount() == 0)
            groups << m.captured(0);
        for (int i = 1; i <= re.captureCount(); ++i)
            groups << m.captured(i);
        QString message = rule.message;
        // A placeholder beyond the pattern's groups becomes empty: with one group "abc", "Chave
        // \1\2" gives "Chave abc".
        for (int i = 1; i <= 9; ++i)
            message.replace(QLatin1Char('\\') + QString::number(i), i <= groups.size() ? groups.at(i - 1) : QString());
        return message;
    }
    return cleaned;
}

} // namespace kavroserver
