#pragma once
#include "WordSearchDialog.h"

// Word-search lookup, first generation: operators led by "Contendo", the search button in the
// strip, a single hit only shown.
class TF_PesquisaGlobal2 : public search::WordSearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    // The value of field ResultField (1-based) of the accepted row; Null when cancelled.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    void B_PesquisaClick() { Search(); }

    static search::WordSearchConfig configuration();
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
