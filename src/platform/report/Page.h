#pragma once
#include "DisplayItem.h"

#include <QByteArray>
#include <vector>

namespace report {

// The display list of one page, and its compact binary form kept by the document.
struct Page {
    int number = 0; // 1-based
    std::vector<DisplayItem> items;

    void encode(QByteArray& out) const;
    static Page decode(const QByteArray& data);
};

} // namespace report
