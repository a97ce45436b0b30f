#pragma once

#include <QString>
#include <QStringList>

#include <kavroserver/Backend.h>

namespace kavroserver {

// An SQL file of the schema, read from the library's resources and turned into the statements
// one engine runs: type markers replaced, and the server's spelling of foreign keys and index
// names moved to SQLite's where the engine needs it.
class SqlScript {
public:
    // `name` is a file of schema/sql, e.g. "tables.sql".
    static QStringList statements(const QString& name, Backend backend);

    // Exposed for tests of the splitter: statements of a text, split on semicolons outside
    // strings, quoted names, comments and dollar-quoted bodies; blank statements dropped.
    static QStringList split(const QString& text);

    static QString adapt(const QString& text, Backend backend);
};

} // namespace kavroserver
