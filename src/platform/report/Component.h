#pragma once
#include "Units.h"

#include <QString>

namespace report {

class Band;

// Anything placed on a band. Position and size are in layout units, horizontal from the left
// margin and vertical from the top of the band. Handlers may hide or show a component while the
// report runs; the change holds for every band printed afterwards.
class Component {
public:
    enum class Type { Label, DBText, DBMemo, DBCalc, SystemVariable, Line, Shape, Image };

    explicit Component(const QString& name);
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual Type type() const = 0;

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    Coord left() const { return m_left; }
    Coord top() const { return m_top; }
    Coord width() const { return m_width; }
    Coord height() const { return m_height; }
    void setGeometry(Coord left, Coord top, Coord width, Coord height);
    void setLeft(Coord v) { m_left = v; }
    void setTop(Coord v) { m_top = v; }
    void setWidth(Coord v) { m_width = v; }
    void setHeight(Coord v) { m_height = v; }

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // General-purpose number for the layout's handlers.
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    Band* band() const { return m_band; }

private:
    friend class Band;
    QString m_name;
    Coord m_left = 0;
    Coord m_top = 0;
    Coord m_width = 0;
    Coord m_height = 0;
    bool m_visible = true;
    int m_tag = 0;
    Band* m_band = nullptr;
};

} // namespace report
