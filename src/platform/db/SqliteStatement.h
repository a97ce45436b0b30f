#pragma once
#include "RowSource.h"
#include "TextMemo.h"

#include <memory>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

namespace db {

// A query of the embedded engine read forward straight through its library: the driver's reading
// copies every value twice on its way to the row, which dominates a report of a year of documents.
// Values come as the driver gives them: whole numbers as 64-bit integers, other numbers as
// doubles, texts, bytes, and nulls.
class SqliteStatement final : public RowSource {
public:
    // Prepares and binds one statement with '?' markers; a text holding a second statement is
    // refused. Null when the connection is not the embedded engine's. Throws with the engine's
    // message when the statement does not prepare.
    static std::unique_ptr<SqliteStatement> prepare(const QSqlDatabase& db, const QString& positionalSql,
                                                    const QVector<QVariant>& values);
    // Prepares, binds and runs one statement to its end, its rows unread.
    static void execute(const QSqlDatabase& db, const QString& positionalSql, const QVector<QVariant>& values);
    // A statement that changes data or the session has no columns.
    bool hasColumns() const;
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    QStringList fieldNames() const override;
    QVector<bool> dateColumns() const override;
    bool next(QVector<QVariant>& row) override;
    void abandon() override { m_stmt = nullptr; }

private:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt);
    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
    TextMemo m_texts;
    bool m_done = false;
};

} // namespace db
