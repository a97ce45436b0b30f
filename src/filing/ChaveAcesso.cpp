/*
 * Checks an electronic document's 44-digit access key against the document it is booked for, and
 * returns the first mismatch as text, or an empty string when there is none. problemaChave settles
 * the key's form and check digit before it compares the model, series and number;
 * problemaChaveDocumento runs it first and then adds the issuer and the date.
 */
#include "ChaveAcesso.h"

namespace filing {

int digitoChave(const QString& digitos)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += digitos.at(i).digitValue() * peso;
        // Weights run 2 to 9 from the right and start over at 2. For the digits 1234 the sum is
        // 4*2 + 3*3 + 2*4 + 1*5 = 30, the remainder is 8 and the check digit is 3.
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

QString problemaChave(const QString& chave, const QString& modelo, const QString& serie, const QString& numero)
{
    if (chave.isEmpty())
        return QStringLiteral("sem chave de acesso");
    // The length and digit tests must stay ahead of the rest, which reads the key by fixed
    // positions.
    if (chave.size() != 44)
        return QStringLiteral("chave de acesso com %1 caracteres, não 44").arg(chave.size());
    for (QChar c : chave)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QStringLiteral("chave de acesso com caracteres que não são algarismos");
    if (chave.at(43).digitValue() != digitoChave(chave.left(43)))
        return QStringLiteral("dígito verificador da chave de acesso não confere");
    if (chave.mid(20, 2) != modelo)
        return QStringLiteral("a chave é de modelo %1, o documento de modelo %2").arg(chave.mid(20, 2), modelo);
    bool ok = false;
    // Series and number are compared as numbers, so series "1" matches "001" in the key. Empty or
    // non-numeric text fails the conversion and counts as a mismatch.
    const qlonglong s = serie.trimmed().toLongLong(&ok);
    if (!ok || s != chave.mid(22, 3).toLongLong())
        return QStringLiteral("a chave é da série %1, o documento da série %2").arg(chave.mid(22, 3).toLongLong()).arg(serie);
    const qlonglong n = numero.trimmed().toLongLong(&ok);
    if (!ok || n != chave.mid(25, 9).toLongLong())
        return QStringLiteral("a chave é do número %1, o documento do número %2").arg(chave.mid(25, 9).toLongLong()).arg(numero);
    return {};
}

QString problemaChaveDocumento(const QString& chave, const QString& modelo, const QString& serie, const QString& numero,
                               const QString& cnpj, const QDate& data)
{
    if (const QString p = problemaChave(chave, modelo, serie, numero); !p.isEmpty())
        return p;
    // An issuer of any length other than 14 is not compared, and `cnpj` must be digits alone to
    // match.
    if (cnpj.size() == 14 && chave.mid(6, 14) != cnpj)
        return QStringLiteral("a chave é do emitente %1, o participante é %2").arg(chave.mid(6, 14), cnpj);
    // The key holds the year before the month: March 2024 is "2403". An invalid date skips this
    // test.
    if (data.isValid() && chave.mid(2, 4) != data.toString(QStringLiteral("yyMM")))
        return QStringLiteral("a chave é de %1/20%2, o documento de %3")
            .arg(chave.mid(4, 2), chave.mid(2, 2), data.toString(QStringLiteral("MM/yyyy")));
    return {};
}

} // namespace filing
