#pragma once
#include "Apuracao.h"
#include "Exportacao.h"

#include <QString>
#include <QStringList>

// Every field the lines take from the database is checked against the record's layout before a
// line is made of it: a field is never cleaned into shape when it is not what its column should
// hold (a document number with a line break in it is refused, not joined), so no stored text can
// forge a line or a field.
namespace filing {

// Why `campos` (record type first) breaks its record's layout: the number of fields, a bar or a
// control character in a field, a field's type, size or digits. Empty when it fits. Knows E111,
// E113, E116, C197, 0150, 0190 and 0200 (with CEST, the field layouts since 2017 end with).
QString problemaLayout(const QStringList& campos);

// The documents the figure is spread over, as the database gave them (number, series, model,
// participant, item, key): each one that does not fit E113 is named. Empty when all fit.
QString problemasDosDocumentos(const Exportacao& exportacao);

// The finished lines and the settings they were made with: the templates used (participant code,
// description), each access key against its participant and date, and every line's layout.
QString problemasDasLinhas(const Apuracao& apuracao, const Exportacao& exportacao);

// A text as a message may show it: control characters spelled out, never echoed raw.
QString textoVisivel(const QString& texto, int maximo = 60);

} // namespace filing
