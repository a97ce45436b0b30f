#pragma once
#include "db/Backend.h"

#include <QString>
#include <QStringList>

class HostFixture;

// Faults and traces the error window's tests need on the host's session, on either backend.
class ServerFaults {
public:
    explicit ServerFaults(HostFixture& fx) : m_fx(fx) {}
    ~ServerFaults();

    enum class Direito { Leitura, Inclusao };
    // From now on the session lacks one right on `table` (schema-qualified) and keeps the others,
    // as a user from whom that right was withdrawn.
    bool nega(db::Backend b, const QString& table, Direito direito);
    // Gives the session back its rights.
    bool restaura(db::Backend b);

    // Counts, from now on, the deletions of the whole inconsistency table that the session
    // completes (a deletion whose unit was rolled back does not count).
    bool observaExclusoes(db::Backend b);
    int exclusoes(db::Backend b);

private:
    HostFixture& m_fx;
    QString m_tabelaNegada;
    Direito m_direitoNegado = Direito::Leitura;
    db::Backend m_backend = db::Backend::Sqlite;
    bool m_negado = false;
    bool m_tracing = false;
};
