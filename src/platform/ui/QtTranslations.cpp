#include "QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace ui {

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations() { remove(); }

QString QtTranslations::catalogueFile(int language)
{
    QString name;
    switch (language) {
    case 2: name = QStringLiteral("qtbase_es.qm"); break;
    case 3: return {};
    default: name = QStringLiteral("qtbase_pt_BR.qm"); break;
    }
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(name);
}

bool QtTranslations::install(int language)
{
    remove();
    m_language = language;
    const QString file = catalogueFile(language);
    if (file.isEmpty())
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file)) {
        qWarning("Catálogo de traduções do Qt não encontrado: %s", qPrintable(file));
        return false;
    }
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    m_translator = std::move(translator);
    return true;
}

void QtTranslations::remove()
{
    // Deleting a translator takes it off the application too; done here by name so that no
    // pointer to it is left in the application's list whatever the order of teardown.
    if (m_translator && QCoreApplication::instance())
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
}

bool QtTranslations::installed() const { return m_translator != nullptr; }

} // namespace ui
