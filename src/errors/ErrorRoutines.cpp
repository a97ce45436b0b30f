/*
 * Chooses the SQL text of the error and inconsistency routines by backend; nothing is executed
 * here. A value outside the two backends gives an empty string or list.
 */
#include "ErrorRoutines.h"

// Each routine's two spellings side by side: the embedded engine's function, then the server's.

QString sqlMensagemErro(db::Backend b)
{
    switch (b) {
    case db::Backend::Sqlite: return QStringLiteral("SELECT kavro_mensagem_erro(:1) AS mensagem FROM dual");
    case db::Backend::Postgres:
        // The cast fixes the parameter's type, so finding the function doesn't depend on how the
        // driver sends it.
        return QStringLiteral("SELECT kavro.pkg_erro_mensagem_erro(CAST(:1 AS text)) AS mensagem FROM dual");
    }
    return {};
}

QString sqlGravaInconsistencia(db::Backend b)
{
    switch (b) {
    case db::Backend::Sqlite: return QStringLiteral("SELECT kavro_fis_grava_inconsistencia()");
    case db::Backend::Postgres: return QStringLiteral("SELECT kavro_fis.pkg_inconsistencia_contabil_grava_inconsistencia()");
    }
    return {};
}

QStringList sqlZeraInconsistencia(db::Backend b)
{
    switch (b) {
    case db::Backend::Sqlite:
        // Two statements, to be run in this order.
        return {QStringLiteral("SELECT kavro_fis_zera_inconsistencia()"),
                QStringLiteral("DELETE FROM kavro_fis.inconsistencia_contabilizacao")};
    case db::Backend::Postgres:
        // PERFORM calls the function and drops its result, which PL/pgSQL requires; an error in
        // either step undoes the whole block.
        return {QStringLiteral("DO $$ BEGIN PERFORM kavro_fis.pkg_inconsistencia_contabil_zera_inconsistencia(); "
                               "DELETE FROM kavro_fis.inconsistencia_contabilizacao; END $$")};
    }
    return {};
}
