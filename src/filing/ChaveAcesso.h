#pragma once
#include <QDate>
#include <QString>

namespace filing {

// Why an electronic document's 44-digit access key does not fit the document it is booked for;
// empty when it does. The key carries the model at positions 21-22, the series at 23-25 and the
// number at 26-34, and ends with a check digit: modulo 11 of the other 43 digits weighted 2 to 9
// from the right, 0 when the remainder is 0 or 1, else 11 minus the remainder.
QString problemaChave(const QString& chave, const QString& modelo, const QString& serie, const QString& numero);

// The same, and the key's issuer (positions 7-20) must be the participant's CNPJ and its year and
// month (positions 3-6) the document's date. `cnpj` empty skips the issuer (a CPF participant).
QString problemaChaveDocumento(const QString& chave, const QString& modelo, const QString& serie, const QString& numero,
                               const QString& cnpj, const QDate& data);

// The check digit of the first 43 digits of a key.
int digitoChave(const QString& quarentaETresDigitos);

} // namespace filing
