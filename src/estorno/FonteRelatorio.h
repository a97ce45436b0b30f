#pragma once
#include <QString>
#include <functional>
#include <memory>

namespace db {
class StandbyDatabase;
}

namespace estorno {

// Where a run reads the report statements: the one place a run gets its connection. On
// PostgreSQL with the setting server/report_replica (a conninfo of a hot standby of the host's
// server), the statements' reads go to that standby, on a connection of the run's own as the
// host's login with the same role step; the host's connection keeps everything that is the
// session's or writes (session rows, current company, logo and user, closings, the
// inconsistency list). The statements themselves read tables only and take the company, year and
// month as binds, so nothing a session of the primary wrote is missing on the standby.
//
// Before the run the standby's replay lag is read: over server/report_replica_max_lag seconds
// (default 60) the run goes on there and says so. A standby that cannot be reached within
// server/report_replica_connect_timeout seconds (default 3), or is no standby, or refuses the
// role step, leaves the run on the host's connection, saying so: never a failed report for it.
// What is said goes to the listener (definirOuvinte) and stays in aviso().
class FonteRelatorio {
public:
    enum class Finalidade {
        Leitura,    // a report or an export that only reads: the standby when configured
        Fechamento, // the reads behind a record written on the primary (a closing): the primary's own
                    // rows, never a standby's that may lag behind what the record is stamped with
    };
    // `base` is the host's database name (the primary connection).
    explicit FonteRelatorio(const QString& base = QStringLiteral("Data_Base"), Finalidade finalidade = Finalidade::Leitura);
    ~FonteRelatorio();
    FonteRelatorio(const FonteRelatorio&) = delete;
    FonteRelatorio& operator=(const FonteRelatorio&) = delete;

    // The database name the report statements go to.
    QString base() const;
    bool naReplica() const { return m_espera != nullptr; }
    // The replay lag over its limit, or the fall back to the primary, in Portuguese; empty when
    // there is nothing to say.
    QString aviso() const { return m_aviso; }

    // Who hears the notices (the command line's standard error, the window's message box).
    using Ouvinte = std::function<void(const QString&)>;
    static void definirOuvinte(Ouvinte ouvinte);

private:
    void avisar(const QString& texto);

    QString m_principal;
    std::unique_ptr<db::StandbyDatabase> m_espera;
    QString m_aviso;
};

// A lag in seconds as the notices write it ("45 s", "3 min 20 s", "2 h 05 min").
QString textoAtraso(double segundos);

} // namespace estorno
