#include "QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace ui {

namespace {

// The few texts of Qt's dialogs that Debian's catalogue leaves in English (the file dialog's
// "Folder" in its type column), searched before the catalogue.
class CatalogueGaps : public QTranslator {
public:
    explicit CatalogueGaps(int language) : m_language(language) {}
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* text, const char*, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        const bool spanish = m_language == 2;
        if (qstrcmp(text, "Folder") == 0)
            return spanish ? QStringLiteral("Carpeta") : QStringLiteral("Pasta");
        if (qstrcmp(text, "Drive") == 0)
            return spanish ? QStringLiteral("Unidad") : QStringLiteral("Unidade");
        return {};
    }

private:
    int m_language;
};

} // namespace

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
    m_gaps = std::make_unique<CatalogueGaps>(language);
    QCoreApplication::installTranslator(m_gaps.get());
    return true;
}

void QtTranslations::remove()
{
    // Deleting a translator takes it off the application too; done here by name so that no
    // pointer to it is left in the application's list whatever the order of teardown.
    if (QCoreApplication::instance())
        for (QTranslator* t : {m_gaps.get(), m_translator.get()})
            if (t)
                QCoreApplication::removeTranslator(t);
    m_gaps.reset();
    m_translator.reset();
}

bool QtTranslations::installed() const { return m_translator != nullptr; }

} // namespace ui
