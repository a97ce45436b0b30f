#include "Fechamento.h"

#include <QMap>

namespace filing {

namespace {

QString semSeparador(QString s)
{
    s.replace(QLatin1Char(';'), QLatin1Char(','));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

} // namespace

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
    Fechamento f;
    f.cnpj = e.estabelecimento.cnpj;
    f.ano = e.ano;
    f.mes = e.mes;
    f.tipo = e.tipo;
    f.valor = e.valor;
    f.codigo = e.ajuste ? e.ajuste->codigo : QString();
    f.sha256 = e.sha256();
    f.idAjuste = e.ajuste ? e.ajuste->id : 0;
    f.versaoAjuste = e.ajuste ? e.ajuste->versao : 0;
    f.usuario = usuario;
    f.dataHora = dataHora;
    for (const ParcelaRateio& p : e.rateio)
        f.documentos.append({p.empresa, p.idNota, rotuloDocumento(p), p.base, p.valor});
    return f;
}

QString documentosEmTexto(const QList<DocumentoFechado>& documentos)
{
    QStringList linhas;
    for (const DocumentoFechado& d : documentos)
        linhas
            << QStringLiteral("%1;%2;%3;%4;%5").arg(d.empresa).arg(d.idNota).arg(d.base).arg(d.valor).arg(semSeparador(d.rotulo));
    return linhas.join(QLatin1Char('\n'));
}

QList<DocumentoFechado> documentosDoTexto(const QString& texto)
{
    QList<DocumentoFechado> out;
    for (const QString& l : texto.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList c = l.split(QLatin1Char(';'));
        if (c.size() < 5)
            continue;
        out.append(
            {c.at(0).toInt(), c.at(1).toLongLong(), c.mid(4).join(QLatin1Char(';')), c.at(2).toLongLong(), c.at(3).toLongLong()});
    }
    return out;
}

QList<Movimentacao> oQueMudou(const Fechamento& f, const Exportacao& e)
{
    QList<Movimentacao> m;
    if (f.valor != e.valor)
        m.append({QStringLiteral("Valor do estorno"), valorBr(f.valor), valorBr(e.valor), valorBr(e.valor - f.valor)});
    const QString hash = e.situacao == Situacao::Lancar ? e.sha256() : QStringLiteral("(nada a lançar)");
    if (f.sha256 != hash)
        m.append({QStringLiteral("SHA-256 das linhas"), f.sha256, hash, QString()});
    const int id = e.ajuste ? e.ajuste->id : 0;
    const int versao = e.ajuste ? e.ajuste->versao : 0;
    if (f.idAjuste != id || f.versaoAjuste != versao)
        m.append({QStringLiteral("Configuração (nº/versão)"), QStringLiteral("%1/%2").arg(f.idAjuste).arg(f.versaoAjuste),
                  QStringLiteral("%1/%2").arg(id).arg(versao), QString()});
    QMap<qint64, DocumentoFechado> antes;
    for (const DocumentoFechado& d : f.documentos)
        antes.insert(d.idNota, d);
    QMap<qint64, const ParcelaRateio*> agora;
    for (const ParcelaRateio& p : e.rateio)
        if (!agora.contains(p.idNota))
            agora.insert(p.idNota, &p);
    // Per document: its counted ICMS summed over its lines, as closed and as now.
    QMap<qint64, Centavos> baseAgora;
    for (const ParcelaRateio& p : e.rateio)
        baseAgora[p.idNota] += p.base;
    QMap<qint64, Centavos> baseAntes;
    for (const DocumentoFechado& d : f.documentos)
        baseAntes[d.idNota] += d.base;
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
    return m;
}

} // namespace filing
