/*
 * Keeps a record of what a filed month was made of and tells later how a new run differs from it.
 * fechamentoDe condenses an export into a closing, two pairs of functions turn its documents and
 * output figures into stored text and back, and oQueMudou sets a closing against a fresh export.
 * The comparison depends on both sides being built alike: hash, document labels and figure names
 * come from the same functions for the closing and for the new run.
 */
#include "Fechamento.h"

#include <QMap>
#include <QPair>
#include <QRegularExpression>

namespace filing {

using decimal::Decimal;

namespace {

// Semicolons part fields and newlines part records in the stored text, so neither may occur inside
// a value. The change is one-way: "A;B" comes back as "A,B".
QString semSeparador(QString s)
{
    s.replace(QLatin1Char(';'), QLatin1Char(','));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// A decimal text without its insignificant zeros and sign ("1234.50" and "1234.5", "-0" and "0"
// read alike); any other text stays as it is.
QString decimalNormal(const QString& texto)
{
    // The lazy fraction leaves trailing zeros to the 0* after it: "-001.50" splits into "-", "1"
    // and "5" and gives "-1.5". Every part is optional, so an empty text matches too and reads as
    // "0".
    static const QRegularExpression decimal(QStringLiteral("^([+-]?)0*([0-9]*)(?:[.]([0-9]*?)0*)?$"));
    const QRegularExpressionMatch m = decimal.match(texto.trimmed());
    if (!m.hasMatch())
        return texto.trimmed();
    const QString inteiro = m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2);
    const QString fracao = m.captured(3);
    const QString corpo = fracao.isEmpty() ? inteiro : inteiro + QLatin1Char('.') + fracao;
    const bool zero = corpo == QLatin1String("0");
    return (m.captured(1) == QLatin1String("-") && !zero ? QStringLiteral("-") : QString()) + corpo;
}

QString figuraBr(const QString& texto) { return texto.isEmpty() ? QStringLiteral("—") : decimalBr(texto); }

QString nomeFigura(const FiguraFechada& f)
{
    return f.empresa == 0 ? f.item : QStringLiteral("%1 (empresa %2)").arg(f.item).arg(f.empresa);
}

// The output figures that changed, appeared or went since the closing. A closing stored before
// the output side was recorded has none, and then nothing is compared.
void saidasQueMudaram(const Fechamento& f, const Exportacao& e, QList<Movimentacao>& m)
{
    if (f.saidas.isEmpty())
        return;
    // The maps serve the lookup; ordem keeps the sequence, the closing's figures first and new
    // ones after them.
    QMap<QPair<int, QString>, QString> antes;
    QList<QPair<int, QString>> ordem;
    for (const FiguraFechada& x : f.saidas) {
        antes.insert({x.empresa, x.item}, x.valor);
        ordem << QPair<int, QString>{x.empresa, x.item};
    }
    QMap<QPair<int, QString>, QString> agora;
    for (const FiguraFechada& x : saidasDe(e)) {
        agora.insert({x.empresa, x.item}, x.valor);
        if (!antes.contains({x.empresa, x.item}))
            ordem << QPair<int, QString>{x.empresa, x.item};
    }
    for (const auto& chave : std::as_const(ordem)) {
        // A figure missing on one side comes out empty and is compared as "0", so one that appears
        // or goes with a value of zero is not reported; any other shows a dash on the side that
        // lacks it.
        const QString a = antes.value(chave);
        const QString b = agora.value(chave);
        if (decimalNormal(a) == decimalNormal(b))
            continue;
        // The difference is in cents while the test above is exact: 1.001 against 1.002 is listed
        // with a difference of zero. It stays blank if either text is not an amount.
        const std::optional<Decimal> ca = centavosDeTexto(a.isEmpty() ? QStringLiteral("0") : a);
        const std::optional<Decimal> cb = centavosDeTexto(b.isEmpty() ? QStringLiteral("0") : b);
        m.append({nomeFigura({chave.first, chave.second, QString()}), figuraBr(a), figuraBr(b),
                  ca && cb ? valorBr(*cb - *ca) : QString()});
    }
}

} // namespace

// The fixed text lets oQueMudou treat two months without lines as equal and a later filing as a
// change.
QString hashFechado(const Exportacao& e)
{
    return e.situacao == Situacao::Lancar ? e.sha256() : QStringLiteral("(nada a lançar)");
}

QList<FiguraFechada> saidasDe(const Exportacao& e)
{
    // The company and these names are the key under which saidasQueMudaram pairs old and new
    // figures. Rewording a name would make each non-zero figure stored under the old one show as
    // gone and again as new.
    QList<FiguraFechada> out;
    if (e.consumo) {
        out.append({0, QStringLiteral("Consumo próprio"), e.consumo->consumoProprio});
        out.append({0, QStringLiteral("Faturamento"), e.consumo->faturamento});
    }
    for (const LinhaCredito& l : e.linhasCredito) {
        out.append({l.empresa, QStringLiteral("Saídas beneficiadas"), l.saidasBeneficiadas});
        out.append({l.empresa, QStringLiteral("Média das saídas beneficiadas"), l.mediaSaidas});
        out.append({l.empresa, QStringLiteral("Saídas sem retorno"), l.saidaSemRetorno});
        out.append({l.empresa, QStringLiteral("Média das saídas sem retorno"), l.mediaSemRetorno});
    }
    return out;
}

QString saidasEmTexto(const QList<FiguraFechada>& saidas)
{
    QStringList linhas;
    for (const FiguraFechada& f : saidas)
        linhas << QStringLiteral("%1;%2;%3").arg(f.empresa).arg(semSeparador(f.item), semSeparador(f.valor));
    return linhas.join(QLatin1Char('\n'));
}

QList<FiguraFechada> saidasDoTexto(const QString& texto)
{
    QList<FiguraFechada> out;
    for (const QString& l : texto.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // split keeps empty fields, so "0;Faturamento;" still has three and a figure without a
        // value survives; lines with another count are dropped.
        const QStringList c = l.split(QLatin1Char(';'));
        if (c.size() == 3)
            out.append({c.at(0).toInt(), c.at(1), c.at(2)});
    }
    return out;
}

QString rotuloDocumento(const ParcelaRateio& p)
{
    QString s = QStringLiteral("mod. %1 série %2 nº %3 de %4")
                    .arg(p.modelo.isEmpty() ? p.especie : p.modelo, p.serie, p.numero,
                         p.emissao.toString(QStringLiteral("dd/MM/yyyy")));
    if (!p.item.isEmpty())
        s += QStringLiteral(" item %1").arg(p.item);
    return s;
}

Fechamento fechamentoDe(const Exportacao& e, const QString& usuario, const QDateTime& dataHora)
{
    // id, versao and substitui stay 0, as they are given when the closing is stored. A zero month
    // leaves exportar before a setting is chosen, so its code is empty and its setting and version
    // are 0.
    Fechamento f;
    f.cnpj = e.estabelecimento.cnpj;
    f.ano = e.ano;
    f.mes = e.mes;
    f.tipo = e.tipo;
    f.valor = e.valor;
    f.codigo = e.ajuste ? e.ajuste->codigo : QString();
    f.sha256 = hashFechado(e);
    f.idAjuste = e.ajuste ? e.ajuste->id : 0;
    f.versaoAjuste = e.ajuste ? e.ajuste->versao : 0;
    f.usuario = usuario;
    f.dataHora = dataHora;
    for (const ParcelaRateio& p : e.rateio)
        f.documentos.append({p.empresa, p.idNota, rotuloDocumento(p), p.base, p.valor});
    f.saidas = saidasDe(e);
    return f;
}

namespace {

// A closing keeps its documents' amounts as whole cents, as every stored closing has them.
qint64 centavosGravados(const Decimal& valor) { return valor.rounded(2).units(2).value_or(0); }

} // namespace

QString documentosEmTexto(const QList<DocumentoFechado>& documentos)
{
    QStringList linhas;
    // A base of 15.00 and a share of 3.10 for note 7 of company 1 are written as "1;7;1500;310;"
    // and the label. The label is inserted last, so a percent sign with a digit in it is not taken
    // for a placeholder.
    for (const DocumentoFechado& d : documentos)
        linhas << QStringLiteral("%1;%2;%3;%4;%5")
                      .arg(d.empresa)
                      .arg(d.idNota)
                      .arg(centavosGravados(d.base))
                      .arg(centavosGravados(d.valor))
                      .arg(semSeparador(d.rotulo));
    return linhas.join(QLatin1Char('\n'));
}

QList<DocumentoFechado> documentosDoTexto(const QString& texto)
{
    QList<DocumentoFechado> out;
    for (const QString& l : texto.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList c = l.split(QLatin1Char(';'));
        // The label is the fifth field and takes whatever follows, rejoined; shorter lines are
        // skipped.
        if (c.size() < 5)
            continue;
        out.append({c.at(0).toInt(), c.at(1).toLongLong(), c.mid(4).join(QLatin1Char(';')),
                    Decimal::fromScaled(c.at(2).toLongLong(), 2), Decimal::fromScaled(c.at(3).toLongLong(), 2)});
    }
    return out;
}

QList<Movimentacao> oQueMudou(const Fechamento& f, const Exportacao& e)
{
    QList<Movimentacao> m;
    if (f.valor != e.valor)
        m.append({QStringLiteral("Valor do estorno"), valorBr(f.valor), valorBr(e.valor), valorBr(e.valor - f.valor)});
    const QString hash = hashFechado(e);
    // Catches what the amount alone hides, such as a new description for the same total.
    if (f.sha256 != hash)
        m.append({QStringLiteral("SHA-256 das linhas"), f.sha256, hash, QString()});
    const int id = e.ajuste ? e.ajuste->id : 0;
    const int versao = e.ajuste ? e.ajuste->versao : 0;
    if (f.idAjuste != id || f.versaoAjuste != versao)
        m.append({QStringLiteral("Configuração (nº/versão)"), QStringLiteral("%1/%2").arg(f.idAjuste).arg(f.versaoAjuste),
                  QStringLiteral("%1/%2").arg(id).arg(versao), QString()});
    // Documents are paired by note id alone. When a note has several entries, the closing's last
    // and the run's first give the label; the amounts come from the sums below.
    QMap<qint64, DocumentoFechado> antes;
    for (const DocumentoFechado& d : f.documentos)
        antes.insert(d.idNota, d);
    QMap<qint64, const ParcelaRateio*> agora;
    for (const ParcelaRateio& p : e.rateio)
        if (!agora.contains(p.idNota))
            agora.insert(p.idNota, &p);
    // Per document: its counted ICMS summed over its lines, as closed and as now.
    QMap<qint64, Decimal> baseAgora;
    for (const ParcelaRateio& p : e.rateio)
        baseAgora[p.idNota] += p.base;
    QMap<qint64, Decimal> baseAntes;
    for (const DocumentoFechado& d : f.documentos)
        baseAntes[d.idNota] += d.base;
    // Compares the counted ICMS, not the share: 10.00 and 5.00 closed for one note against 12.00
    // now gives a difference of -3.00. The map makes the list run by note id.
    for (auto it = antes.cbegin(); it != antes.cend(); ++it) {
        const DocumentoFechado& d = it.value();
        if (!agora.contains(it.key()))
            m.append({QStringLiteral("Saiu: %1 (empresa %2)").arg(d.rotulo).arg(d.empresa), valorBr(baseAntes.value(it.key())),
                      QStringLiteral("—"), valorBr(-baseAntes.value(it.key()))});
        else if (baseAntes.value(it.key()) != baseAgora.value(it.key()))
            m.append({QStringLiteral("ICMS mudou: %1 (empresa %2)").arg(d.rotulo).arg(d.empresa),
                      valorBr(baseAntes.value(it.key())), valorBr(baseAgora.value(it.key())),
                      valorBr(baseAgora.value(it.key()) - baseAntes.value(it.key()))});
    }
    for (auto it = agora.cbegin(); it != agora.cend(); ++it)
        if (!antes.contains(it.key()))
            m.append({QStringLiteral("Entrou: %1 (empresa %2)").arg(rotuloDocumento(*it.value())).arg(it.value()->empresa),
                      QStringLiteral("—"), valorBr(baseAgora.value(it.key())), valorBr(baseAgora.value(it.key()))});
    saidasQueMudaram(f, e, m);
    return m;
}

} // namespace filing
