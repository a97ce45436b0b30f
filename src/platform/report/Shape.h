#pragma once
#include "Component.h"

#include <QColor>

namespace report {

// A rectangle filled with a colour, with an outline or none.
class Shape : public Component {
public:
    explicit Shape(const QString& name);

    Type type() const override { return Type::Shape; }

    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor& color) { m_fill = color; }

    // Outline colour; an invalid colour draws no outline.
    QColor outlineColor() const { return m_outline; }
    void setOutlineColor(const QColor& color) { m_outline = color; }
    double outlineWeight() const { return m_outlineWeight; }
    void setOutlineWeight(double points) { m_outlineWeight = points; }

    // A colour stored as the layouts store it: 0x00BBGGRR (14145495 is light grey 215,215,215).
    static QColor colorFromValue(quint32 value);

private:
    QColor m_fill = Qt::white;
    QColor m_outline = Qt::black;
    double m_outlineWeight = 0.75;
};

} // namespace report
