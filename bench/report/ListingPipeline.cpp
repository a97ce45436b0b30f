/*
 * Feeds the report with the listing's rows without a database. A caller turns a field name into an
 * index with fieldIndex and then asks for that field of the current row, as a variant through
 * value or as exact decimal text through decimalText. Both read the row m_rows stands on and give
 * an empty result at the end of the rows. Amounts are held as whole numbers of small units, such
 * as cents, and are scaled only when asked for.
 */
#include "ListingPipeline.h"

#include <QDate>

namespace {

// The values are indexes into m_fields, so the order here and in the constructor's list must be
// the same; a name inserted in only one of them shifts every later field.
enum Field {
    MES,
    MES_EXTENSO,
    TIPO,
    ORDER_TIPO,
    ID_NOTA_FISCAL,
    DOCUMENTO,
    ESPECIE,
    SERIE,
    DATA_EMISSAO,
    CATEGORIA,
    CODIGO_PRODUTO,
    DESCRICAO_PRODUTO,
    VALOR_CONTABIL,
    CST_ICMS,
    CFOP,
    BASE_CALCULO_ICMS,
    ALIQUOTA_ICMS,
    ALIQUOTA_REDUCAO_ICMS,
    VALOR_ICMS,
    CREDITO,
    FATOR,
    ICMS_ESTORNAR
};

QString scaled(long long units, int decimals)
{
    long long div = 1;
    for (int i = 0; i < decimals; ++i)
        div *= 10;
    // The sign is set apart because integer division drops it for small amounts: -5 with two
    // decimals splits into 0 and 05, and so gives "-0.05".
    const QString sign = units < 0 ? QStringLiteral("-") : QString();
    const long long a = units < 0 ? -units : units;
    return sign + QString::number(a / div) + QLatin1Char('.')
           + QString::number(a % div).rightJustified(decimals, QLatin1Char('0'));
}

} // namespace

ListingPipeline::ListingPipeline(long long rows)
    : m_rows(rows), m_fields({QStringLiteral("MES"),
                              QStringLiteral("MES_EXTENSO"),
                              QStringLiteral("TIPO"),
                              QStringLiteral("ORDER_TIPO"),
                              QStringLiteral("ID_NOTA_FISCAL"),
                              QStringLiteral("DOCUMENTO"),
                              QStringLiteral("ESPECIE"),
                              QStringLiteral("SERIE"),
                              QStringLiteral("DATA_EMISSAO"),
                              QStringLiteral("CATEGORIA"),
                              QStringLiteral("CODIGO_PRODUTO"),
                              QStringLiteral("DESCRICAO_PRODUTO"),
                              QStringLiteral("VALOR_CONTABIL"),
                              QStringLiteral("CST_ICMS"),
                              QStringLiteral("CFOP"),
                              QStringLiteral("BASE_CALCULO_ICMS"),
                              QStringLiteral("ALIQUOTA_ICMS"),
                              QStringLiteral("ALIQUOTA_REDUCAO_ICMS"),
                              QStringLiteral("VALOR_ICMS"),
                              QStringLiteral("CREDITO"),
                              QStringLiteral("FATOR"),
                              QStringLiteral("ICMS_ESTORNAR")})
{
}

int ListingPipeline::fieldIndex(const QString& name) const
{
    // A plain search that ignores case; an unknown name gives -1, which value and decimalText
    // answer with an empty result.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Built from integers, so no binary rounding of a double enters the text; fields that are not
// decimals give an empty string.
QString ListingPipeline::decimalText(int field) const
{
    if (eof())
        return {};
    const ListingRows::Row& r = m_rows.row();
    switch (field) {
    case VALOR_CONTABIL: return scaled(r.valueCents, 2);
    case BASE_CALCULO_ICMS: return scaled(r.baseCents, 2);
    case ALIQUOTA_ICMS: return scaled(r.rateHundredths, 2);
    case ALIQUOTA_REDUCAO_ICMS: return scaled(r.reductionThousandths, 3);
    case VALOR_ICMS: return scaled(r.icmsCents, 2);
    // Derived from the month alone, as in value: month 3 gives 37037034 cents, "370370.34".
    case CREDITO: return scaled(r.month * 12345678LL, 2);
    // Four decimals here: month 12 gives 14808, "1.4808".
    case FATOR: return scaled(r.month * 1234LL, 4);
    case ICMS_ESTORNAR: return scaled(r.month * 1523LL, 2);
    default: return {};
    }
}

QVariant ListingPipeline::value(int field) const
{
    if (eof())
        return {};
    const ListingRows::Row& r = m_rows.row();
    switch (field) {
    case MES: return r.month;
    case MES_EXTENSO: return ListingRows::monthName(r.month);
    case TIPO: return ListingRows::typeName(r.orderType);
    case ORDER_TIPO: return r.orderType;
    case ID_NOTA_FISCAL: return r.invoice;
    case DOCUMENTO: return r.document;
    case ESPECIE: return QStringLiteral("NF-e");
    case SERIE: return r.series;
    // The year is fixed at 2024, as in the header ListingLayout prints.
    case DATA_EMISSAO: return QDate(2024, r.month, r.day);
    case CATEGORIA: return r.category;
    case CODIGO_PRODUTO: return r.product;
    case DESCRICAO_PRODUTO: return QStringLiteral("Produto %1").arg(r.product);
    // At least two digits, so 0 becomes "00".
    case CST_ICMS: return QString::number(r.cst).rightJustified(2, QLatin1Char('0'));
    case CFOP: return r.cfop;
    case VALOR_CONTABIL: return r.valueCents / 100.0;
    case BASE_CALCULO_ICMS: return r.baseCents / 100.0;
    case ALIQUOTA_ICMS: return r.rateHundredths / 100.0;
    case ALIQUOTA_REDUCAO_ICMS: return r.reductionThousandths / 1000.0;
    case VALOR_ICMS: return r.icmsCents / 100.0;
    // Must agree with the integer factors in decimalText: 123456.78 is 12345678 cents.
    case CREDITO: return r.month * 123456.78;
    case FATOR: return r.month * 0.1234;
    case ICMS_ESTORNAR: return r.month * 15.23;
    default: return {};
    }
}
