#include "InconsistenciaContabil.h"

#include "ErrorRoutines.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/Query.h"
#include "db/Session.h"
#include "frame/SessionFunctions.h"

#include <QStringList>

namespace {

void executa(const QString& sql)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(sql);
    q.execSql();
}

} // namespace

void InconsistenciaContabil::grava() { executa(sqlGravaInconsistencia(DialetoDe().backend())); }

void InconsistenciaContabil::zera()
{
    const QStringList comandos = sqlZeraInconsistencia(DialetoDe().backend());
    if (comandos.size() == 1) {
        executa(comandos.first()); // the server runs the block as one statement
        return;
    }
    // Several statements: a savepoint makes them one unit whether or not the connection is
    // already inside a transaction of its own.
    db::Connection& conexao = db::Session::defaultSession().database(QStringLiteral("Data_Base")).connection();
    const QString ponto = QStringLiteral("kavro_zera_inconsistencia");
    conexao.exec(QStringLiteral("SAVEPOINT ") + ponto);
    try {
        for (const QString& comando : comandos)
            executa(comando);
    } catch (...) {
        try {
            conexao.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + ponto);
            conexao.exec(QStringLiteral("RELEASE SAVEPOINT ") + ponto);
        } catch (...) {
            // The statement's own failure is the one to report.
        }
        throw;
    }
    conexao.exec(QStringLiteral("RELEASE SAVEPOINT ") + ponto);
}
