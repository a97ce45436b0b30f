#include "MemoriaCalculo.h"

#include "TextoEfd.h"
#include "report/Decimal.h"

#include <QMap>

namespace filing {

namespace {

QString data(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

QString quandoTexto(const QDateTime& t) { return t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }

// A statement's amount as printed, or a dash for none.
QString numero(const QString& decimal, int casas = 2)
{
    return decimal.trimmed().isEmpty() ? QStringLiteral("—") : decimalBr(decimal, casas);
}

// A factor in full, as the statement worked it out, or to `casas` decimals where a column is narrow.
QString percentual(const QString& fator, int casas = -1)
{
    if (fator.trimmed().isEmpty())
        return QStringLiteral("—");
    const std::optional<report::Decimal> d = report::Decimal::parse(fator.trimmed().toStdString());
    const QString texto = casas < 0 || !d ? fator : QString::fromStdString(d->rounded(casas).toString());
    return decimalBr(texto, 2) + QLatin1Char('%');
}

QString nomeEmpresa(const Estabelecimento& est, int codigo)
{
    for (const Empresa& e : est.empresas)
        if (e.codigo == codigo)
            return QStringLiteral("%1 - %2").arg(codigo, 2, 10, QLatin1Char('0')).arg(e.razaoSocial);
    return QString::number(codigo);
}

QStringList identificacao(const Exportacao& e)
{
    const Estabelecimento& est = e.estabelecimento;
    QStringList empresas;
    for (const Empresa& emp : est.empresas)
        empresas << QString::number(emp.codigo);
    return {QStringLiteral("Estabelecimento: %1 - %2").arg(cnpjFormatado(est.cnpj), est.razaoSocial),
            QStringLiteral("UF: %1    Inscrição estadual: %2    Empresas do CGC: %3")
                .arg(est.uf, est.inscricaoEstadual, empresas.join(QStringLiteral(", "))),
            QStringLiteral("Período: %1    %2").arg(e.periodo(), nomeTipo(e.tipo))};
}

SecaoRelatorio estabelecimento(const Exportacao& e)
{
    SecaoRelatorio s{QStringLiteral("Estabelecimento e empresas do CGC"), false, {}, {}};
    const Estabelecimento& est = e.estabelecimento;
    s.linhas << QStringList{QStringLiteral("CNPJ"), cnpjFormatado(est.cnpj)};
    s.linhas << QStringList{QStringLiteral("UF e inscrição estadual"),
                            QStringLiteral("%1 - %2").arg(est.uf, est.inscricaoEstadual)};
    for (const Empresa& emp : est.empresas)
        s.linhas << QStringList{
            QStringLiteral("Empresa %1").arg(emp.codigo),
            QStringLiteral("%1 (CGC \"%2\", %3, IE %4)").arg(emp.razaoSocial, emp.cgc, emp.uf, emp.inscricaoEstadual)};
    s.linhas << QStringList{QStringLiteral("Período"), e.periodo()};
    s.linhas << QStringList{QStringLiteral("Tipo"), nomeTipo(e.tipo)};
    return s;
}

QList<SecaoRelatorio> apuracao(const Exportacao& e)
{
    if (e.tipo == TipoEstorno::ConsumoProprio) {
        SecaoRelatorio s{
            QStringLiteral("Apuração do mês (demonstrativo de consumo próprio, todas as empresas do CGC)"), false, {}, {}};
        if (e.consumo) {
            const LinhaConsumo& c = *e.consumo;
            s.linhas << QStringList{QStringLiteral("Faturamento - consumo próprio"), numero(c.consumoProprio)};
            s.linhas << QStringList{QStringLiteral("Total faturamento"), numero(c.faturamento)};
            s.linhas << QStringList{QStringLiteral("Fator (consumo / faturamento)"), percentual(c.fator)};
            s.linhas << QStringList{QStringLiteral("ICMS - insumos escriturado"), numero(c.escriturado)};
            s.linhas << QStringList{QStringLiteral("ICMS - insumos devolução"), numero(c.devolucao)};
            s.linhas << QStringList{QStringLiteral("Crédito"), numero(c.credito)};
            s.linhas << QStringList{QStringLiteral("ICMS a estornar (exato)"), numero(c.icmsEstornar)};
            s.linhas << QStringList{QStringLiteral("Arredondamento"),
                                    QStringLiteral("%1 (duas casas, metade para longe do zero)").arg(valorBr(e.valor))};
        }
        return {s};
    }
    SecaoRelatorio s{QStringLiteral("Apuração do mês por empresa (demonstrativo de estorno de créditos)"),
                     true,
                     {QStringLiteral("Empresa"), QStringLiteral("Crédito"), QStringLiteral("Média saídas benef."),
                      QStringLiteral("Média s/ retorno"), QStringLiteral("Fator"), QStringLiteral("Estorno")},
                     {}};
    for (const LinhaCredito& l : e.linhasCredito)
        s.linhas << QStringList{nomeEmpresa(e.estabelecimento, l.empresa),
                                numero(l.credito),
                                numero(l.mediaSaidas, 3),
                                numero(l.mediaSemRetorno, 3),
                                percentual(l.fator, 4),
                                numero(l.estorno)};
    s.linhas << QStringList{QStringLiteral("Estabelecimento (soma dos estornos)"),
                            valorBr(e.credito),
                            QString(),
                            QString(),
                            QString(),
                            valorBr(e.valor)};
    SecaoRelatorio a{QStringLiteral("Detalhe da apuração por empresa"), false, {}, {}};
    for (const LinhaCredito& l : e.linhasCredito) {
        a.linhas << QStringList{QStringLiteral("Empresa %1").arg(l.empresa),
                                QStringLiteral("saídas beneficiadas %1; saídas sem retorno %2; escriturado %3; devolução %4; "
                                               "crédito apropriado %5")
                                    .arg(numero(l.saidasBeneficiadas), numero(l.saidaSemRetorno), numero(l.escriturado),
                                         numero(l.devolucao), numero(l.creditoApropriado))};
    }
    a.linhas << QStringList{
        QStringLiteral("Arredondamento"),
        QStringLiteral("cada estorno vem do demonstrativo arredondado a duas casas (metade para longe do zero); "
                       "o valor do estabelecimento é a soma deles")};
    return {s, a};
}

SecaoRelatorio configuracao(const Exportacao& e)
{
    SecaoRelatorio s{QStringLiteral("Configuração usada"), false, {}, {}};
    if (!e.ajuste) {
        s.linhas << QStringList{QStringLiteral("Configuração"), QStringLiteral("nenhuma")};
        return s;
    }
    const AjusteEstorno& a = *e.ajuste;
    s.linhas << QStringList{QStringLiteral("Configuração"), QStringLiteral("nº %1, versão %2").arg(a.id).arg(a.versao)};
    s.linhas << QStringList{QStringLiteral("UF e tipo"), QStringLiteral("%1 - %2").arg(a.uf, nomeTipo(a.tipo))};
    s.linhas << QStringList{QStringLiteral("Validade"), a.fim.isValid()
                                                            ? QStringLiteral("%1 a %2").arg(data(a.inicio), data(a.fim))
                                                            : QStringLiteral("a partir de %1").arg(data(a.inicio))};
    s.linhas << QStringList{QStringLiteral("Modo"), a.modo == ModoAjuste::E111 ? QStringLiteral("E111 (ajuste da apuração)")
                                                    : a.modo == ModoAjuste::C197
                                                        ? QStringLiteral("C197 com NF-e de ajuste")
                                                        : QStringLiteral("nenhum lançamento no arquivo")};
    if (a.modo != ModoAjuste::Nenhum)
        s.linhas << QStringList{QStringLiteral("Código de ajuste"),
                                e.descricaoCodigo.isEmpty() ? a.codigo
                                                            : QStringLiteral("%1 - %2").arg(a.codigo, e.descricaoCodigo)};
    s.linhas << QStringList{QStringLiteral("Detalhe"), nomeDetalhe(a.detalhe)};
    s.linhas << QStringList{QStringLiteral("Base legal"), a.baseLegal.isEmpty() ? QStringLiteral("—") : a.baseLegal};
    return s;
}

SecaoRelatorio lancamento(const Exportacao& e)
{
    SecaoRelatorio s{QStringLiteral("Lançamento"), false, {}, {}};
    if (e.situacao != Situacao::Lancar) {
        s.linhas << QStringList{
            e.situacao == Situacao::NadaALancar ? QStringLiteral("Nada a lançar") : QStringLiteral("Recusado"), e.motivo};
        return s;
    }
    s.linhas << QStringList{QStringLiteral("Valor"), valorBr(e.valor)};
    s.linhas << QStringList{QStringLiteral("E110"),
                            QStringLiteral("campo %1 recebe %2").arg(e.nomeCampoE110(), valorBr(e.valor))};
    s.linhas << QStringList{QStringLiteral("Descrição"), e.descricao};
    int n = 0;
    for (const QString& l : e.linhas)
        s.linhas << QStringList{QStringLiteral("Linha %1").arg(++n), l};
    if (e.nfe) {
        s.linhas << QStringList{QStringLiteral("NF-e de ajuste a emitir"),
                                QStringLiteral("valor %1, CFOP %2, data %3, sem destaque do imposto")
                                    .arg(valorBr(e.nfe->valor), e.nfe->cfop, data(e.nfe->data))};
        s.linhas << QStringList{QStringLiteral("Informações adicionais"), e.nfe->informacoes};
    }
    for (const QString& a : e.avisos)
        s.linhas << QStringList{QStringLiteral("Aviso"), a};
    return s;
}

QString documentoTexto(const ParcelaRateio& p)
{
    QString s = rotuloDocumento(p);
    if (!p.cnpj.isEmpty())
        s += QStringLiteral("\nparticipante %1%2")
                 .arg(cnpjFormatado(soDigitos(p.cnpj)),
                      p.participante.isEmpty() ? QString() : QStringLiteral(" (código %1)").arg(p.participante));
    if (!p.chave.isEmpty())
        s += QStringLiteral("\nchave %1").arg(p.chave);
    return s;
}

SecaoRelatorio rateio(const Exportacao& e)
{
    SecaoRelatorio s{QStringLiteral("Rateio pelo ICMS das entradas escrituradas (maior resto)"),
                     true,
                     {QStringLiteral("Documento"), QStringLiteral("Empresa"), QStringLiteral("ICMS contado"),
                      QStringLiteral("Parcela"), QStringLiteral("No E113"), QString()},
                     {}};
    const bool e113 = e.situacao == Situacao::Lancar && e.ajuste && e.ajuste->modo == ModoAjuste::E111
                      && e.ajuste->detalhe != DetalheE113::Nenhum;
    Centavos base = 0, valor = 0;
    for (const ParcelaRateio& p : e.rateio) {
        s.linhas << QStringList{documentoTexto(p), QString::number(p.empresa), valorBr(p.base), valorBr(p.valor),
                                e113 && p.valor > 0 ? QStringLiteral("sim") : QStringLiteral("não")};
        base += p.base;
        valor += p.valor;
    }
    s.linhas << QStringList{QStringLiteral("Total (%1 linha(s))").arg(e.rateio.size()), QString(), valorBr(base), valorBr(valor)};
    return s;
}

SecaoRelatorio devolucoes(const Exportacao& e)
{
    SecaoRelatorio s{QStringLiteral("Devoluções de entradas do mês (no crédito, nunca como linhas negativas)"),
                     true,
                     {QStringLiteral("Documento"), QStringLiteral("Empresa"), QStringLiteral("ICMS"),
                      QStringLiteral("ICMS contado"), QString(), QString()},
                     {}};
    Centavos total = 0;
    for (const Movimento& m : e.devolucoes) {
        const Centavos contado = centavosDeTexto(m.contado).value_or(0);
        total += contado;
        s.linhas << QStringList{QStringLiteral("%1 série %2 nº %3 de %4\n%5 %6")
                                    .arg(m.especie, m.serie, m.documento, m.emissao.date().toString(QStringLiteral("dd/MM/yyyy")),
                                         m.codigoMaterial, m.descricao),
                                QString::number(m.empresa), numero(m.valorIcms), valorBr(contado)};
    }
    s.linhas << QStringList{QStringLiteral("Total (%1 item(ns))").arg(e.devolucoes.size()), QString(), QString(), valorBr(total)};
    return s;
}

SecaoRelatorio movimento(const Fechamento& f, const Exportacao& e)
{
    SecaoRelatorio s{QStringLiteral("Movimento desde o fechamento de %1 por %2").arg(quandoTexto(f.dataHora), f.usuario),
                     true,
                     {QStringLiteral("Item"), QStringLiteral("Fechado"), QStringLiteral("Agora"), QStringLiteral("Diferença"),
                      QString(), QString()},
                     {}};
    const QList<Movimentacao> m = oQueMudou(f, e);
    for (const Movimentacao& x : m) {
        // A hash does not fit a figure column: it goes with the item's text.
        if (x.item.startsWith(QLatin1String("SHA-256")))
            s.linhas << QStringList{QStringLiteral("%1\nfechado %2\nagora %3").arg(x.item, x.fechado, x.agora), QString(),
                                    QString(), QString()};
        else
            s.linhas << QStringList{x.item, x.fechado, x.agora, x.diferenca};
    }
    if (m.isEmpty())
        s.linhas << QStringList{QStringLiteral("Nada mudou: valor %1, mesmas linhas e mesma configuração").arg(valorBr(f.valor))};
    return s;
}

} // namespace

QString cnpjFormatado(const QString& d)
{
    if (d.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5").arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
    if (d.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
    return d;
}

DocumentoSecoes memoriaDeCalculo(const Exportacao& e, const QString& usuario, const QDateTime& quando,
                                 const std::optional<Fechamento>& fechado)
{
    DocumentoSecoes d;
    d.titulo = QStringLiteral("Memória de Cálculo do Estorno - EFD ICMS/IPI");
    d.codigo = QStringLiteral("EFD001");
    d.identificacao = identificacao(e);
    d.usuario = usuario;
    d.secoes << estabelecimento(e);
    d.secoes << apuracao(e);
    d.secoes << configuracao(e);
    d.secoes << lancamento(e);
    if (!e.rateio.isEmpty())
        d.secoes << rateio(e);
    if (!e.devolucoes.isEmpty())
        d.secoes << devolucoes(e);
    if (fechado)
        d.secoes << movimento(*fechado, e);
    SecaoRelatorio emissao{QStringLiteral("Emissão"), false, {}, {}};
    emissao.linhas << QStringList{QStringLiteral("Usuário"), usuario};
    emissao.linhas << QStringList{QStringLiteral("Data e hora"), quandoTexto(quando)};
    if (e.situacao == Situacao::Lancar)
        emissao.linhas << QStringList{QStringLiteral("SHA-256 das linhas"), e.sha256()};
    d.secoes << emissao;
    return d;
}

DocumentoSecoes documentoConferencia(const Exportacao& e, const QList<Verificacao>& verificacoes, const QString& arquivo,
                                     const QString& usuario, const QDateTime& quando)
{
    DocumentoSecoes d;
    d.titulo = QStringLiteral("Conferência do Estorno com a EFD ICMS/IPI");
    d.codigo = QStringLiteral("EFD002");
    d.identificacao = identificacao(e);
    d.usuario = usuario;
    const int n = diferencas(verificacoes);
    SecaoRelatorio resumo{QStringLiteral("Resumo"), false, {}, {}};
    resumo.linhas << QStringList{QStringLiteral("Arquivo"), arquivo};
    resumo.linhas << QStringList{
        QStringLiteral("Estorno do mês"),
        e.situacao == Situacao::Lancar
            ? QStringLiteral("%1 (%2 %3)").arg(valorBr(e.valor), e.ajuste->codigo, codigoModo(e.ajuste->modo))
            : e.motivo};
    resumo.linhas << QStringList{QStringLiteral("Resultado"),
                                 n == 0 ? QStringLiteral("todas as %1 verificações conferem").arg(verificacoes.size())
                                        : QStringLiteral("%1 diferença(s) em %2 verificações").arg(n).arg(verificacoes.size())};
    resumo.linhas << QStringList{QStringLiteral("Conferido em"), quandoTexto(quando)};
    d.secoes << resumo;
    QMap<QString, int> ordem;
    for (const Verificacao& v : verificacoes) {
        if (!ordem.contains(v.grupo)) {
            ordem.insert(v.grupo, static_cast<int>(d.secoes.size()));
            d.secoes << SecaoRelatorio{v.grupo,
                                       true,
                                       {QStringLiteral("Verificação"), QStringLiteral("Situação"), QStringLiteral("Esperado"),
                                        QStringLiteral("No arquivo"), QStringLiteral("Diferença"), QString()},
                                       {}};
        }
        d.secoes[ordem.value(v.grupo)].linhas << QStringList{v.item, v.ok ? QStringLiteral("OK") : QStringLiteral("DIFERENÇA"),
                                                             v.esperado, v.noArquivo, v.diferenca};
    }
    return d;
}

void acrescentarBasesFator(DocumentoSecoes& memoria, const ComparacaoBasesFator& c)
{
    SecaoRelatorio t{QStringLiteral("O estorno nas duas bases do fator"),
                     true,
                     {QStringLiteral("Base do fator"), QStringLiteral("Crédito"), QStringLiteral("Média saídas benef."),
                      QStringLiteral("Média s/ retorno"), QStringLiteral("Fator"), QStringLiteral("Estorno")},
                     {}};
    // The factor to four places at most, the same text from either server's number of digits.
    auto fator = [](const QString& f) {
        const std::optional<report::Decimal> d = report::Decimal::parse(f.trimmed().toStdString());
        return d ? decimalBr(QString::fromStdString(d->rounded(4).trimmed(2).toString()), 2) + QLatin1Char('%')
                 : QStringLiteral("—");
    };
    auto linha = [&fator](const QString& nome, const LinhaCredito& l) {
        return QStringList{nome,
                           numero(l.credito),
                           numero(l.mediaSaidas, 3),
                           numero(l.mediaSemRetorno, 3),
                           l.motivoFator.trimmed().isEmpty() ? fator(l.fator) : QStringLiteral("indefinido"),
                           l.motivoFator.trimmed().isEmpty() ? numero(l.estorno) : QStringLiteral("indefinido")};
    };
    report::Decimal credito, estorno;
    bool definido = true;
    for (const LinhaCredito& l : c.porEmpresa) {
        t.linhas << linha(QStringLiteral("Por código de empresa: empresa %1").arg(l.empresa), l);
        credito = credito + report::Decimal::parse(l.credito.trimmed().toStdString()).value_or(report::Decimal());
        const std::optional<report::Decimal> e = report::Decimal::parse(l.estorno.trimmed().toStdString());
        definido = definido && e.has_value();
        if (e)
            estorno = estorno + *e;
    }
    const QString somaEstorno = definido ? QString::fromStdString(estorno.toString()) : QString();
    t.linhas << QStringList{QStringLiteral("Por código de empresa (soma das empresas)"),
                            numero(QString::fromStdString(credito.toString())),
                            QString(),
                            QString(),
                            QString(),
                            definido ? numero(somaEstorno) : QStringLiteral("indefinido")};
    for (const LinhaCredito& l : c.porEstabelecimento)
        t.linhas << linha(QStringLiteral("Por estabelecimento (médias e créditos somados)"), l);

    SecaoRelatorio p{QStringLiteral("Por que as duas bases diferem"), false, {}, {}};
    p.linhas << QStringList{QStringLiteral("Base lançada"),
                            c.porEstabelecimentoConfigurado
                                ? QStringLiteral("por estabelecimento (configuração da UF)")
                                : QStringLiteral("por código de empresa (configuração da UF, ou a UF sem configuração)")};
    const QString outro = c.porEstabelecimento.isEmpty() ? QString() : c.porEstabelecimento.first().estorno.trimmed();
    const std::optional<report::Decimal> a = report::Decimal::parse(somaEstorno.toStdString());
    const std::optional<report::Decimal> b = report::Decimal::parse(outro.toStdString());
    if (a && b)
        p.linhas << QStringList{QStringLiteral("Diferença"), numero(QString::fromStdString((*b + a->negated()).toString()))
                                                                 + QStringLiteral(" (estabelecimento menos empresas)")};
    p.linhas << QStringList{
        QStringLiteral("Por que"),
        QStringLiteral("Por código de empresa, cada empresa aplica ao seu próprio crédito o fator das suas próprias médias "
                       "(saídas beneficiadas sobre saídas sem retorno). Por estabelecimento, um só fator, das médias de todas "
                       "as empresas do CGC somadas, aplica-se ao crédito somado. Os dois valores coincidem quando as empresas "
                       "têm a mesma proporção entre saídas beneficiadas e saídas sem retorno; diferem quando o crédito de uma "
                       "empresa pesa mais do que as suas saídas na soma.")};

    qsizetype depois = memoria.secoes.size();
    for (qsizetype i = 0; i < memoria.secoes.size(); ++i)
        if (memoria.secoes.at(i).titulo.startsWith(QStringLiteral("Detalhe da apuração")))
            depois = i + 1;
    memoria.secoes.insert(depois, p);
    memoria.secoes.insert(depois, t);
}

} // namespace filing
