#pragma once
#include "Units.h"

#include <QDateTime>
#include <QString>

namespace report {

class Component;
class DBCalc;
class DBText;
class Document;
class RowCopy;

// What laying out a band needs from the run: the row being printed, running sums, the page, and
// whether a suppressed value repeats the one printed last.
class LayoutState {
public:
    virtual ~LayoutState() = default;
    virtual Document& document() = 0;
    virtual const RowCopy& row() const = 0;
    virtual int fieldIndexOf(const Component* component) const = 0;
    virtual bool isRepeated(const DBText* text, const QString& value) const = 0;
    virtual QString calcText(const DBCalc* calc) const = 0;
    virtual int pageNumber() const = 0;
    virtual QDateTime printDateTime() const = 0;
    virtual Coord originX() const = 0;
};

} // namespace report
