#pragma once
#include "TDeDadosParaJSON.h"

#include <QList>
#include <QPair>
#include <QString>

// An ordered list of (key, mapping) pairs: insertion order, unsorted, duplicate keys allowed.
// The list owns its mapping objects.
class MapaCampos {
public:
    MapaCampos() = default;
    ~MapaCampos();
    MapaCampos(const MapaCampos&) = delete;
    MapaCampos& operator=(const MapaCampos&) = delete;

    void add(const QString& key, TDeDadosParaJSON* mapping) { m_entries.append({key, mapping}); }
    int count() const { return static_cast<int>(m_entries.size()); }
    QString key(int i) const { return m_entries.at(i).first; }
    const TDeDadosParaJSON* object(int i) const { return m_entries.at(i).second; }
    // Position of the first entry with this key (keys compared without regard to case); -1 if none.
    int indexOf(const QString& key) const;
    // Frees every mapping; a failure on one entry is ignored and the next one follows.
    void release() noexcept;

private:
    QList<QPair<QString, TDeDadosParaJSON*>> m_entries;
};

// The five tables tying boleto dataset columns to the JSON keys of a boleto service's API.
// Built when the library loads, released when it unloads; nothing in the module reads them.
extern MapaCampos* MapaCamposTitulo;
extern MapaCampos* MapaCamposImpressao;
extern MapaCampos* MapaCamposCedente;
extern MapaCampos* MapaCamposConta;
extern MapaCampos* MapaCamposConvenio;

void CriarMapasCampos();            // builds the five tables, in order
void LiberarMapasCampos() noexcept; // releases them in the same order; never raises
