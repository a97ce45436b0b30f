#pragma once
#include "db/Backend.h"

#include <QString>
#include <QStringList>

// The ERP's error and inconsistency routines as each server names them.

// pkg_erro.mensagem_erro(:1): the ERP's wording of a technical message, column mensagem.
QString sqlMensagemErro(db::Backend b);
// pkg_inconsistencia_contabil.grava_inconsistencia: the session's pending inconsistencies into the list.
QString sqlGravaInconsistencia(db::Backend b);
// pkg_inconsistencia_contabil.zera_inconsistencia, then the list's rows deleted, as one unit: one
// statement where the server runs a block, else several that the caller runs under a savepoint.
QStringList sqlZeraInconsistencia(db::Backend b);
