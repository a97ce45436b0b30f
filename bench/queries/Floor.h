#pragma once
#include "db/Backend.h"

#include <QString>

// The floor of the report statements: one hand-written pass over the item table that only sums
// its values per month of issue for the same company scope and year.
class Floor {
public:
    static QString sql(db::Backend backend);
};
