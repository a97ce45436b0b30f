#pragma once
#include "BlocosRelatorio.h"
#include "Variante.h"

#include <QHash>
#include <QStringList>

namespace db {
class Dialect;
}

namespace estorno {

// The four report statements, assembled from the shared blocks for one server's dialect.
class ConsultasRelatorio {
public:
    explicit ConsultasRelatorio(const db::Dialect& dialect, BaseFator base = BaseFator::Configurada) : m_b(dialect), m_base(base)
    {
    }

    QString statement(Variante v) const;
    QString sinteticoConsumo() const;
    QString analiticoConsumo() const;
    QString sinteticoCredito() const;
    QString analiticoCredito() const;

private:
    // Places kept of an amount the statement gives unrounded: enough that rounding it to the cent
    // gives the cent of the exact amount.
    static constexpr int kUnrounded = 30;

    // The month rules, one definition each; f is the factor as a fraction. Amounts are summed and
    // subtracted exactly, and a product with a quotient is multiplied before it is divided.
    QString soma(const QString& amount) const;
    QString credito(const QString& escriturado, const QString& devolucao) const; // sum of one less sum of the other
    QString fatorConsumo(const QString& consumo, const QString& faturamento) const;
    QString icmsEstornarConsumo(const QString& credito, const QString& consumo, const QString& faturamento,
                                const QString& fator) const;
    QString somaNumero(const QString& amount) const; // a sum the statements call a number: 0 for no amount
    QString media(const QString& empresa, const QString& ano, const QString& mes, const QString& valor, char tipo) const;
    static QString divisorCredito(const QString& mediaSemRetorno);
    // f is undefined (null) where the benefited average is not zero and the average without
    // return is not above zero: a quotient by 1 in its place would turn an amount into a factor.
    // Where both are zero nothing was benefited and f is 0.
    QString fatorCredito(const QString& mediaSaidas, const QString& mediaSemRetorno) const;
    static QString motivoFator(const QString& mediaSaidas, const QString& mediaSemRetorno); // why f is null
    QString estornoCredito(const QString& credito, const QString& mediaSaidas, const QString& mediaSemRetorno,
                           const QString& fator) const;
    // 1 where the factor is the establishment's, 0 where each company code's: a scalar expression.
    QString porEstabelecimento() const;
    // The company a company's figures are worked out under: its own code, or the chosen company's
    // for the whole establishment (`base` names the statement's one-row table of the basis).
    QString empresaDoFator(const QString& empresa, const QString& base) const;
    // The listings' sort keys, in order, and their ORDER BY. integerLead puts one integer key ahead
    // where the server sorts by it cheaper; a window partitioned by month wants the month itself first.
    struct SortKey {
        QString expr;
        QString column; // the listing's column the key is made of, if it is one
        QString source; // that column as the rows kept aside give it
        bool text;      // compared byte by byte
    };
    QList<SortKey> chavesAnalitico(bool integerLead) const;
    QString ordemAnalitico(bool integerLead) const;
    // "SELECT <names> <from> ORDER BY <the listing's keys>", the integer one leading where there is one.
    QString analiticoOrdenado(const QStringList& names, const QHash<QString, QString>& exprs, const QString& from) const;

    // A leg of the synthetic statements: the sums of some sets per month (and company).
    struct Soma {
        Conjunto conjunto;
        QString valor; // the item's amount that the set adds up
        int coluna;    // index in `valores` of the union column it fills
    };
    QString pernaMensal(const QList<Soma>& somas, const QStringList& valores, bool porEmpresa) const;

    // An item row of a listing: the document's columns, the type's number, the item's amount in
    // `valueColumn` and zero in the other amounts.
    QHash<QString, QString> linhaDeItem(const ConjuntoMovimento& s, int order, const QString& valueColumn,
                                        const QString& valor) const;

    // The own-consumption listing's parts: its output sets, their rows in one tagged pass, every
    // item row, the report's columns over them, and the listing with the month's figures summed
    // beside the rows (servers whose window sums share the listing's sort) or joined per month.
    QList<ConjuntoMovimento> saidasConsumo() const;
    QString saidasConsumoComFaturamento() const;
    QString itensConsumo() const;
    QHash<QString, QString> colunasAnaliticoConsumo() const;
    QString analiticoConsumoPorJanela() const;
    QString analiticoConsumoPorMes() const;

    // The credit listing's parts: the booked inputs or their returns, the outputs summed per
    // invoice, CST and CFOP for both output sets, the rows those groups give, the report's columns.
    QString entradasCredito(Conjunto c, int order, const QString& valueColumn) const;
    QString gruposFaturamento() const;
    QString linhasFaturamento() const;
    QHash<QString, QString> colunasAnaliticoCredito() const;

    BlocosRelatorio m_b;
    BaseFator m_base;
};

// The statement of a variant as the lines a query object takes.
QStringList sqlConsulta(Variante v, const db::Dialect& dialect, BaseFator base = BaseFator::Configurada);

} // namespace estorno
