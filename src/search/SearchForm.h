#pragma once
#include <QDialog>
#include <QKeySequence>
#include <functional>
#include <optional>

class QAction;
class QMenu;

namespace search {

class ControlMenus;

// Base of the search dialogs: a modal window whose show handler (FormShow) runs when it is shown
// and may already settle the modal result, so the window closes as soon as it has been shown.
class SearchForm : public QDialog {
    Q_OBJECT
public:
    enum ModalResult { mrCancel = QDialog::Rejected, mrOk = QDialog::Accepted };

    int exec() override;

    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    explicit SearchForm(QWidget* parent);

    // Closes the window with `result`; while the window is being shown, it closes right after.
    void setModalResult(int result);

    // Runs (guarded) each time the window is shown.
    virtual void FormShow() {}

    ControlMenus* menus() const { return m_menus; }
    // A context menu named `name`; bind it with menus()->attach() once its entries are added.
    QMenu* popupMenu(const QString& name);
    // A menu entry named `name`; `handler` runs guarded, with this window as the sender.
    QAction* menuItem(QMenu* menu, const QString& name, const QString& caption, const QList<QKeySequence>& keys,
                      std::function<void()> handler);
    static QList<QKeySequence> enterKeys();
    // "PopupMenu1", the commands every search dialog has: the search ("Pesquisar1", F3, set into
    // `pesquisar`), then OK (Enter) and Cancela (Esc).
    QMenu* commandMenu(QAction*& pesquisar, const QString& searchCaption, std::function<void()> search, std::function<void()> ok,
                       std::function<void()> cancel);

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ControlMenus* m_menus;
    std::optional<int> m_pendingResult;
    bool m_showing = false;
    int m_tag = 0;
};

} // namespace search
