#include "RoleStep.h"

#include "Connection.h"
#include "Dialect.h"

namespace db {

void serverRoleStep(Connection& connection)
{
    const Dialect& dialect = connection.dialect();
    if (!dialect.rolePassword())
        connection.exec(dialect.setRole());
}

} // namespace db
