#pragma once
#include "WordSearchDialog.h"

// Word-search lookup, later generation: operators led by "Iniciado", the search button in the
// tool bar, an initial ordering column, ROWID hidden, and a search with exactly one row accepts it.
class TF_PesquisaGlobal5 : public search::WordSearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    // The value of field ResultField (1-based) of the accepted row; Null when cancelled.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField);

    void B_LocalizaClick() { Search(); }

    static search::WordSearchConfig configuration();
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
