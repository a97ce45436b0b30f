#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace kavroserver {

// One statement that a registered function runs on its own connection while the calling
// statement is still running. Finalized on destruction; failures throw std::runtime_error
// with SQLite's message.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    sqlite3_stmt* raw() const { return m_stmt; }
    void bind(int index, const QString& text);
    void bind(int index, double value);
    void bind(int index, qint64 value);
    void bindNull(int index);

    // Next row: true while there is one.
    bool step();
    void reset();

    bool isNull(int column) const;
    QString text(int column) const;
    double real(int column) const;
    qint64 integer(int column) const;

private:
    void check(int rc) const;
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace kavroserver
