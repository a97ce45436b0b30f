/*
 * Runs a dialog whose show handler may settle the result before any modal loop starts. exec()
 * shows the window itself, showEvent() then calls FormShow(), and a setModalResult() made there is
 * parked in m_pendingResult for exec() to deliver. Otherwise QDialog's loop runs until done().
 * Menu entries made here run their handlers through ui::guarded().
 */
#include "SearchForm.h"

#include "ControlMenus.h"

#include "ui/Guard.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QShowEvent>

namespace search {

SearchForm::SearchForm(QWidget* parent) : QDialog(parent), m_menus(new ControlMenus(this)) { setModal(true); }

int SearchForm::exec()
{
    m_pendingResult.reset();
    setResult(0);
    // The window is shown before QDialog::exec() gets to set this, so it has to be modal by now.
    setAttribute(Qt::WA_ShowModal, true);
    // Qt's own exec() would enter its loop even when the show handler has already closed the
    // window, so the showing happens here first.
    m_showing = true;
    show();
    m_showing = false;
    if (m_pendingResult) {
        const int r = *m_pendingResult;
        m_pendingResult.reset();
        done(r);
        return r;
    }
    // The window is already visible, so the show() inside sends no second show event and
    // FormShow() does not run twice.
    return QDialog::exec();
}

void SearchForm::setModalResult(int result)
{
    // A done() in the middle of show() would be lost: exec() would go on to QDialog::exec(), which
    // shows the window again and waits.
    if (m_showing)
        m_pendingResult = result;
    else
        done(result);
}

QMenu* SearchForm::popupMenu(const QString& name)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    return menu;
}

QAction* SearchForm::menuItem(QMenu* menu, const QString& name, const QString& caption, const QList<QKeySequence>& keys,
                              std::function<void()> handler)
{
    auto* a = new QAction(caption, menu);
    a->setObjectName(name);
    a->setShortcuts(keys);
    menu->addAction(a);
    connect(a, &QAction::triggered, this, [this, handler](bool) { ui::guarded(this, handler); });
    return a;
}

QMenu* SearchForm::commandMenu(QAction*& pesquisar, const QString& searchCaption, std::function<void()> search,
                               std::function<void()> ok, std::function<void()> cancel)
{
    QMenu* menu = popupMenu(QStringLiteral("PopupMenu1"));
    pesquisar = menuItem(menu, QStringLiteral("Pesquisar1"), searchCaption, {QKeySequence(Qt::Key_F3)}, std::move(search));
    menu->addSeparator();
    menuItem(menu, QStringLiteral("OK1"), QStringLiteral("OK"), enterKeys(), std::move(ok));
    menuItem(menu, QStringLiteral("Cancela1"), QStringLiteral("Cancela"), {QKeySequence(Qt::Key_Escape)}, std::move(cancel));
    return menu;
}

// Qt has separate codes for the main key (Return) and the keypad's (Enter), so both are bound.
QList<QKeySequence> SearchForm::enterKeys() { return {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}; }

void SearchForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // they must not run FormShow() again.
    if (!event->spontaneous())
        ui::guarded(this, [this] { FormShow(); });
}

void SearchForm::keyPressEvent(QKeyEvent* event)
{
    // Esc closes the window only through a menu that binds it; Qt's dialogs would close anyway.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace search
