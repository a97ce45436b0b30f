/*
 * Watches key events through a filter on the whole application and turns those of one window into
 * menu actions. attach() records pairs of owner and menu; eventFilter() hands the receiving widget
 * to actionFor(), which climbs its parents through those pairs. A handled key passes here twice,
 * first as a shortcut override that is only claimed, then as the key press that triggers the
 * action.
 */
#include "ControlMenus.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace search {

namespace {

QKeyCombination normalised(QKeyCombination key)
{
    // The keypad's Enter is the same key to a menu shortcut.
    return QKeyCombination(key.keyboardModifiers() & ~Qt::KeypadModifier, key.key());
}

} // namespace

ControlMenus::ControlMenus(QWidget* window) : QObject(window), m_window(window) { qApp->installEventFilter(this); }

ControlMenus::~ControlMenus()
{
    // qApp is null once the application object is gone, which a late destruction can meet.
    if (qApp)
        qApp->removeEventFilter(this);
}

void ControlMenus::attach(QWidget* owner, QMenu* menu)
{
    m_bindings.append({owner, menu});
    // Only the entries present now are added to the owner, whereas actionFor() reads the menu's
    // list anew for each key.
    for (QAction* a : menu->actions()) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        owner->addAction(a);
    }
    owner->setContextMenuPolicy(Qt::CustomContextMenu);
    QPointer<QMenu> shown(menu);
    connect(owner, &QWidget::customContextMenuRequested, menu, [owner, shown](const QPoint& pos) {
        if (!shown)
            return;
        // A scroll area reports positions in its viewport.
        auto* area = qobject_cast<QAbstractScrollArea*>(owner);
        shown->popup(area ? area->viewport()->mapToGlobal(pos) : owner->mapToGlobal(pos));
    });
}

QAction* ControlMenus::actionFor(QWidget* focus, QKeyCombination key) const
{
    const QKeySequence pressed(normalised(key));
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        for (const Binding& b : m_bindings) {
            if (b.owner != w || !b.menu)
                continue;
            for (QAction* a : b.menu->actions())
                if (!a->isSeparator() && a->isEnabled() && a->shortcuts().contains(pressed))
                    return a;
        }
        // The window's own bindings are tried before the climb stops, so a menu attached to the
        // window serves as the fallback.
        if (w == m_window)
            break;
    }
    return nullptr;
}

bool ControlMenus::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (t != QEvent::ShortcutOverride && t != QEvent::KeyPress)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // Popups and child dialogs are windows of their own, so their keys pass through untouched.
    if (!w || !m_window || w->window() != m_window)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    QAction* a = actionFor(w, key->keyCombination());
    if (!a)
        return false;
    if (t == QEvent::ShortcutOverride) {
        // Keeps the key from Qt's shortcut map and from the control's own override; the key
        // press that follows runs the action.
        event->accept();
        return true;
    }
    a->trigger();
    return true;
}

} // namespace search
