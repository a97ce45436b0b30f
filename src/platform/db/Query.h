#pragma once
#include "Backend.h"
#include "PgLocalSettings.h"
#include "TextMemo.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace db {
struct ScannedStatement;
}

namespace db {

class Connection;
class Database;
class RowSource;
class Session;
class Query;

// Value of a named bind. A bind that was never given a value is refused when the statement runs.
struct BindValue {
    QVariant value; // null QVariant for NULL
    bool bound = false;
};
using BindValues = QMap<QString, BindValue>; // keyed by upper-cased name

// One field of the current row of a query.
class Field {
public:
    Field(const Query* query, int index) : m_query(query), m_index(index) {}
    QString name() const;
    int index() const { return m_index; }
    bool isNull() const;
    // Null, a number (double or qlonglong), text, a date and time, or bytes.
    QVariant value() const;
    QString asString() const; // dates in the short format; numbers in decimal text
    double asFloat() const;   // null reads as 0
    qint64 asInteger() const; // null reads as 0; a fraction rounds half away from zero
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    bool isNumber() const;
    // A number's exact decimal text with a dot ("1234.5"): the server's own digits where it sent
    // decimal text, else the shortest text that reads back as the same double. Empty for null.
    QString decimalText() const;

private:
    const Query* m_query;
    int m_index;
};

// A statement on a named database of a session, with named binds and a cursor over its rows.
// Rows are read as navigation needs them; edits stay in the query's cache and are never written.
class Query {
public:
    explicit Query(const QString& databaseName = QStringLiteral("Data_Base"));
    Query(const QString& databaseName, Session& session);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& name);
    Database& database() const; // throws when no database of that name is published

    // The statement as a list of lines; changing it closes the query. Bind values of names that
    // stay in the statement are kept.
    const QStringList& sql() const { return m_sql; }
    void setSql(const QStringList& lines);
    void setSql(const QString& oneEntry) { setSql(QStringList{oneEntry}); }
    void addLine(const QString& line);
    // The lines joined, each ended by CR LF.
    QString sqlText() const;

    // Binds, by name, matched without regard to case. Naming a bind the statement lacks throws.
    QStringList paramNames() const { return m_paramNames; }
    bool hasParam(const QString& name) const;
    void setFloat(const QString& name, double v);
    void setInteger(const QString& name, qint64 v);
    void setString(const QString& name, const QString& v);
    void setDateTime(const QString& name, const QDateTime& v);
    void setNull(const QString& name);
    void setValue(const QString& name, const QVariant& v); // null QVariant binds NULL
    QVariant paramValue(const QString& name) const;
    BindValues binds() const { return m_binds; }
    // Restores values saved with binds(), for the names the statement has.
    void setBinds(const BindValues& values);

    void open();
    void close();
    void execSql(); // a statement without rows
    bool isOpen() const { return m_open; }
    bool isEmpty() const; // open and without rows

    // Fields the statement gives as exact decimals. The server sends them as decimal text anyway;
    // the embedded engine, which has no decimal type, hands over those its doubles cannot hold as
    // text, and such a text is then read as that number.
    void setDecimalFields(const QStringList& names) { m_decimalFields = names; }
    // Fields the statement gives as dates. The embedded engine keeps dates as text and knows a
    // column's type only when it reads a table's column as it stands (not through a union or an
    // aggregate): a text in such a field is read as the date it spells.
    void setDateFields(const QStringList& names) { m_dateFields = names; }

    // Keeps only the current row (forward reading of large results).
    void setUnidirectional(bool on) { m_unidirectional = on; }
    bool unidirectional() const { return m_unidirectional; }
    void setAfterOpen(std::function<void(Query&)> hook) { m_afterOpen = std::move(hook); }
    // Server settings (name, value) for this statement alone while it is opened, on PostgreSQL;
    // the embedded engine has none.
    void setServerSettings(const ServerSettings& settings) { m_serverSettings = settings; }

    // Navigation
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recNo() const { return m_pos; } // 0-based position of the current row, -1 when none
    int recordCount();
    using Bookmark = int;
    Bookmark bookmark() const { return m_pos; }
    void gotoBookmark(Bookmark b);

    // Fields of the current row
    int fieldCount() const { return static_cast<int>(m_fieldNames.size()); }
    QStringList fieldNames() const { return m_fieldNames; }
    int fieldIndex(const QString& name) const; // -1 when absent
    // The column's name as the server gave it, the name a statement quotes to reach the column:
    // fieldNames() shows unquoted names in capitals, as the ERP's server does.
    QString fieldServerName(int index) const { return m_serverNames.value(index); }
    Field field(int index) const;
    Field fieldByName(const QString& name) const; // throws when absent
    QVariant value(const QString& name) const { return fieldByName(name).value(); }

    // Cached edits of the current row
    void edit();
    void setFieldValue(const QString& name, const QVariant& v);
    void post();
    void cancel();
    bool editing() const { return m_editing; }

    Backend backend() const { return m_backend; }

private:
    friend class Database;
    friend class Field;
    void databaseGone();
    void setBind(const QString& name, const QVariant& v);
    static bool returnsRows(const ScannedStatement& scanned);
    QVector<QVariant> bindValues(const ScannedStatement& scanned) const; // throws on a bind without value
    void refreshParamNames();
    bool fetchOne();                      // reads one more row from the cursor into the cache; false at the end
    void readRow(QVector<QVariant>& row); // the cursor's current row
    void fetchAll();
    void requireOpen(const char* what) const;
    const QVariant& rawValue(int index) const; // a null value when there is none
    QVariant normalised(int index) const;

    QString m_databaseName;
    Session& m_session;
    Database* m_database = nullptr;
    QStringList m_sql;
    QStringList m_paramNames;
    BindValues m_binds;
    std::function<void(Query&)> m_afterOpen;
    ServerSettings m_serverSettings;
    bool m_unidirectional = false;

    bool m_open = false;
    Backend m_backend = Backend::Sqlite;
    std::unique_ptr<RowSource> m_source; // the rows, read through the server's own library
    QVector<QVariant> m_nextRow;         // the row the source read last
    const Connection* m_sourceConnection = nullptr;
    bool m_allFetched = false;
    QStringList m_fieldNames;
    QStringList m_serverNames;
    QVector<bool> m_numericColumn; // the server declared the column numeric (decimal text)
    QVector<bool> m_dateColumn;    // the embedded engine's column is declared a date (held as text)
    QStringList m_decimalFields;
    QStringList m_dateFields;
    mutable TextMemo m_dateMemo; // per column: the last text read and its date (null when none)
    QList<QVector<QVariant>> m_rows;
    int m_firstCached = 0; // position of m_rows[0] (unidirectional reading drops older rows)
    int m_pos = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_editing = false;
    QVector<QVariant> m_editBuffer;
};

} // namespace db
