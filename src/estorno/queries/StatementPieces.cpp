/*
 * Builds fragments of SQL as plain strings. documentColumns() gives a map from result column to
 * expression, and selectList() turns such a map into text, taking the order from the list of names
 * because the hash keeps none. Only quoted() escapes its input; the other functions insert their
 * arguments as they stand.
 */
#include "StatementPieces.h"

#include "SqlTemplate.h"

#include <stdexcept>

namespace estorno::pieces {

QString selectList(const QStringList& names, const Columns& exprs, const QString& indent)
{
    QStringList parts;
    for (const QString& name : names) {
        const auto it = exprs.constFind(name);
        if (it == exprs.constEnd())
            throw std::logic_error("report column without expression: " + name.toStdString());
        // An expression already ending in the wanted name needs no alias: NEI.SERIE stays as it
        // is, while NEI.DESCRICAO becomes NEI.DESCRICAO AS DESCRICAO_PRODUTO.
        parts << (it.value() == name || it.value().endsWith(QLatin1Char('.') + name)
                      ? it.value()
                      : it.value() + QStringLiteral(" AS ") + name);
    }
    // The indent goes only between columns, so the first one is placed by the surrounding text.
    return parts.join(QStringLiteral(",\n") + indent);
}

QString unionAll(const QStringList& legs) { return legs.join(QStringLiteral("\n UNION ALL\n")); }

QString caseWhen(const QString& condition, const QString& then, const QString& otherwise)
{
    return SqlTemplate(QStringLiteral("CASE WHEN {IF} THEN {THEN} ELSE {ELSE} END"))
        .set(QStringLiteral("IF"), condition)
        .set(QStringLiteral("THEN"), then)
        .set(QStringLiteral("ELSE"), otherwise)
        .text();
}

Columns documentColumns(const ConjuntoMovimento& s)
{
    const QString& doc = s.documento;
    const bool input = doc == QLatin1String("NEI");
    Columns c;
    for (const char* name : {"DOCUMENTO", "ESPECIE", "SERIE", "DATA_EMISSAO", "CATEGORIA", "CODIGO_MATERIAL", "CODIGO_PRODUTO",
                             "VALOR_CONTABIL", "CST_ICMS", "CFOP", "BASE_CALCULO_ICMS", "ALIQUOTA_ICMS", "ALIQUOTA_REDUCAO_ICMS",
                             "VALOR_ICMS", "CODIGO_EMPRESA", "ID_NOTA_FISCAL", "NUMERO_ITEM"})
        c.insert(QLatin1String(name), doc + QLatin1Char('.') + QLatin1String(name));
    c.insert(QStringLiteral("DESCRICAO_PRODUTO"), doc + QStringLiteral(".DESCRICAO"));
    // The key stays the same for inputs, so both kinds of document can be selected with one list
    // of names.
    c.insert(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"),
             doc + (input ? QStringLiteral(".SEQUENCIAL_CATEGORIA_ENTRADA") : QStringLiteral(".SEQUENCIAL_CATEGORIA_PEDIDO")));
    c.insert(QStringLiteral("DESCRICAO_CATEGORIA_PEDIDO"),
             doc + (input ? QStringLiteral(".DESCRICAO_CATEGORIA_ENTRADA") : QStringLiteral(".DESCRICAO_CATEGORIA_PEDIDO")));
    // Taken without the document prefix, so mes must already be a complete expression.
    c.insert(QStringLiteral("MES"), s.mes);
    return c;
}

QString quoted(const QString& text)
{
    QString t = text;
    // Doubling keeps an apostrophe from ending the literal: D'AGUA becomes 'D''AGUA'.
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QStringList split(const char* names) { return QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

} // namespace estorno::pieces
