/*
 * Prepares text for the pipe-delimited lines of the EFD and reads its dates back. Free text goes
 * through limparTexto before linhaEfd joins the fields, since the joining escapes nothing and a
 * stray "|" would shift the fields after it; codificarLinhas then makes the bytes, which relies on
 * the text already fitting ISO-8859-1.
 */
#include "TextoEfd.h"

namespace filing {

namespace {

// Typographic characters that ISO-8859-1 lacks, in the nearest plain spelling.
QString latino(QChar c)
{
    switch (c.unicode()) {
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2212: return QStringLiteral("-");
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x2032: return QStringLiteral("'");
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x2033: return QStringLiteral("\"");
    case 0x2026: return QStringLiteral("...");
    case 0x2022:
    case 0x00B7: return QStringLiteral("-");
    case 0x20AC: return QStringLiteral("EUR");
    default: break;
    }
    // Accented letters outside the set: the base letter of their decomposition.
    QString base;
    // "ř" splits into "r" and a combining caron, which is dropped; a character without any Latin-1
    // part yields an empty string and disappears.
    for (QChar d : QString(c).normalized(QString::NormalizationForm_KD))
        if (d.unicode() < 0x100 && d.category() != QChar::Mark_NonSpacing)
            base += d;
    return base;
}

} // namespace

QString limparTexto(const QString& texto, int maximo)
{
    QString out;
    out.reserve(texto.size());
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        if (c == QLatin1Char('|') || u < 0x20 || (u >= 0x7F && u < 0xA0) || c.isSpace())
            out += QLatin1Char(' ');
        else if (u < 0x100)
            out += c;
        else if (!c.isSurrogate())
            out += latino(c);
    }
    out = out.simplified();
    // The cut comes last, after replacements such as "..." have lengthened the text, and the trim
    // removes a space left at the cut.
    if (out.size() > maximo)
        out = out.left(maximo).trimmed();
    return out;
}

QString linhaEfd(const QStringList& campos) { return QLatin1Char('|') + campos.join(QLatin1Char('|')) + QLatin1Char('|'); }

QByteArray codificarLinhas(const QStringList& linhas)
{
    QByteArray out;
    for (const QString& l : linhas) {
        out += l.toLatin1();
        out += "\r\n";
    }
    return out;
}

QString dataEfd(const QDate& data) { return data.toString(QStringLiteral("ddMMyyyy")); }

QDate lerDataEfd(const QString& campo)
{
    // Anything but eight characters, an empty field included, gives an invalid date.
    if (campo.size() != 8)
        return {};
    return QDate::fromString(campo, QStringLiteral("ddMMyyyy"));
}

QString soDigitos(const QString& texto)
{
    QString out;
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

} // namespace filing
