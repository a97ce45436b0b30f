#pragma once
#include "pgStyle.h"

#include <QString>
#include <QVariant>

// Inputs of one call of the multi-select search dialog; back at their reset values after it.
struct TParametrosPesquisa {
    QString Sql;                  // the inner SELECT
    QVariant ResultField;         // which field's value is returned per chosen row
    QVariant DefaultField;        // 1-based entry of the column list preselected
    QVariant DefaultOperator;     // 1-based entry of the operator list preselected
    QString nomeCampoAtivo;       // upper-case name of the active-flag column; empty for none
    pgStyle Style = pgWordSearch; // not consulted: the window always shows its search strip
    bool utilizaMultiplasSelecao = false;
};
