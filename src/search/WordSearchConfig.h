#pragma once
#include <QSize>
#include <QString>
#include <QStringList>

namespace search {

// What tells the members of the word-search dialog family apart.
struct WordSearchConfig {
    QString formName;
    QSize clientSize;
    int stripHeight = 51;
    bool caseButtonsStacked = false; // at the right of the strip, else in a row under the lists
    // The search button: in the strip and always enabled, or in the tool bar and enabled exactly
    // while Word_Search holds text (the keys search even while it is disabled).
    QString searchButtonName;
    QString searchButtonCaption;
    QString searchButtonHint;
    bool searchButtonInToolBar = false;
    QStringList operators; // ComboBox2, in order
    QString pesquisar1Caption;
    QString localizar1Caption;
    bool localizarOnWordSearch = false; // PopupMenu2 belongs to Word_Search, else to the whole strip
    bool gridEnterAccepts = false;      // the grid's own key handler also accepts on Enter
    bool hideRowId = false;             // ROWID hidden in the grid and left out of ComboBox1
    bool acceptSingleHit = false;       // a search with exactly one row accepts it
    bool orderFieldLine = false;        // Open takes an initial ordering column
    // Show: focus Word_Search and select its text in word-search style, else the grid; or just
    // focus Word_Search when it can take the focus.
    bool focusByStyle = false;
};

} // namespace search
