#pragma once

namespace grid {
class DataGrid;
}

// Sorts a grid over a query by one of its columns, rewriting the query's statement: the statement
// keeps its filter and loses its ordering, and gets " order by "<field>" ASC /* ORDER ASC */"; a
// second click on the same column sorts descending, a third ascending again. Binds are kept. When
// the new statement does not open, "Erro no filtro!" is shown, the previous statement is restored
// and reopened, and the action ends silently.
void OrdenarGridPorColuna(grid::DataGrid& grid, int column);
