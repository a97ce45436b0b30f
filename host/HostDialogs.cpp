/*
 * Shows an exception in a modal error box and loads Qt's own catalogue for two of the host's
 * languages.
 */
#include "HostDialogs.h"

#include "db/DbError.h"

#include <QDir>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

void showFailure(QWidget* parent, const QString& title, const std::exception& failure)
{
    const QString message = QString::fromUtf8(failure.what());
    QMessageBox box(QMessageBox::Critical, title, message, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("HostFailure"));
    // The cast gives null for other exceptions, so only a db::DbError whose technical text differs
    // adds details.
    if (const auto* db = dynamic_cast<const db::DbError*>(&failure); db && db->technical() != message)
        box.setDetailedText(db->technical());
    box.exec();
}

bool loadQtTexts(QTranslator& translator, int language)
{
    // Any other language leaves the translator untouched.
    if (language != 1 && language != 2)
        return false;
    const QString name = language == 2 ? QStringLiteral("qtbase_es") : QStringLiteral("qtbase_pt_BR");
    return translator.load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}
