/*
 * Chooses the connection a report run reads from: a standby server when one is configured and
 * usable, otherwise the host's own database. The whole decision falls in the constructor, so
 * base() gives one answer for the object's life. Notices about lag or a fallback pass through
 * avisar, which keeps the text and hands it to a listener shared by the whole process, so the
 * listener has to be set before a run is built.
 */
#include "FonteRelatorio.h"

#include "db/Connection.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/PgConninfo.h"
#include "db/Session.h"
#include "db/Settings.h"
#include "db/StandbyDatabase.h"

#include <algorithm>
#include <cmath>

namespace estorno {

namespace {

// A function's static, built at first use, so setting it does not depend on the order in which
// other files' statics start.
FonteRelatorio::Ouvinte& ouvinte()
{
    static FonteRelatorio::Ouvinte o;
    return o;
}

// A whole number of seconds from a setting; `padrao` when it is missing or no such number.
int segundos(const QString& chave, int padrao)
{
    bool ok = false;
    const int v = db::setting(chave).trimmed().toInt(&ok);
    // Zero is accepted; a blank, negative or non-numeric text gives `padrao`.
    return ok && v >= 0 ? v : padrao;
}

} // namespace

QString textoAtraso(double s)
{
    // Rounding comes before the unit is chosen, so 59.6 reads "1 min 00 s" and not "60 s"; a
    // negative lag counts as zero.
    const qint64 total = std::llround(std::max(0.0, s));
    if (total < 60)
        return QStringLiteral("%1 s").arg(total);
    if (total < 3600)
        return QStringLiteral("%1 min %2 s").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 h %2 min").arg(total / 3600).arg(total % 3600 / 60, 2, 10, QLatin1Char('0'));
}

void FonteRelatorio::definirOuvinte(Ouvinte o) { ouvinte() = std::move(o); }

FonteRelatorio::FonteRelatorio(const QString& base, Finalidade finalidade) : m_principal(base)
{
    const QString conninfo = db::setting(QStringLiteral("server/report_replica")).trimmed();
    if (conninfo.isEmpty() || finalidade == Finalidade::Fechamento)
        return;
    db::Connection& principal = db::Session::defaultSession().database(base).connection();
    // The embedded engine has no standby: the setting is the server's.
    if (principal.backend() != db::Backend::Postgres)
        return;
    try {
        auto espera = std::make_unique<db::StandbyDatabase>(principal, conninfo,
                                                            db::setting(QStringLiteral("server/report_replica_password")),
                                                            segundos(QStringLiteral("server/report_replica_connect_timeout"), 3));
        // Taken while `espera` still owns the standby: the move below empties it.
        const QString lugar = espera->describe();
        const std::optional<double> atraso = espera->replayLagSeconds();
        const int limite = segundos(QStringLiteral("server/report_replica_max_lag"), 60);
        m_espera = std::move(espera);
        if (!atraso)
            avisar(QStringLiteral("Atenção: relatório lido do servidor em espera %1, que não informa o seu atraso de "
                                  "replicação: lançamentos recentes do servidor principal podem não constar.")
                       .arg(lugar));
        else if (*atraso > limite)
            avisar(QStringLiteral("Atenção: relatório lido do servidor em espera %1 com atraso de replicação de %2 "
                                  "(limite %3): lançamentos dos últimos %2 no servidor principal podem não constar.")
                       .arg(lugar, textoAtraso(*atraso), textoAtraso(limite)));
    } catch (const db::DbError& e) {
        // Without a standby base() names the principal again, so the run goes on there.
        m_espera.reset();
        // The reason names the standby's address.
        avisar(QStringLiteral("Servidor em espera dos relatórios indisponível; relatório lido do servidor principal. Motivo: %1")
                   .arg(db::maskedConninfo(e.message())));
    }
}

FonteRelatorio::~FonteRelatorio() = default;

QString FonteRelatorio::base() const { return m_espera ? m_espera->databaseName() : m_principal; }

void FonteRelatorio::avisar(const QString& texto)
{
    m_aviso = texto;
    if (ouvinte())
        ouvinte()(texto);
}

} // namespace estorno
