#pragma once
#include "db/Backend.h"

#include <QString>

// The floors of the report statements, hand-written passes over the items of the same company
// scope and year (binds :CODIGO_EMPRESA, :INICIO, :FIM):
// - sums: one pass that only sums the items' values per month of issue (the synthetic statements'
//   floor);
// - listing: the items joined to their documents, ordered by month, date, document and item, with
//   the columns a listing prints (the listings' floor: a listing must also sort and deliver every row).
class Floor {
public:
    static QString sums(db::Backend backend);
    static QString listing(db::Backend backend);

private:
    static QString scope(db::Backend backend); // FROM and WHERE of the items of the scope and year
    static QString month(db::Backend backend);
};
