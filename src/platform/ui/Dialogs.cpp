/*
 * Routes message boxes, modal dialogs and the save prompt through virtual methods of one current
 * object. The static helpers pick a title for the kind and call message() on whatever current()
 * returns, so an installed replacement receives them too.
 */
#include "Dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace ui {

namespace {
Dialogs g_default;
// Null means that g_default answers.
Dialogs* g_current = nullptr;

QString titleOf(Dialogs::Kind kind)
{
    switch (kind) {
    case Dialogs::Kind::Information: return QStringLiteral("Informação");
    case Dialogs::Kind::Warning: return QStringLiteral("Aviso");
    case Dialogs::Kind::Error: return QStringLiteral("Erro");
    }
    return {};
}
} // namespace

void Dialogs::message(Kind kind, QWidget* parent, const QString& title, const QString& text)
{
    // The last branch serves Error, so a newly added kind would get the critical icon unless it is
    // given its own case.
    QMessageBox::Icon icon = kind == Kind::Information ? QMessageBox::Information
                             : kind == Kind::Warning   ? QMessageBox::Warning
                                                       : QMessageBox::Critical;
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

int Dialogs::execModal(QDialog* dialog) { return dialog->exec(); }

QString Dialogs::saveFileName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

Dialogs& Dialogs::current() { return g_current ? *g_current : g_default; }

// Only the pointer is kept: the installed object must stay alive until another one or nullptr
// takes its place.
void Dialogs::setCurrent(Dialogs* dialogs) { g_current = dialogs; }

void Dialogs::information(QWidget* parent, const QString& text)
{
    current().message(Kind::Information, parent, titleOf(Kind::Information), text);
}

void Dialogs::warning(QWidget* parent, const QString& text)
{
    current().message(Kind::Warning, parent, titleOf(Kind::Warning), text);
}

void Dialogs::error(QWidget* parent, const QString& text) { current().message(Kind::Error, parent, titleOf(Kind::Error), text); }

} // namespace ui
