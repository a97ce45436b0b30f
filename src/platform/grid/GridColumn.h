#pragma once
#include <QString>
#include <QVariant>

namespace grid {

// One column of a grid: the field it shows (empty: unbound, shows nothing) and how.
struct GridColumn {
    QString name;      // the column's own name, for lookups
    QString fieldName; // matched without regard to case
    QString caption;   // empty: the field name
    bool checkBox = false;
    // What a check-box column stores when checked or unchecked; a cell shows checked when its
    // value reads as the checked text.
    QVariant checkedValue = QStringLiteral("1");
    QVariant uncheckedValue = QStringLiteral("0");
    bool readOnly = true;
    bool visible = true;
    int width = 0;    // 0: the view decides
    int minWidth = 0; // never narrower than this
    Qt::Alignment headerAlignment = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace grid
