#include "ProcessSecrets.h"

#include "db/DbError.h"
#include "db/PgConninfo.h"

#include <cstdio>
#include <sys/prctl.h>
#include <sys/resource.h>

void forbidCoreDumps()
{
    // Both: a core limit of zero is not heeded by every dump handler a system may pipe dumps to,
    // and a process that is not dumpable is dumped by none (nor traced by the user's processes).
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

void warnAboutPasswordInConninfo(const char* program, const QString& option, const QString& conninfo)
{
    bool hasPassword = false;
    try {
        hasPassword = db::PgConninfo::parse(conninfo).has(QStringLiteral("password"));
    } catch (const db::DbError&) {
        return; // the connection says what is wrong with it
    }
    if (!hasPassword)
        return;
    std::fprintf(stderr,
                 "%s: aviso: a senha escrita em %s fica visível aos outros usuários desta máquina (na lista de "
                 "processos) e no histórico do shell; prefira o arquivo de senhas do PostgreSQL (PGPASSFILE, "
                 "~/.pgpass), um arquivo de serviço (PGSERVICEFILE e service=NOME) ou server/password nas "
                 "configurações (ESTORNOS_SERVER_PASSWORD)\n",
                 program, qPrintable(option));
}
