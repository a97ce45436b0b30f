#pragma once

#include "SqliteValue.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace kavroserver {

// What one SQLite connection remembers between calls, as an ERP session does on the server:
// role flag, date format, current company, the online accounting's pending inconsistencies.
struct SqliteSessionState {
    QString user;
    QString key; // the connection's own key, for its session rows
    bool roleEnabled = false;
    int roleFailures = 0; // wrong role passwords so far, each refused more slowly
    bool nlsSet = false;
    std::optional<double> company; // none until set
    // Company, date, key, kind, document, description, as passed.
    QList<std::array<SqliteValue, 6>> pendingInconsistencies;
};

} // namespace kavroserver
