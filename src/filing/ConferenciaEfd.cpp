/*
 * Compares an EFD file with an export and gives one row per check, in the order the checks run.
 * The stream is summarised by resumirEfd; record 0000 and block E then go into one list, and the
 * positions found by localizarApuracao index that list. Rows pile up in a Conferencia, so a
 * mismatch is recorded and the run goes on, except when the month's assessment is not found, which
 * ends it early. The adjustment's mode decides the path: C197 is checked through its documents,
 * any other mode through the E111 and the E113 lines below it.
 */
#include "ConferenciaEfd.h"

#include "ApuracaoIcms.h"
#include "ChaveAcesso.h"
#include "CodigoAjuste.h"
#include "ConfiguracaoEfd.h"
#include "LeituraEfd.h"
#include "TextoEfd.h"

#include <QBuffer>
#include <QMap>
#include <QSet>

namespace filing {

using decimal::Decimal;

namespace {

// Shown in place of a value that one side does not have, so that absent never reads as zero.
const QString kAusente = QStringLiteral("—");

// Collects the rows of one run in call order. The helpers differ in what they put in the
// difference column: amounts get a figure, texts leave it empty.
class Conferencia {
public:
    QList<Verificacao> linhas;

    void ok(const QString& grupo, const QString& item, const QString& valor = QString())
    {
        linhas.append({grupo, item, true, valor, valor, QString()});
    }
    void diferente(const QString& grupo, const QString& item, const QString& esperado, const QString& noArquivo,
                   const QString& diferenca = QString())
    {
        linhas.append({grupo, item, false, esperado, noArquivo, diferenca});
    }
    // Amounts: OK when equal, else the difference file minus expected.
    void valor(const QString& grupo, const QString& item, std::optional<Decimal> esperado, std::optional<Decimal> noArquivo)
    {
        // The optionals themselves are compared, not their amounts: both absent is OK, while
        // absent against 0.00 is a difference even though the figure shown is zero. For the
        // subtraction an absent side counts as zero, so nothing expected and 100.00 in the file
        // gives +100.00, and the reverse gives -100.00.
        const QString e = esperado ? valorBr(*esperado) : kAusente;
        const QString a = noArquivo ? valorBr(*noArquivo) : kAusente;
        if (esperado == noArquivo)
            linhas.append({grupo, item, true, e, a, QString()});
        else
            diferente(grupo, item, e, a, valorBr(noArquivo.value_or(Decimal()) - esperado.value_or(Decimal())));
    }
    // Identifying texts: OK when equal.
    void texto(const QString& grupo, const QString& item, const QString& esperado, const QString& noArquivo)
    {
        if (esperado == noArquivo)
            ok(grupo, item, esperado);
        else
            diferente(grupo, item, esperado, noArquivo);
    }
};

// The E113 line's identity: participant, model, series, number, item.
QString chaveE113(const QStringList& campos)
{
    // Positions count from 0 with the record type first, so position n is the layout's field n +
    // 1. value() gives an empty text past the end, so a short line still yields a key. Both sides
    // must build their keys here, or no line would ever pair up.
    return QStringList{campos.value(1), campos.value(2), campos.value(3), campos.value(5), campos.value(7)}.join(
        QLatin1Char('/'));
}

QString rotuloE113(const QStringList& campos)
{
    QString s = QStringLiteral("mod. %1 série %2 nº %3").arg(campos.value(2), campos.value(3), campos.value(5));
    // Item and participant are named only when filled, since an E113 may carry neither.
    if (!campos.value(7).isEmpty())
        s += QStringLiteral(" item %1").arg(campos.value(7));
    if (!campos.value(1).isEmpty())
        s += QStringLiteral(" part. %1").arg(campos.value(1));
    return s;
}

void conferirE113(Conferencia& c, const ArquivoEfd& arquivo, const ApuracaoIcms& ap, int nossoE111, const Exportacao& exp,
                  const ResumoEfd& res)
{
    const QString g = QStringLiteral("E113");
    // Our participant codes as the file's 0150 names the same CNPJ or CPF.
    QHash<QString, QString> codigoNoArquivo;
    // The file may know a participant by another code than ours. If we write 123 and its 0150
    // lists the same document as F01, our line is rewritten to F01 before keys are built;
    // otherwise that one line would show up as both missing and extra. A participant the file's
    // 0150 lacks keeps our code.
    for (const ParcelaRateio& p : exp.rateio)
        if (!p.participante.isEmpty() && res.codigoDoDocumento.contains(soDigitos(p.cnpj)))
            codigoNoArquivo.insert(p.participante, res.codigoDoDocumento.value(soDigitos(p.cnpj)));
    QMap<QString, QStringList> esperados;
    for (const QString& l : exp.linhas)
        if (l.startsWith(QLatin1String("|E113|"))) {
            // The outer bars are cut before splitting, so "|E113|F01|55|1||123|" gives E113 at 0,
            // F01 at 1 and 123 at 5, the positions chaveE113 reads.
            QStringList campos = l.mid(1, l.size() - 2).split(QLatin1Char('|'));
            campos[1] = codigoNoArquivo.value(campos.at(1), campos.at(1));
            esperados.insert(chaveE113(campos), campos);
        }
    QMap<QString, QStringList> doArquivo;
    QList<QStringList> linhasDoArquivo;
    // The lines that belong to our E111 run from the next record to the following E111 or the end
    // of the adjustments. With no E111 of ours (-1) nothing is gathered, and each expected line is
    // reported as missing.
    if (nossoE111 >= 0)
        for (int i = nossoE111 + 1; i < ap.fimAjustes && arquivo.registros.at(i).tipo() != QLatin1String("E111"); ++i)
            if (arquivo.registros.at(i).tipo() == QLatin1String("E113")) {
                // The map keeps one line per key for pairing, the last one read; the list keeps
                // them all for the register checks further down.
                doArquivo.insert(chaveE113(arquivo.registros.at(i).campos), arquivo.registros.at(i).campos);
                linhasDoArquivo << arquivo.registros.at(i).campos;
            }
    int conferem = 0;
    Decimal soma;
    // First pass, from our side: finds missing lines and different amounts. Count and sum take in
    // only the lines that agree, so the summary row shows the matched total and not the expected
    // one.
    for (auto it = esperados.cbegin(); it != esperados.cend(); ++it) {
        const Decimal v = lerValorEfd(it.value().value(8)).value_or(Decimal());
        if (!doArquivo.contains(it.key())) {
            // The difference is file minus expected with nothing in the file, hence the negated
            // amount.
            c.diferente(g, QStringLiteral("Falta no arquivo: ") + rotuloE113(it.value()), valorBr(v), kAusente, valorBr(-v));
            continue;
        }
        const Decimal a = lerValorEfd(doArquivo.value(it.key()).value(8)).value_or(Decimal());
        if (a != v)
            c.diferente(g, QStringLiteral("Valor diferente: ") + rotuloE113(it.value()), valorBr(v), valorBr(a), valorBr(a - v));
        else {
            ++conferem;
            soma += v;
        }
    }
    // Second pass, from the file's side: only keys we do not expect, as the shared ones were
    // settled above.
    for (auto it = doArquivo.cbegin(); it != doArquivo.cend(); ++it)
        if (!esperados.contains(it.key())) {
            const Decimal a = lerValorEfd(it.value().value(8)).value_or(Decimal());
            c.diferente(g, QStringLiteral("Sobra no arquivo: ") + rotuloE113(it.value()), kAusente, valorBr(a), valorBr(a));
        }
    // Left out when neither side has an E113, where a count of zero would say nothing.
    if (!esperados.isEmpty() || !doArquivo.isEmpty())
        c.ok(g, QStringLiteral("%1 linha(s) E113 conferem").arg(conferem), valorBr(soma));

    // The participants, items and keys of the E113 lines under our E111.
    const QString cad = QStringLiteral("Cadastros");
    int semParticipante = 0, semItem = 0, chavesRuins = 0;
    QSet<QString> vistos;
    for (const QStringList& campos : std::as_const(linhasDoArquivo)) {
        const QString part = campos.value(1);
        if (!part.isEmpty() && !res.documentoDoCodigo.contains(part) && !vistos.contains(QStringLiteral("P") + part)) {
            vistos << QStringLiteral("P") + part;
            ++semParticipante;
            c.diferente(cad, QStringLiteral("Participante %1 sem 0150").arg(part), part, kAusente);
        }
        const QString item = campos.value(7);
        if (!item.isEmpty() && !res.itens.contains(item) && !vistos.contains(QStringLiteral("I") + item)) {
            vistos << QStringLiteral("I") + item;
            ++semItem;
            c.diferente(cad, QStringLiteral("Item %1 sem 0200").arg(item), item, kAusente);
        }
        // Keys are checked line by line, without the set, because each is compared with its own
        // line's model, series, number and date. An empty key is skipped.
        const QString chave = campos.value(9);
        if (!chave.isEmpty()) {
            // The participant's document is passed on only when it has 14 digits, the length of a
            // CNPJ. A CPF or a code absent from 0150 goes in as an empty text.
            const QString doc = res.documentoDoCodigo.value(part);
            const QString problema = problemaChaveDocumento(chave, campos.value(2), campos.value(3), campos.value(5),
                                                            doc.size() == 14 ? doc : QString(), lerDataEfd(campos.value(6)));
            if (!problema.isEmpty()) {
                ++chavesRuins;
                c.diferente(cad, QStringLiteral("Chave de %1: %2").arg(rotuloE113(campos), problema),
                            QStringLiteral("chave válida"), chave);
            }
        }
    }
    // These three OK rows also appear when there was no E113 line to look at, since the counters
    // then stay at zero.
    if (semParticipante == 0)
        c.ok(cad, QStringLiteral("Participantes dos E113 no 0150"));
    if (semItem == 0)
        c.ok(cad, QStringLiteral("Itens dos E113 no 0200"));
    if (chavesRuins == 0)
        c.ok(cad, QStringLiteral("Chaves de acesso dos E113 válidas"));
}

} // namespace

// Zero means every row is OK, and an empty list gives zero too.
int diferencas(const QList<Verificacao>& verificacoes)
{
    int n = 0;
    for (const Verificacao& v : verificacoes)
        n += v.ok ? 0 : 1;
    return n;
}

QList<Verificacao> conferir(const QByteArray& efd, const Exportacao& exp)
{
    // Wraps the bytes in a device opened for reading so both overloads share one path. The hash is
    // not asked for here.
    QBuffer b;
    b.setData(efd);
    b.open(QIODevice::ReadOnly);
    return conferir(b, exp);
}

QList<Verificacao> conferir(QIODevice& efd, const Exportacao& exp, QString* sha256)
{
    // A refused export has no figures to compare. It throws with the refusal's reason before the
    // file is read, so sha256 is left untouched.
    if (exp.situacao == Situacao::Recusada)
        throw ErroEfd(exp.motivo);
    // True only when a setting exists, which is what allows the code to be read from it on the
    // next line. In the other modes resumirEfd gets an empty code.
    const bool c197 = exp.ajuste && exp.ajuste->modo == ModoAjuste::C197;
    const ResumoEfd res = resumirEfd(efd, c197 ? exp.ajuste->codigo : QString());
    if (sha256)
        *sha256 = res.sha256;
    ArquivoEfd arquivo;
    // Record 0000 must go in first: first() below relies on it, and the positions in ap count from
    // it.
    arquivo.registros << res.r0000 << res.blocoE;
    Conferencia c;
    const Estabelecimento& est = exp.estabelecimento;

    const QString id = QStringLiteral("Identificação");
    const RegistroEfd& r0000 = arquivo.registros.first();
    c.texto(id, QStringLiteral("CNPJ do 0000"), est.cnpj, soDigitos(r0000.campo(7)));
    c.texto(id, QStringLiteral("UF do 0000"), est.uf, r0000.campo(9));
    // A whole month as MM/AAAA; any other span as the file gives it.
    const QDate de = lerDataEfd(r0000.campo(4)), ate = lerDataEfd(r0000.campo(5));
    // The end must be the day before the same day of the next month: 01/02/2024 plus one month
    // less one day is 29/02/2024, so leap years and month lengths need no table.
    const bool mesInteiro = de.isValid() && de.day() == 1 && ate == de.addMonths(1).addDays(-1);
    c.texto(id, QStringLiteral("Período do 0000"), exp.periodo(),
            mesInteiro ? de.toString(QStringLiteral("MM/yyyy")) : QStringLiteral("%1-%2").arg(r0000.campo(4), r0000.campo(5)));

    const QString estrutura = QStringLiteral("Estrutura");
    const QStringList contadores = res.contadoresErrados();
    if (contadores.isEmpty())
        c.ok(estrutura, QStringLiteral("Contadores E990, 9900, 9990 e 9999"));
    for (const QString& e : contadores)
        c.diferente(estrutura, e, QStringLiteral("conferem"), QStringLiteral("não conferem"));

    ApuracaoIcms ap;
    try {
        // Later checks index the list through ap, so they cannot run without it. The failure
        // becomes a row and the rows gathered so far are returned, which leaves the caller with
        // the identity and counter results.
        ap = localizarApuracao(arquivo, soDigitos(r0000.campo(7)), r0000.campo(9), exp.ano, exp.mes);
    } catch (const ErroEfd& e) {
        c.diferente(QStringLiteral("E110"), QString::fromStdString(e.what()), QStringLiteral("E100 e E110 do mês"), kAusente);
        return c.linhas;
    }
    const RegistroEfd& e110 = arquivo.registros.at(ap.e110);
    const QString codigo = exp.ajuste ? exp.ajuste->codigo : QString();
    const bool lancar = exp.situacao == Situacao::Lancar;

    // Our adjustment
    const QString aj = QStringLiteral("Ajuste");
    int nossoE111 = -1;
    // Stays absent until a line with our code turns up, so an E111 of zero differs from no E111 at
    // all. When the export is not to be posted the expected side is absent too: no line is then
    // OK, and a line found is a difference.
    if (!c197) {
        std::optional<Decimal> noArquivo;
        for (int i : std::as_const(ap.e111))
            if (!codigo.isEmpty() && arquivo.registros.at(i).campo(2) == codigo) {
                noArquivo = noArquivo.value_or(Decimal()) + lerValorEfd(arquivo.registros.at(i).campo(4)).value_or(Decimal());
                // Several E111 may carry our code: their amounts add up, and the first one's
                // position is kept for the E113 check.
                if (nossoE111 < 0)
                    nossoE111 = i;
            }
        c.valor(aj, QStringLiteral("E111 %1 deste estorno").arg(codigo.isEmpty() ? QStringLiteral("(sem código)") : codigo),
                lancar ? std::optional<Decimal>(exp.valor) : std::nullopt, noArquivo);
    } else {
        std::optional<Decimal> noArquivo;
        // The last day of the export's month, found from the first day of the next one.
        const QDate ultimoDia = QDate(exp.ano, exp.mes, 1).addMonths(1).addDays(-1);
        for (const C197Lido& x : res.c197) {
            noArquivo = noArquivo.value_or(Decimal()) + lerValorEfd(x.c197.campo(7)).value_or(Decimal());
            // The NF-e de ajuste: our own issue (IND_EMIT 0), an output (IND_OPER 1), model 55,
            // dated the period's last day.
            const QString esperado = QStringLiteral("C100 de saída, emissão própria, modelo 55, de %1")
                                         .arg(ultimoDia.toString(QStringLiteral("dd/MM/yyyy")));
            const QString item = QStringLiteral("NF-e de ajuste do C197 da linha %1").arg(x.c197.linha);
            // A C197 with no parent C100 still counts in the sum above; only its document row is a
            // difference.
            if (x.c100.campos.isEmpty())
                c.diferente(aj, item, esperado, QStringLiteral("C197 sem C100"));
            else {
                const RegistroEfd& n = x.c100;
                const QString visto = QStringLiteral("C100 da linha %1: IND_OPER %2, IND_EMIT %3, modelo %4, nº %5, de %6")
                                          .arg(n.linha)
                                          .arg(n.campo(2), n.campo(3), n.campo(5), n.campo(8), n.campo(10));
                if (n.campo(2) == QLatin1String("1") && n.campo(3) == QLatin1String("0") && n.campo(5) == QLatin1String("55")
                    && lerDataEfd(n.campo(10)) == ultimoDia)
                    c.ok(aj, item, visto);
                else
                    c.diferente(aj, item, esperado, visto);
            }
        }
        c.valor(aj, QStringLiteral("C197 %1 da NF-e de ajuste").arg(codigo),
                lancar ? std::optional<Decimal>(exp.valor) : std::nullopt, noArquivo);
        // Field 03 adds up the C197 adjustments of the documents: it must hold ours at least.
        const Decimal campo03 = campoE110(e110, 3);
        // Field 03 may hold other adjustments as well, so this is a minimum and not an equality.
        // With 500.00 in C197, a field of 800.00 is OK and one of 300.00 differs by -200.00. With
        // no amount of ours in the file there is no row.
        const Decimal nosso = noArquivo.value_or(Decimal());
        const QString item = QStringLiteral("Campo 03 (VL_AJ_DEBITOS) conta o C197 %1").arg(codigo);
        if (nosso > 0 && campo03 >= nosso)
            c.ok(QStringLiteral("E110"), item, valorBr(campo03));
        else if (nosso > 0)
            c.diferente(QStringLiteral("E110"), item, QStringLiteral("ao menos %1").arg(valorBr(nosso)), valorBr(campo03),
                        valorBr(campo03 - nosso));
    }

    // E110 field 05 and the chain that follows from it
    const QString g110 = QStringLiteral("E110");
    const Decimal soma = somaEstornosE111(arquivo, ap);
    for (int i : std::as_const(ap.e111)) {
        const RegistroEfd& r = arquivo.registros.at(i);
        // Reversals under other codes are part of the sum checked against field 05, so they are
        // listed as OK rows to explain a total larger than ours.
        if (estornoDeCredito(r.campo(2)) && r.campo(2) != codigo)
            c.ok(g110, QStringLiteral("E111 %1 de estorno de crédito, não deste estorno").arg(r.campo(2)),
                 valorBr(lerValorEfd(r.campo(4)).value_or(Decimal())));
    }
    c.valor(g110, QStringLiteral("Campo 05 (VL_ESTORNOS_CRED) = soma dos E111 de estorno de crédito"), soma, campoE110(e110, 5));
    // The chain is worked out from the field 05 the file holds, not from the sum just computed. An
    // error in field 05 is thus reported once, and fields 11, 13 and 14 are judged on whether they
    // follow from it.
    const SaldosE110 s = calcularE110(e110, campoE110(e110, 5));
    c.valor(g110, QStringLiteral("Campo 11 (VL_SLD_APURADO)"), s.saldoApurado, campoE110(e110, 11));
    c.valor(g110, QStringLiteral("Campo 13 (VL_ICMS_RECOLHER)"), s.recolher, campoE110(e110, 13));
    c.valor(g110, QStringLiteral("Campo 14 (VL_SLD_CREDOR_TRANSPORTAR)"), s.credorTransportar, campoE110(e110, 14));

    // Both sides come from the file, so this tests its own consistency and does not depend on our
    // amount.
    c.valor(QStringLiteral("E116"), QStringLiteral("Soma dos E116 (VL_OR) = campos 13 + 15 do E110"),
            campoE110(e110, 13) + campoE110(e110, 15), somaE116(arquivo, ap));

    // Runs last because it needs the position of our E111, which the C197 path never sets.
    if (!c197)
        conferirE113(c, arquivo, ap, nossoE111, exp, res);
    return c.linhas;
}

} // namespace filing
