#pragma once
#include <QColor>
#include <QString>

namespace grid {

class QueryModel;

// A data cell about to be painted, for a grid's colouring hook.
struct CellDrawInfo {
    int row = -1;
    int column = -1;
    bool selected = false; // the row is the grid's current (selected) row
    bool focused = false;  // the grid has the focus
    const QueryModel* model = nullptr;
};

// The colours a cell is painted with; the hook may change both.
struct CellColors {
    QColor background;
    QColor text;
};

} // namespace grid
