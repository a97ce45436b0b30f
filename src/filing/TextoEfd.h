#pragma once
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

// The text rules of an EFD file: fields between bars, ISO-8859-1, each line ended by CR LF.
namespace filing {

// A text field as the file takes it: bars and control characters become blanks, characters
// outside ISO-8859-1 are spelled with the nearest Latin letters or dropped, blanks are collapsed
// and trimmed, and at most `maximo` characters are kept.
QString limparTexto(const QString& texto, int maximo = 255);

// "|E111|SP010309|...|" from the fields, record type first. Fields must already be clean.
QString linhaEfd(const QStringList& campos);

// The lines as the file holds them: ISO-8859-1, each ended by CR LF.
QByteArray codificarLinhas(const QStringList& linhas);

// ddmmaaaa
QString dataEfd(const QDate& data);
QDate lerDataEfd(const QString& campo); // invalid when the field is no such date

// Only the digits of a text ("12.345.678/0001-95" -> "12345678000195").
QString soDigitos(const QString& texto);

} // namespace filing
