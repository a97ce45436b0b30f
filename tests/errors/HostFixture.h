#pragma once
#include "TestDatabases.h"

#include "db/Connection.h"
#include "db/Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <map>
#include <memory>

// A host connection per backend on a fresh database, published as Data_Base the way DBSync
// adopts the host's handle, and the server calls the tests make through that same session.
class HostFixture {
public:
    db::Connection& host(db::Backend b)
    {
        if (!m_hosts.count(b)) {
            if (!m_specs.count(b))
                m_specs[b] = testdb::freshDatabase(b);
            m_hosts[b] = db::Connection::open(m_specs[b]);
        }
        return *m_hosts[b];
    }
    // Data_Base over the running row's host connection.
    db::Backend adopt()
    {
        const db::Backend b = testdb::currentBackend();
        m_base = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        m_base->attachHandle(&host(b));
        m_adopted = b;
        return b;
    }
    // Leaves nothing behind for the next test: the list table is emptied, Data_Base goes and the
    // next test gets a new session (nothing pending, no session settings).
    void finish()
    {
        if (m_base && m_hosts.count(m_adopted))
            limpaLista(m_adopted);
        m_base.reset();
        m_hosts.clear();
    }

    // Runs a statement through the host's connection; values bound in order.
    bool exec(db::Backend b, const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(host(b).qt());
        // Statements without values run as they stand: the server prepares no DDL or DO block.
        if (!values.isEmpty() && !q.prepare(sql)) {
            QTest::qFail(qPrintable(q.lastError().text() + " :: " + sql), __FILE__, __LINE__);
            return false;
        }
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!(values.isEmpty() ? q.exec(sql) : q.exec())) {
            QTest::qFail(qPrintable(q.lastError().text() + " :: " + sql), __FILE__, __LINE__);
            return false;
        }
        while (q.isSelect() && q.next()) {}
        return true;
    }
    QVariant scalar(db::Backend b, const QString& sql)
    {
        QSqlQuery q(host(b).qt());
        if (!q.exec(sql) || !q.next())
            return QVariant(QStringLiteral("<failed: %1>").arg(q.lastError().text()));
        return q.value(0);
    }

    int linhasDaLista(db::Backend b)
    {
        return scalar(b, QStringLiteral("SELECT COUNT(*) FROM kavro_fis.inconsistencia_contabilizacao")).toInt();
    }
    // Empties the list table and the session's pending inconsistencies.
    bool limpaLista(db::Backend b)
    {
        return exec(b, b == db::Backend::Sqlite
                           ? QStringLiteral("SELECT kavro_fis_zera_inconsistencia()")
                           : QStringLiteral("SELECT kavro_fis.pkg_inconsistencia_contabil_zera_inconsistencia()"))
               && exec(b, QStringLiteral("DELETE FROM kavro_fis.inconsistencia_contabilizacao"));
    }
    // An inconsistency pending in the session, as an online accounting run leaves it.
    bool registra(db::Backend b, int empresa, const QString& data, qint64 chave, const QString& especie, const QString& documento,
                  const QString& descricao)
    {
        const QString sql = b == db::Backend::Sqlite
                                ? QStringLiteral("SELECT kavro_fis_registra_inconsistencia(?, ?, ?, ?, ?, ?)")
                                : QStringLiteral(
                                    "SELECT kavro_fis.registra_inconsistencia(CAST(? AS numeric), CAST(? AS timestamptz), "
                                    "CAST(? AS numeric), CAST(? AS text), CAST(? AS text), CAST(? AS text))");
        return exec(b, sql, {empresa, data, chave, especie, documento, descricao});
    }
    // A row written straight into the list table.
    bool grava(db::Backend b, int empresa, const QString& data, qint64 chave, const QString& especie, const QString& documento,
               const QString& descricao)
    {
        const QString sql = b == db::Backend::Sqlite
                                ? QStringLiteral(
                                    "INSERT INTO kavro_fis.inconsistencia_contabilizacao "
                                    "(codigo_empresa, data, chave, especie, documento, descricao_erro) VALUES (?, ?, ?, ?, ?, ?)")
                                : QStringLiteral("INSERT INTO kavro_fis.inconsistencia_contabilizacao "
                                                 "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
                                                 "VALUES (?, CAST(? AS timestamp), ?, ?, ?, ?)");
        return exec(b, sql, {empresa, data, chave, especie, documento, descricao});
    }
    // The statement an online accounting run is: it fails tagged CTB_ONLINE while inconsistencies
    // are pending in the session.
    static QString contabilizaOnline(db::Backend b)
    {
        return b == db::Backend::Sqlite ? QStringLiteral("SELECT kavro_fis_contabiliza_online(1)")
                                        : QStringLiteral("SELECT kavro_fis.contabiliza_online(1)");
    }
    bool setEmpresa(db::Backend b, int codigo)
    {
        return exec(b, b == db::Backend::Sqlite ? QStringLiteral("SELECT kavro_set_empresa(%1)").arg(codigo)
                                                : QStringLiteral("SELECT kavro.pkg_kavro_set_empresa(%1)").arg(codigo));
    }
    // Sets the server clock `seconds` away from the real time.
    bool setDeslocamentoRelogio(db::Backend b, qint64 seconds)
    {
        return exec(b, QStringLiteral("UPDATE kavro.relogio_servidor SET deslocamento_segundos = %1").arg(seconds));
    }

private:
    std::map<db::Backend, db::ConnectionSpec> m_specs;
    std::map<db::Backend, std::unique_ptr<db::Connection>> m_hosts;
    std::unique_ptr<db::Database> m_base;
    db::Backend m_adopted = db::Backend::Sqlite;
};
