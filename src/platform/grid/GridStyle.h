#pragma once
#include <QColor>

namespace grid {

// Colours of a grid style sheet: what each part of a table view is painted with.
struct GridStyle {
    QColor content; // cells, when no even/odd colour applies
    QColor contentText;
    QColor evenRow; // rows 0, 2, 4 ... (counted from the top, from 0)
    QColor oddRow;
    QColor selection; // the current row
    QColor selectionText;
    QColor inactiveSelection; // the current row while the grid has no focus
    QColor inactiveSelectionText;
    QColor header; // column titles
    QColor headerText;
    QColor indicator; // the row indicator at the left
    QColor footer;
    QColor groupRow;
    QColor groupRowText;
    QColor groupByBox;
    QColor groupByBoxText;
    QColor preview;
    QColor previewText;

    // The "Default" sheet of the module's style repository (grid table views).
    static GridStyle repositoryDefault();

    QColor rowBackground(int row) const { return row % 2 == 0 ? evenRow : oddRow; }
};

} // namespace grid
