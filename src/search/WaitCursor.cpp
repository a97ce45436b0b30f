/*
 * Pairs one push on Qt's override cursor stack with exactly one pop, however often release() runs.
 */
#include "WaitCursor.h"

#include <QApplication>
#include <QCursor>

namespace search {

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

WaitCursor::~WaitCursor() { release(); }

void WaitCursor::release()
{
    if (m_active)
        QApplication::restoreOverrideCursor();
    m_active = false;
}

} // namespace search
