#pragma once
#include "Component.h"

#include <QColor>

namespace report {

// A rule: its top-left corner, its length along the chosen direction and its thickness in points.
class Line : public Component {
public:
    enum class Orientation { Horizontal, Vertical };

    explicit Line(const QString& name, Orientation orientation = Orientation::Horizontal);

    Type type() const override { return Type::Line; }

    Orientation orientation() const { return m_orientation; }
    void setOrientation(Orientation o) { m_orientation = o; }

    // Places the rule: `length` runs along its direction.
    void setLine(Coord left, Coord top, Coord length);

    double weight() const { return m_weight; }
    void setWeight(double points) { m_weight = points; }

    QColor color() const { return m_color; }
    void setColor(const QColor& color) { m_color = color; }

private:
    Orientation m_orientation;
    double m_weight = 0.75;
    QColor m_color = Qt::black;
};

} // namespace report
