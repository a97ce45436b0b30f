/*
 * Keeps one database and one host connection per backend for a test class. Both are made on first
 * use and then reused, so rows written through the host connection land in the database that
 * endpoint() hands to the code under test.
 */
#pragma once
#include "TestDatabases.h"

#include "db/Connection.h"
#include "db/Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <map>
#include <memory>

// A host connection per backend, on a fresh database, adopted by a database named Data_Base.
class FrameFixture {
public:
    db::ConnectionSpec endpoint(db::Backend b)
    {
        if (!m_specs.count(b))
            m_specs[b] = testdb::freshDatabase(b);
        return m_specs[b];
    }
    db::Connection& host(db::Backend b)
    {
        if (!m_hosts.count(b))
            m_hosts[b] = db::Connection::open(endpoint(b));
        return *m_hosts[b];
    }
    // Runs a statement through the host's connection; values bound in order.
    void exec(db::Backend b, const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(host(b).qt());
        // A failed check returns from this helper only: the test is marked as failed, but the
        // calling function runs on.
        QVERIFY2(q.prepare(sql), qPrintable(q.lastError().text()));
        for (const QVariant& v : values)
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text() + " :: " + sql));
    }
    QVariant scalar(db::Backend b, const QString& sql)
    {
        QSqlQuery q(host(b).qt());
        if (!q.exec(sql) || !q.next())
            return QVariant(QStringLiteral("<failed: %1>").arg(q.lastError().text()));
        return q.value(0);
    }
    // The specs stay, so the next host() call reopens the same database with its data.
    void reset() { m_hosts.clear(); }

private:
    std::map<db::Backend, db::ConnectionSpec> m_specs;
    std::map<db::Backend, std::unique_ptr<db::Connection>> m_hosts;
};
