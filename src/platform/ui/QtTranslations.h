#pragma once
#include <QString>
#include <memory>

class QTranslator;

namespace ui {

// Qt's own texts (its file, print and page-setup dialogs, standard buttons, edit menus) in the
// module's language, from the catalogues Debian installs in Qt's translations folder. Languages
// are numbered as the session's LANGUAGE: 1 Portuguese of Brazil, 2 Spanish, 3 English (Qt's
// own texts, no catalogue); any other number is the module's own language, Portuguese.
class QtTranslations {
public:
    QtTranslations();
    ~QtTranslations(); // takes its catalogue off the application: none outlives the module
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // Puts the language's catalogue on the running application in place of the one before.
    // False when the language has a catalogue and it cannot be read (Qt then stays in English).
    bool install(int language);
    void remove();
    bool installed() const;
    int language() const { return m_language; }

    // The catalogue's file for `language`: "qtbase_pt_BR.qm" in Qt's translations folder; empty
    // for English.
    static QString catalogueFile(int language);

private:
    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<QTranslator> m_gaps; // texts the packaged catalogue lacks
    int m_language = 0;
};

} // namespace ui
