#pragma once

#include <QList>
#include <QString>

namespace kavroserver {

// User wording of server errors, the embedded engine's side of pkg_erro.mensagem_erro. The
// server's PL/pgSQL follows the same steps; schema/README.md writes them down.
class ErrorWording {
public:
    struct Rule {
        QString pattern;
        QString message;
    };

    // The error text without the driver's wrapping; a null QString when nothing is left.
    static QString clean(const QString& text);

    // The message of the first rule whose pattern matches `cleaned` (case ignored), with \1..\9
    // replaced by the pattern's groups; `cleaned` itself when no rule matches. Throws
    // std::invalid_argument for a pattern that does not compile.
    static QString reword(const QString& cleaned, const QList<Rule>& rules);
};

} // namespace kavroserver
