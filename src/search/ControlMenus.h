#pragma once
#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;

namespace search {

// Context menus bound to the controls of one window. A right click on a control shows its menu;
// a menu's shortcuts act while the focus is in its control or in a control inside it, and they
// are resolved before the focused control sees the key. When the menus of nested controls bind
// the same key, the innermost control's menu takes it (Qt alone would call that ambiguous).
class ControlMenus : public QObject {
    Q_OBJECT
public:
    explicit ControlMenus(QWidget* window);
    ~ControlMenus() override;

    // Makes `menu` the context menu of `owner`; its actions are added to `owner` with a shortcut
    // context of the owner and its children.
    void attach(QWidget* owner, QMenu* menu);

    // The action that `key` runs with the focus on `focus`; null when none.
    QAction* actionFor(QWidget* focus, QKeyCombination key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding {
        QPointer<QWidget> owner;
        QPointer<QMenu> menu;
    };
    QPointer<QWidget> m_window;
    QList<Binding> m_bindings;
};

} // namespace search
