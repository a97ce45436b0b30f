/*
 * Supplies the colours a DataGrid starts with, which stay in force until setGridStyle replaces
 * them.
 */
#include "GridStyle.h"

namespace grid {

GridStyle GridStyle::repositoryDefault()
{
    const QColor white(255, 255, 255);
    const QColor black(0, 0, 0);
    const QColor navy(10, 36, 106);
    const QColor face(212, 208, 200);
    GridStyle s;
    s.content = white;
    s.contentText = black;
    s.evenRow = QColor(241, 240, 237);
    s.oddRow = white;
    s.selection = navy;
    s.selectionText = white;
    // Equal to the focused selection, so under these defaults the selected row looks the same when
    // the grid loses the focus.
    s.inactiveSelection = navy;
    s.inactiveSelectionText = white;
    s.header = QColor(222, 222, 188);
    s.headerText = black;
    s.indicator = face;
    s.footer = face;
    s.groupRow = QColor(128, 128, 128);
    s.groupRowText = face;
    s.groupByBox = QColor(58, 110, 165);
    s.groupByBoxText = white;
    s.preview = white;
    s.previewText = navy;
    return s;
}

} // namespace grid
