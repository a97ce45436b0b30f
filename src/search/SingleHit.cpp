/*
 * Steps through the result to tell one row from many and stops at the second, so a long result is
 * not read to its end.
 */
#include "SingleHit.h"

#include "db/Query.h"
#include "grid/DataGrid.h"
#include "ui/SilentAbort.h"

bool exatamenteUmRegistro(db::Query& query, grid::DataGrid& grid)
{
    if (query.isEmpty())
        return false;
    query.first();
    int steps = 0;
    while (!query.eof()) {
        if (++steps == 2) {
            query.first();
            grid.followQuery();
            ui::abortSilently();
        }
        query.next();
    }
    return steps == 1;
}
