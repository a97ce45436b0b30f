#pragma once

namespace db {
class Query;
}
namespace grid {
class DataGrid;
}

// The single-hit rule of the word-search dialogs after a search: true when the result holds
// exactly one row (the caller accepts it); with two or more rows the cursor goes back to the
// first row, the grid follows, and the action ends silently with the dialog left open.
bool exatamenteUmRegistro(db::Query& query, grid::DataGrid& grid);
