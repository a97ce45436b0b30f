/*
 * Builds a flat, text-only button owned by its parent; with Qt::NoFocus, a click leaves the
 * keyboard focus alone.
 */
#include "ToolBarButton.h"

#include <QToolButton>

namespace search {

QToolButton* toolBarButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace search
