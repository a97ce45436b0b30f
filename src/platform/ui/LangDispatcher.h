#pragma once
#include <QObject>
#include <QStringList>

namespace ui {

// Numbered user-interface languages (from 1) and the active one; windows that carry
// translations follow languageChanged.
class LangDispatcher : public QObject {
    Q_OBJECT
public:
    explicit LangDispatcher(const QStringList& languages, QObject* parent = nullptr) : QObject(parent), m_languages(languages) {}
    QStringList languages() const { return m_languages; }
    int activeLanguage() const { return m_active; }
    void setActiveLanguage(int language)
    {
        if (language == m_active)
            return;
        m_active = language;
        emit languageChanged(language);
    }

signals:
    void languageChanged(int language);

private:
    QStringList m_languages;
    int m_active = 1;
};

} // namespace ui
