/*
 * Turns one month's statement rows and settings into the EFD lines that reverse ICMS credit, or
 * into a reason why no line is filed. exportar drives a fixed chain in which helpers fill the same
 * Exportacao and hand back a message; an empty message lets the run go on, any other ends it as a
 * refusal. The amount comes first, then the setting, then the allocation over documents, since the
 * document checks skip units whose share is zero. Lines are built last and checked once more
 * before the result counts as ready to file.
 */
#include "Exportacao.h"

#include "ChaveAcesso.h"
#include "DescricaoAjuste.h"
#include "LayoutEfd.h"
#include "Rateio.h"
#include "TextoEfd.h"
#include "decimal/Decimal.h"

#include <QCryptographicHash>
#include <QMap>
#include <QSet>

namespace filing {

using decimal::Decimal;

namespace {

// Models whose documents name no participant in E113 (consumer receipts and their kin).
bool modeloSemParticipante(const QString& modelo)
{
    return modelo == QLatin1String("59") || modelo == QLatin1String("63") || modelo == QLatin1String("65");
}

QString mesAno(int ano, int mes) { return QStringLiteral("%1/%2").arg(mes, 2, 10, QLatin1Char('0')).arg(ano); }

// Takes the export by value, so the figure, allocation and warnings reached so far stay on the
// returned copy; only the lines are emptied, so that a refusal found after they were built carries
// none.
Exportacao recusa(Exportacao e, const QString& motivo)
{
    e.situacao = Situacao::Recusada;
    e.motivo = motivo;
    e.linhas.clear();
    return e;
}

// Ends the run like recusa, but as a result that fechamentoDe can close; hashFechado then records
// its fixed text in place of a digest.
Exportacao nada(Exportacao e, const QString& motivo)
{
    e.situacao = Situacao::NadaALancar;
    e.motivo = motivo;
    e.linhas.clear();
    return e;
}

// The company codes of the CGC must be one establishment: one state, one state registration.
QString conferirEstabelecimento(const Apuracao& a, Estabelecimento& est)
{
    if (a.empresas.isEmpty())
        return QStringLiteral("A empresa %1 não tem CGC cadastrado: não há estabelecimento a lançar.").arg(a.empresaEscolhida);
    // Falls back to the first company when the chosen code is not in the list, so the pointer is
    // set either way.
    const Empresa* escolhida = &a.empresas.first();
    for (const Empresa& e : a.empresas)
        if (e.codigo == a.empresaEscolhida)
            escolhida = &e;
    // Filled before the checks below, so their refusals still show which establishment they are
    // about. The loop further down normalises state and registration in the same way; "sp " and
    // "SP" therefore agree.
    est.cnpj = soDigitos(escolhida->cgc);
    est.uf = escolhida->uf.trimmed().toUpper();
    est.inscricaoEstadual = soDigitos(escolhida->inscricaoEstadual);
    est.razaoSocial = escolhida->razaoSocial;
    est.empresas = a.empresas;
    if (est.uf.isEmpty())
        return QStringLiteral("A empresa %1 não tem UF cadastrada.").arg(escolhida->codigo);
    bool diferem = false;
    QStringList empresas;
    for (const Empresa& e : a.empresas) {
        empresas << QStringLiteral("%1 (%2, IE %3)").arg(e.codigo).arg(e.uf.trimmed().toUpper(), soDigitos(e.inscricaoEstadual));
        diferem = diferem || e.uf.trimmed().toUpper() != est.uf || soDigitos(e.inscricaoEstadual) != est.inscricaoEstadual;
    }
    if (diferem)
        return QStringLiteral("As empresas do CGC %1 não são um só estabelecimento: UF ou inscrição estadual diferem entre %2.")
            .arg(est.cnpj, empresas.join(QStringLiteral(", ")));
    return {};
}

// The month's figure from the statements' rows.
QString figura(const Apuracao& a, Exportacao& e)
{
    // Own consumption has one row for the whole establishment: its text is kept exact in
    // valorExato, its rounded cents become the amount to file, and nothing is summed.
    if (a.tipo == TipoEstorno::ConsumoProprio) {
        if (!a.consumo)
            return QStringLiteral("O demonstrativo de consumo próprio não trouxe a linha de %1.").arg(e.periodo());
        const std::optional<Decimal> v = centavosDeTexto(a.consumo->icmsEstornar);
        const std::optional<Decimal> c = centavosDeTexto(a.consumo->credito);
        if (!v || !c)
            return QStringLiteral("O ICMS a estornar de %1 não é um número (\"%2\").").arg(e.periodo(), a.consumo->icmsEstornar);
        e.valorExato = a.consumo->icmsEstornar;
        e.valor = *v;
        e.credito = *c;
        return {};
    }
    if (a.credito.isEmpty())
        return QStringLiteral("O demonstrativo de estorno de créditos não trouxe linhas de %1.").arg(e.periodo());
    // Two totals run side by side: soma adds the exact texts, while e.valor adds amounts already
    // rounded to cents. Two companies with 10.004 each give an exact 20.008 but 20.00 to file, not
    // 20.01. ratearFigura rounds each company the same way, so its groups add up to e.valor.
    Decimal soma;
    for (const LinhaCredito& l : a.credito) {
        // A factor the statement leaves undefined (benefited outputs over no average of outputs
        // without return) is never filed as if it were one.
        if (!l.motivoFator.trimmed().isEmpty() || l.fator.trimmed().isEmpty() || l.estorno.trimmed().isEmpty())
            return QStringLiteral("O fator da empresa %1 em %2 está indefinido: %3. Nenhum estorno foi calculado com ele; "
                                  "corrija as saídas sem retorno do mês ou as suas médias antes de lançar.")
                .arg(l.empresa)
                .arg(e.periodo(), l.motivoFator.trimmed().isEmpty() ? QStringLiteral("o demonstrativo não trouxe o fator")
                                                                    : l.motivoFator.trimmed());
        const std::optional<Decimal> v = centavosDeTexto(l.estorno);
        const std::optional<Decimal> c = centavosDeTexto(l.credito);
        if (!v || !c)
            return QStringLiteral("O estorno da empresa %1 em %2 (%3) ou o seu crédito (%4) não cabe num valor da EFD.")
                .arg(l.empresa)
                .arg(e.periodo(), l.estorno, l.credito);
        soma = soma + *Decimal::parse(l.estorno.trimmed().toStdString());
        e.valor += *v;
        e.credito += *c;
    }
    e.valorExato = QString::fromStdString(soma.toString());
    return {};
}

// The units the figure is spread over: documents or items of the credited inputs, with the ICMS
// the statement counts for them.
QList<ParcelaRateio> unidades(const Apuracao& a, DetalheE113 detalhe)
{
    // Units keep the order of a.entradas, and with it the order of the E113 lines. Without
    // per-item detail one unit stands for a whole document, even when no E113 is wanted, as the
    // allocation and the document checks run all the same.
    QList<ParcelaRateio> out;
    // Holds positions in out rather than pointers, since appending may move the elements.
    QMap<QPair<int, qint64>, qsizetype> porDocumento;
    for (const Movimento& m : a.entradas) {
        // An empty or unreadable counted amount becomes zero and is skipped together with negative
        // ones, so every base that reaches ratear is above zero.
        const Decimal contado = centavosDeTexto(m.contado.isEmpty() ? QStringLiteral("0") : m.contado).value_or(Decimal());
        if (contado <= 0)
            continue;
        const QString item = m.codigoProduto.trimmed().isEmpty() ? m.codigoMaterial.trimmed() : m.codigoProduto.trimmed();
        // Two movements of one note with 10.00 and 5.00 become one unit with base 15.00; per item
        // they stay two units.
        if (detalhe != DetalheE113::PorItem) {
            const auto chave = qMakePair(m.empresa, m.idNota);
            if (const auto it = porDocumento.constFind(chave); it != porDocumento.cend()) {
                out[*it].base += contado;
                continue;
            }
            porDocumento.insert(chave, out.size());
        }
        ParcelaRateio p;
        p.empresa = m.empresa;
        p.idNota = m.idNota;
        p.especie = m.especie.trimmed();
        p.serie = m.serie.trimmed();
        p.numero = m.documento.trimmed();
        p.emissao = m.emissao.date();
        p.cnpj = m.participante;
        p.chave = m.chave.trimmed();
        p.item = detalhe == DetalheE113::PorItem ? item : QString();
        p.descricao = detalhe == DetalheE113::PorItem ? m.descricao : QString();
        p.base = contado;
        out << p;
    }
    return out;
}

// Spreads the figure over the units: each company's amount over its own documents when every
// company's amount can stand alone, else the establishment's figure over all of them.
QString ratearFigura(const Apuracao& a, Exportacao& e)
{
    // Each company's own amount, rounded as figura rounded it. Own consumption leaves the map
    // empty and takes the single group further down.
    QMap<int, Decimal> porEmpresa;
    if (a.tipo == TipoEstorno::Credito)
        for (const LinhaCredito& l : a.credito)
            porEmpresa[l.empresa] += centavosDeTexto(l.estorno).value_or(Decimal());
    QMap<int, Decimal> basePorEmpresa;
    for (const ParcelaRateio& p : std::as_const(e.rateio))
        basePorEmpresa[p.empresa] += p.base;
    // Companies stand alone only if each one with documents has an amount, no amount is negative
    // and each positive amount has a base under it. One failure sends the whole figure to all
    // documents: with 100.00 for company 1, which has no counted ICMS, and 50.00 for company 2,
    // the full 150.00 goes over company 2's documents.
    bool porEmpresaCabe = a.tipo == TipoEstorno::Credito;
    // A factor of the whole establishment gives one amount, under the chosen company's code, for
    // the documents of every company.
    for (auto it = basePorEmpresa.cbegin(); it != basePorEmpresa.cend(); ++it)
        if (!porEmpresa.contains(it.key()))
            porEmpresaCabe = false;
    for (auto it = porEmpresa.cbegin(); it != porEmpresa.cend(); ++it)
        if (it.value() < 0 || (it.value() > 0 && basePorEmpresa.value(it.key()) == 0))
            porEmpresaCabe = false;
    // With a single row the common allocation is the expected outcome, so the warning is for two
    // or more rows only.
    if (a.tipo == TipoEstorno::Credito && !porEmpresaCabe && porEmpresa.size() > 1)
        e.avisos << QStringLiteral("O estorno de uma das empresas não se reparte pelos seus próprios documentos: o valor do "
                                   "estabelecimento foi repartido pelos documentos de todas as empresas.");

    QList<QPair<Decimal, QList<qsizetype>>> grupos;
    if (porEmpresaCabe) {
        for (auto it = porEmpresa.cbegin(); it != porEmpresa.cend(); ++it) {
            QList<qsizetype> indices;
            for (qsizetype i = 0; i < e.rateio.size(); ++i)
                if (e.rateio.at(i).empresa == it.key())
                    indices << i;
            grupos.append({it.value(), indices});
        }
    } else {
        QList<qsizetype> todos;
        for (qsizetype i = 0; i < e.rateio.size(); ++i)
            todos << i;
        grupos.append({e.valor, todos});
    }
    for (const auto& [total, indices] : grupos) {
        // Units of a company with a zero amount keep their initial zero share and get no E113
        // line.
        if (total == 0)
            continue;
        QList<Decimal> bases;
        for (qsizetype i : indices)
            bases << e.rateio.at(i).base;
        const QList<Decimal> partes = ratear(total, bases);
        // No shares means there was no base to spread a non-zero amount over, so the run stops
        // here.
        if (partes.isEmpty())
            return QStringLiteral("Não há ICMS de entradas escrituradas em %1 sobre o qual repartir o estorno de R$ %2.")
                .arg(e.periodo(), valorBr(total));
        for (qsizetype k = 0; k < indices.size(); ++k)
            e.rateio[indices.at(k)].valor = partes.at(k);
    }
    return {};
}

// Model, participant and key of every unit that gets a line.
QString completarDocumentos(const Apuracao& a, Exportacao& e)
{
    QStringList problemas;
    QSet<QString> semModelo;
    int deixadas = 0;
    for (ParcelaRateio& p : e.rateio) {
        // The model is looked up before the share is tested, so a species without one refuses the
        // export even if its documents get no line.
        const std::optional<ModeloDocumento> m = modeloDaEspecie(a.configuracao.modelos, p.especie);
        if (!m) {
            semModelo << p.especie;
            continue;
        }
        p.modelo = m->codigo;
        // replace changes the string in place, hence the copy of the configured pattern: "F{CNPJ}"
        // with the digits 123 gives "F123".
        if (!modeloSemParticipante(p.modelo) && !soDigitos(p.cnpj).isEmpty())
            p.participante = QString(a.configuracao.codigoParticipante).replace(QStringLiteral("{CNPJ}"), soDigitos(p.cnpj));
        if (!m->eletronico)
            p.chave.clear();
        // From here on only units that get a line are checked; a missing participant or a bad key
        // on a zero share stops nothing.
        if (p.valor == 0) {
            ++deixadas;
            continue;
        }
        const QString documento =
            QStringLiteral("%1 série %2 nº %3 da empresa %4").arg(p.modelo, p.serie, p.numero).arg(p.empresa);
        if (!modeloSemParticipante(p.modelo) && p.participante.isEmpty())
            problemas << documento + QStringLiteral(": sem CNPJ ou CPF do participante");
        if (m->eletronico) {
            const QString problema = problemaChave(p.chave, p.modelo, p.serie, p.numero);
            if (!problema.isEmpty())
                problemas << documento + QStringLiteral(": ") + problema;
        }
    }
    if (!semModelo.isEmpty()) {
        // A QSet has no fixed order; sorting makes the same input give the same message.
        QStringList especies = semModelo.values();
        especies.sort();
        return QStringLiteral("Espécie de documento sem modelo da EFD cadastrado: %1.").arg(especies.join(QStringLiteral(", ")));
    }
    if (!problemas.isEmpty()) {
        const qsizetype total = problemas.size();
        // total is taken before the cut: 13 problems show the first 10 and then "e mais 3".
        if (total > 10)
            problemas = problemas.mid(0, 10) << QStringLiteral("e mais %1").arg(total - 10);
        return QStringLiteral("Documentos que não podem ir ao E113:\n") + problemas.join(QLatin1Char('\n'));
    }
    if (deixadas > 0 && e.ajuste->detalhe != DetalheE113::Nenhum && e.ajuste->modo == ModoAjuste::E111)
        e.avisos << QStringLiteral("%1 %2 de parcela zero %3 fora do E113.")
                        .arg(deixadas)
                        .arg(deixadas == 1 ? QStringLiteral("documento") : QStringLiteral("documentos"),
                             deixadas == 1 ? QStringLiteral("ficou") : QStringLiteral("ficaram"));
    return {};
}

} // namespace

QByteArray Exportacao::bytes() const { return codificarLinhas(linhas); }

QString Exportacao::sha256() const
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes(), QCryptographicHash::Sha256).toHex());
}

QString Exportacao::periodo() const { return mesAno(ano, mes); }

// Anything but "03", an empty field included, reads as field 05, so the name means something only
// once exportar has set campoE110.
QString Exportacao::nomeCampoE110() const
{
    return campoE110 == QLatin1String("03") ? QStringLiteral("03 (VL_AJ_DEBITOS)") : QStringLiteral("05 (VL_ESTORNOS_CRED)");
}

Exportacao exportar(const Apuracao& a)
{
    // The rows are copied in before the first check, so a refused or empty month still carries
    // what it was calculated from. situacao starts as Recusada and turns to Lancar only at the
    // very end.
    Exportacao e;
    e.tipo = a.tipo;
    e.ano = a.ano;
    e.mes = a.mes;
    e.consumo = a.consumo;
    e.linhasCredito = a.credito;
    e.devolucoes = a.devolucoes;
    e.saidasPorCfop = a.saidasPorCfop;
    e.janelaMedias = a.janelaMedias;

    if (const QString p = conferirEstabelecimento(a, e.estabelecimento); !p.isEmpty())
        return recusa(e, p);
    if (const QString p = figura(a, e); !p.isEmpty())
        return recusa(e, p);
    // Tests the rounded amount: a statement figure of 0.004 is 0.00 in cents and files nothing. It
    // comes before the setting is chosen, so a zero month needs no valid setting.
    if (e.valor == 0)
        return nada(e, QStringLiteral("O estorno de %1 é zero: nada a lançar.").arg(e.periodo()));
    if (e.valor < 0)
        return recusa(e, QStringLiteral("O estorno de %1 é negativo (R$ %2): as devoluções superam o crédito escriturado, e um "
                                        "estorno negativo não se lança como estorno de crédito.")
                             .arg(e.periodo(), valorBr(e.valor)));

    const EscolhaAjuste escolha = escolherAjuste(a.configuracao.ajustes, e.estabelecimento.uf, a.tipo, a.ano, a.mes);
    if (!escolha.ajuste)
        return recusa(e, escolha.problema);
    e.ajuste = escolha.ajuste;
    const AjusteEstorno& ajuste = *e.ajuste;
    // Comes before the code check, so a setting that files nothing is not refused over its code.
    if (ajuste.modo == ModoAjuste::Nenhum)
        return nada(e, QStringLiteral("A configuração %1 (%2, %3) não lança o estorno no arquivo.")
                           .arg(ajuste.id)
                           .arg(ajuste.uf, nomeTipo(ajuste.tipo)));
    if (const QString p = problemaCodigo(ajuste.modo, ajuste.codigo, e.estabelecimento.uf, a.ano, a.mes, a.configuracao.codigos);
        !p.isEmpty())
        return recusa(e, p);
    for (const CodigoTabela& t : a.configuracao.codigos)
        if (t.codigo == ajuste.codigo)
            e.descricaoCodigo = t.descricao;

    // The order matters: ratearFigura fills the shares of these units, and completarDocumentos
    // reads the shares to tell which units get a line.
    e.rateio = unidades(a, ajuste.detalhe);
    if (const QString p = ratearFigura(a, e); !p.isEmpty())
        return recusa(e, p);
    if (const QString p = problemasDosDocumentos(e); !p.isEmpty())
        return recusa(e, p);
    if (const QString p = completarDocumentos(a, e); !p.isEmpty())
        return recusa(e, p);

    e.descricao = descricaoAjuste(a, e, ajuste);
    if (ajuste.modo == ModoAjuste::E111) {
        e.campoE110 = QStringLiteral("05");
        // E113 lines detail the E111 above them, so the E111 goes in first.
        e.linhas << linhaEfd({QStringLiteral("E111"), ajuste.codigo, e.descricao, valorEfd(e.valor)});
        // Only positive shares are listed. The empty field between series and number is the
        // sub-series, which the units do not carry.
        if (ajuste.detalhe != DetalheE113::Nenhum)
            for (const ParcelaRateio& p : std::as_const(e.rateio))
                if (p.valor > 0)
                    e.linhas << linhaEfd({QStringLiteral("E113"), limparTexto(p.participante, 60), p.modelo,
                                          limparTexto(p.serie, 4), QString(), p.numero, dataEfd(p.emissao),
                                          limparTexto(p.item, 60), valorEfd(p.valor), p.chave});
    } else {
        e.campoE110 = QStringLiteral("03");
        // The amount goes in the ICMS field; item, base, rate and other amounts stay blank. This
        // mode writes no E113, but the allocation stays in the result, where fechamentoDe picks it
        // up.
        e.linhas << linhaEfd(
            {QStringLiteral("C197"), ajuste.codigo, e.descricao, QString(), QString(), QString(), valorEfd(e.valor), QString()});
        NfeAjuste nfe;
        nfe.valor = e.valor;
        nfe.cfop = QStringLiteral("5949");
        // Last day of the month: for February 2025, 1 February becomes 1 March and then 28
        // February. December rolls into the next year and back the same way.
        nfe.data = QDate(a.ano, a.mes, 1).addMonths(1).addDays(-1);
        nfe.informacoes = limparTexto(QStringLiteral("NF-e de ajuste emitida para estorno de crédito de ICMS (%1) de %2, "
                                                     "no valor de R$ %3, sem destaque do imposto. %4")
                                          .arg(nomeTipo(a.tipo), e.periodo(), valorBr(e.valor), ajuste.baseLegal),
                                      2000);
        e.nfe = nfe;
    }
    if (const QString p = problemasDasLinhas(a, e); !p.isEmpty())
        return recusa(e, p);
    e.situacao = Situacao::Lancar;
    return e;
}

} // namespace filing
