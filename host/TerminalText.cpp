/*
 * Copies a text character by character, replacing control characters with printable escapes.
 */
#include "TerminalText.h"

QString terminalText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (c.category() != QChar::Other_Control) {
            out += c;
            continue;
        }
        switch (u) {
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        // Control characters end at U+009F, so two hex digits suffice: ESC, 27, becomes \x1b. A
        // backslash already in the text stays single.
        default: out += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0')); break;
        }
    }
    return out;
}
