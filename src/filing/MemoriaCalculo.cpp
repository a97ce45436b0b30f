/*
 * Turns an already worked out Exportacao into printable sections of text rows: a calculation
 * record for the month's reversal, and a report of how it compares with an EFD file. The two
 * document builders call small section helpers in reading order, and those share the formatters at
 * the top. The reversal, averages and factors are taken as given; the additions made here feed
 * total rows and a comparison, and do not change the amount launched. Amounts arrive as text in
 * which blank means "no value", so code that adds them must decide what a blank counts as. A
 * comparison of the two factor bases can be inserted later into a document that is already built.
 */
#include "MemoriaCalculo.h"

#include "TextoEfd.h"
#include "decimal/Decimal.h"

#include <QMap>

namespace filing {

using decimal::Decimal;

namespace {

// An invalid date gives an empty text, because QDate formats it so; callers that can meet one test
// isValid() first, as the validity row does.
QString data(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

QString quandoTexto(const QDateTime& t) { return t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }

// An access key in blocks of four digits, as printed on the documents: it wraps inside a column.
QString chaveEmBlocos(const QString& chave)
{
    // A 44-digit key becomes 11 blocks joined by 10 spaces, 54 characters in all. A length that is
    // not a multiple of four leaves a shorter last block, and an empty key gives an empty text.
    QStringList blocos;
    for (qsizetype i = 0; i < chave.size(); i += 4)
        blocos << chave.mid(i, 4);
    return blocos.join(QLatin1Char(' '));
}

// A SHA-256 in two halves of 32 digits, one under the other: 64 digits are wider than the column.
QString hashEmLinhas(const QString& hash)
{
    // A text of up to 32 characters is returned whole, so an absent or short hash does not gain an
    // empty second line.
    return hash.size() <= 32 ? hash : hash.left(32) + QStringLiteral("\n        ") + hash.mid(32);
}

// A statement's amount as printed, or a dash for none.
QString numero(const QString& decimal, int casas = 2)
{
    // The test is on the text, not on its value: "0" is an amount and is printed as one, while
    // blank or spaces mean the statement had no figure.
    return decimal.trimmed().isEmpty() ? QStringLiteral("—") : decimalBr(decimal, casas);
}

// A factor in full, as the statement worked it out, or to `casas` decimals where a column is narrow.
QString percentual(const QString& fator, int casas = -1)
{
    // A blank factor comes back as a dash with no percent sign. Callers that cut the last
    // character to respace the sign count on a factor being there.
    if (fator.trimmed().isEmpty())
        return QStringLiteral("—");
    // A negative `casas` keeps the digits as given. A factor that does not parse is also passed on
    // as it stands, so the page shows the stored text instead of a zero.
    const std::optional<Decimal> d = Decimal::parse(fator.trimmed().toStdString());
    const QString texto = casas < 0 || !d ? fator : QString::fromStdString(d->rounded(casas).toString());
    return decimalBr(texto, 2) + QLatin1Char('%');
}

// The code is padded to two digits when the company is found, as in "01 - name". A code that is
// not among the establishment's companies still gets a row, with its bare number.
QString nomeEmpresa(const Estabelecimento& est, int codigo)
{
    for (const Empresa& e : est.empresas)
        if (e.codigo == codigo)
            return QStringLiteral("%1 - %2").arg(codigo, 2, 10, QLatin1Char('0')).arg(e.razaoSocial);
    return QString::number(codigo);
}

// The heading lines shared by both documents, so that the calculation record and the check
// identify the establishment, period and type in the same words.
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
    // The four parts are title, table flag, column headings and rows. Here the flag is false and
    // there are no headings, because the rows are label and value pairs. Sections with the flag
    // true give six headings, padded with empty ones, though their rows may be shorter.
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

// A factor in a formula: four decimals and a spaced percent sign ("12,0394 %").
QString fatorFormula(const QString& fator)
{
    // Blank has to be caught before the cut: percentual() would return just a dash, and chopped(1)
    // would remove it. Otherwise the last character is the percent sign, which is put back after a
    // space.
    return fator.trimmed().isEmpty() ? QStringLiteral("indefinido") : percentual(fator, 4).chopped(1) + QStringLiteral(" %");
}

// Blank or unreadable text counts as zero here, which keeps a sum going. Code that must tell "no
// value" from zero, such as the count of months in the averages, has to test the text before
// calling this.
Decimal dec(const QString& texto) { return Decimal::parse(texto.trimmed().toStdString()).value_or(Decimal()); }

// Takes the exact sum, and unlike numero() has no dash for an empty one: a total over nothing is
// printed as a zero amount.
QString somaTexto(const Decimal& d, int casas = 2) { return decimalBr(QString::fromStdString(d.toString()), casas); }

SecaoRelatorio apuracaoConsumo(const Exportacao& e)
{
    SecaoRelatorio s{
        QStringLiteral("Apuração do mês (demonstrativo de consumo próprio, todas as empresas do CGC)"), false, {}, {}};
    // Without the statement's line the section keeps its title and has no rows. The return must
    // stay ahead of the dereference below.
    if (!e.consumo)
        return s;
    const LinhaConsumo& c = *e.consumo;
    s.linhas << QStringList{QStringLiteral("Faturamento - consumo próprio"), numero(c.consumoProprio)};
    s.linhas << QStringList{QStringLiteral("Total faturamento"), numero(c.faturamento)};
    // The factor is shown here with all its digits, and to four places in the product further
    // down; this row is where the complete one can be read.
    s.linhas << QStringList{
        QStringLiteral("Fator = consumo ÷ faturamento × 100"),
        QStringLiteral("%1 ÷ %2 × 100 = %3")
            .arg(numero(c.consumoProprio), numero(c.faturamento), percentual(c.fator).chopped(1) + QStringLiteral(" %"))};
    s.linhas << QStringList{QStringLiteral("ICMS - insumos escriturado"), numero(c.escriturado)};
    s.linhas << QStringList{QStringLiteral("ICMS - insumos devolução"), numero(c.devolucao)};
    s.linhas << QStringList{QStringLiteral("Crédito = escriturado - devolução"),
                            QStringLiteral("%1 - %2 = %3").arg(numero(c.escriturado), numero(c.devolucao), numero(c.credito))};
    // The result is e.valor, not a product worked out here, so redoing it with the printed factor
    // may miss by some cents. With a factor of 12.03944 and a credit of 1,000,000.00, the row
    // shows 12.0394 %, which gives 120,394.00, while the full factor gives 120,394.40. The
    // rounding row below explains this to the reader.
    s.linhas << QStringList{QStringLiteral("ICMS a estornar = crédito × fator"),
                            QStringLiteral("%1 × %2 = %3").arg(numero(c.credito), fatorFormula(c.fator), valorBr(e.valor))};
    s.linhas << QStringList{QStringLiteral("Arredondamento"),
                            QStringLiteral("valor exato %1 (do fator completo) arredondado a duas casas, metade para longe do "
                                           "zero: %2")
                                .arg(numero(c.icmsEstornar, 2), valorBr(e.valor))};
    return s;
}

// Returns two sections built from the same lines: a compact table with a row per company, and the
// formulas behind those rows. Both end on e.valor, so they agree on the establishment's figure.
QList<SecaoRelatorio> apuracaoCredito(const Exportacao& e)
{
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
    // The credit and the reversal come from the export, not from adding the rows. The averages and
    // the factor stay blank because they belong to a company and have no meaning as a sum.
    s.linhas << QStringList{QStringLiteral("Estabelecimento (soma dos estornos)"),
                            valorBr(e.credito),
                            QString(),
                            QString(),
                            QString(),
                            valorBr(e.valor)};
    SecaoRelatorio a{QStringLiteral("Fórmulas por empresa, com os valores do mês"), false, {}, {}};
    // Collects the reversals as already formatted text, in the order of the companies, to spell
    // out the establishment's sum below.
    QStringList parcelas;
    for (const LinhaCredito& l : e.linhasCredito) {
        const QString empresa = QStringLiteral("Empresa %1: ").arg(l.empresa);
        a.linhas << QStringList{empresa + QStringLiteral("saídas do mês"),
                                QStringLiteral("saídas beneficiadas %1; saídas sem retorno %2")
                                    .arg(numero(l.saidasBeneficiadas), numero(l.saidaSemRetorno))};
        a.linhas << QStringList{empresa + QStringLiteral("fator"),
                                QStringLiteral("média das saídas beneficiadas %1 ÷ média das saídas sem retorno %2 × 100 = %3")
                                    .arg(numero(l.mediaSaidas, 3), numero(l.mediaSemRetorno, 3),
                                         l.fator.trimmed().isEmpty() ? QStringLiteral("indefinido")
                                                                     : percentual(l.fator).chopped(1) + QStringLiteral(" %"))};
        a.linhas << QStringList{empresa + QStringLiteral("crédito"),
                                QStringLiteral("escriturado %1 - devolução %2 = %3")
                                    .arg(numero(l.escriturado), numero(l.devolucao), numero(l.credito))};
        // A month whose returns exceed the credit gives a negative credit: 100.00 booked less
        // 130.00 returned is -30.00. The note tells the reader the amount is to be deducted. A
        // blank credit is read as zero and gets no note.
        const bool negativo = dec(l.credito).isNegative();
        a.linhas << QStringList{empresa + QStringLiteral("estorno = crédito × fator"),
                                QStringLiteral("%1 × %2 = %3%4")
                                    .arg(numero(l.credito), fatorFormula(l.fator), numero(l.estorno),
                                         negativo ? QStringLiteral(" (devoluções acima do crédito: a deduzir)") : QString())};
        a.linhas << QStringList{
            empresa + QStringLiteral("crédito apropriado"),
            QStringLiteral("%1 - %2 = %3").arg(numero(l.credito), numero(l.estorno), numero(l.creditoApropriado))};
        parcelas << numero(l.estorno);
    }
    // With a single company the sum would repeat its own reversal, so the row appears from two
    // companies up, as in "10,00 + 5,00 = 15,00".
    if (parcelas.size() > 1)
        a.linhas << QStringList{QStringLiteral("Estabelecimento"),
                                QStringLiteral("%1 = %2").arg(parcelas.join(QStringLiteral(" + ")), valorBr(e.valor))};
    a.linhas << QStringList{
        QStringLiteral("Arredondamento"),
        QStringLiteral("cada estorno vem do demonstrativo arredondado a duas casas (metade para longe do zero); "
                       "o valor do estabelecimento é a soma deles")};
    return {s, a};
}

// The month's outputs behind the factor, per CFOP: each CFOP's line, a subtotal per CFOP group
// (5.1xx, 6.9xx, ...) where the group has more than one, and per company for the credit reversal.
SecaoRelatorio saidasPorCfop(const Exportacao& e)
{
    // The same two columns carry different things by type: own consumption and total billing, or
    // benefited outputs and outputs without returns. This flag also decides whether companies are
    // kept apart.
    const bool consumo = e.tipo == TipoEstorno::ConsumoProprio;
    SecaoRelatorio s{consumo ? QStringLiteral("Composição do fator: saídas do mês por CFOP (todas as empresas do CGC)")
                             : QStringLiteral("Composição das médias: saídas do mês por empresa e CFOP"),
                     true,
                     {QStringLiteral("CFOP"), consumo ? QStringLiteral("Consumo próprio") : QStringLiteral("Saídas benef."),
                      consumo ? QStringLiteral("Faturamento") : QStringLiteral("Saídas s/ retorno"), QString(), QString(),
                      QString()},
                     {}};
    // Sorted maps do the ordering: companies by number, then CFOPs by text. CFOPs with the same
    // first two digits therefore come out next to each other, which the group subtotals rely on;
    // an unordered map would split a group into several.
    QMap<int, QMap<QString, QPair<Decimal, Decimal>>> porEmpresa;
    for (const SaidasCfop& x : e.saidasPorCfop) {
        // For own consumption every company falls under key 0, so a CFOP used by two companies
        // becomes one row. A new key starts with two zero sums, and repeated rows for the same key
        // are added up.
        auto& par = porEmpresa[consumo ? 0 : x.empresa][x.cfop];
        par.first = par.first + dec(x.primeira);
        par.second = par.second + dec(x.segunda);
    }
    // Puts the dot after the first digit, "5102" to "5.102". A code of any other length is shown
    // as it was stored.
    auto cfopTexto = [](const QString& c) { return c.size() == 4 ? c.left(1) + QLatin1Char('.') + c.mid(1) : c; };
    Decimal total1, total2;
    for (auto emp = porEmpresa.cbegin(); emp != porEmpresa.cend(); ++emp) {
        Decimal emp1, emp2, grupo1, grupo2;
        QString grupo;
        int noGrupo = 0;
        // Prints the subtotal for the group just finished and clears its sums. A group with one
        // row gets no subtotal, but the clearing must still happen, or its amounts would leak into
        // the next group. It reads `grupo`, so it has to run before that takes the new prefix.
        auto fecharGrupo = [&] {
            if (noGrupo > 1)
                s.linhas << QStringList{QStringLiteral("Subtotal do grupo %1.%2xx").arg(grupo.left(1), grupo.mid(1, 1)),
                                        somaTexto(grupo1), somaTexto(grupo2)};
            grupo1 = grupo2 = Decimal();
            noGrupo = 0;
        };
        for (auto it = emp->cbegin(); it != emp->cend(); ++it) {
            // The first two digits are the group. Take 5101 with 100, 5102 with 50 and 6101 with
            // 30: the change to "61" prints a 5.1xx subtotal of 150, and 6.101 gets none. On a
            // company's first CFOP the prefix is still empty and no row has been counted, so
            // closing prints nothing.
            if (it.key().left(2) != grupo) {
                fecharGrupo();
                grupo = it.key().left(2);
            }
            ++noGrupo;
            const QString rotulo = consumo ? cfopTexto(it.key())
                                           : QStringLiteral("Empresa %1 - CFOP %2").arg(emp.key()).arg(cfopTexto(it.key()));
            s.linhas << QStringList{rotulo, somaTexto(it.value().first), somaTexto(it.value().second)};
            grupo1 = grupo1 + it.value().first;
            grupo2 = grupo2 + it.value().second;
            emp1 = emp1 + it.value().first;
            emp2 = emp2 + it.value().second;
        }
        // No change of prefix follows the last CFOP, so its group is closed here. It must come
        // before the company's total to print above it.
        fecharGrupo();
        // Own consumption has the single key 0, whose total would be the same as the final row.
        if (!consumo)
            s.linhas << QStringList{QStringLiteral("Total da empresa %1").arg(emp.key()), somaTexto(emp1), somaTexto(emp2)};
        total1 = total1 + emp1;
        total2 = total2 + emp2;
    }
    s.linhas << QStringList{consumo ? QStringLiteral("Total (o demonstrativo: consumo próprio e faturamento)")
                                    : QStringLiteral("Total do estabelecimento"),
                            somaTexto(total1), somaTexto(total2)};
    return s;
}

// Pads the month to two digits, so month 3 of 2024 reads 03/2024.
QString mesTexto(int ano, int mes) { return QStringLiteral("%1/%2").arg(mes, 2, 10, QLatin1Char('0')).arg(ano); }

// The twelve months of each company's averages: the month's own outputs and the stored totals of
// the eleven before it (a month without a stored total does not count), their sums, the averages
// the statement worked out and the factor they give.
QList<SecaoRelatorio> janelaMedias(const Exportacao& e)
{
    // One section per company. The sums and month counts are made here, while the averages and the
    // factor are the statement's own, which lets a reader check one against the other.
    QList<SecaoRelatorio> out;
    for (const LinhaCredito& l : e.linhasCredito) {
        SecaoRelatorio s{
            QStringLiteral("Médias de doze meses da empresa %1 (saídas beneficiadas e saídas sem retorno)").arg(l.empresa),
            true,
            {QStringLiteral("Mês"), QStringLiteral("Saídas benef."), QStringLiteral("Saídas s/ retorno"), QString(), QString(),
             QString()},
            {}};
        Decimal somaB, somaR;
        // The columns are counted apart, because a month may have a value in one and not in the
        // other; each average then has its own divisor.
        int nB = 0, nR = 0;
        for (const MesMedia& m : e.janelaMedias) {
            // The window holds the months of all companies in one list, so each company's section
            // picks out its own and keeps the order they are in.
            if (m.empresa != l.empresa)
                continue;
            QString rotulo = mesTexto(m.ano, m.mes);
            // The month being closed is labelled first, so even with both values blank it is not
            // described as lacking a stored total.
            if (m.doMes)
                rotulo += QStringLiteral(" (o mês, do demonstrativo)");
            else if (m.beneficiadas.isEmpty() && m.semRetorno.isEmpty())
                rotulo += QStringLiteral(" (sem total registrado: não conta)");
            s.linhas << QStringList{rotulo, numero(m.beneficiadas), numero(m.semRetorno)};
            // A stored "0" adds nothing but counts as a month, and that lowers the average; a
            // blank is left out of both. With a sum of 1,100.00, eleven months with values give
            // 100.000, while a twelfth holding zero would give 91.667.
            if (!m.beneficiadas.trimmed().isEmpty()) {
                somaB = somaB + dec(m.beneficiadas);
                ++nB;
            }
            if (!m.semRetorno.trimmed().isEmpty()) {
                somaR = somaR + dec(m.semRetorno);
                ++nR;
            }
        }
        s.linhas << QStringList{QStringLiteral("Soma (meses com valor: %1 e %2)").arg(nB).arg(nR), somaTexto(somaB),
                                somaTexto(somaR)};
        s.linhas << QStringList{QStringLiteral("Média = soma ÷ meses com valor (três casas)"), numero(l.mediaSaidas, 3),
                                numero(l.mediaSemRetorno, 3)};
        s.linhas << QStringList{QStringLiteral("Fator = média benef. ÷ média s/ retorno × 100"),
                                l.fator.trimmed().isEmpty() ? QStringLiteral("indefinido") : percentual(l.fator, 4)};
        out << s;
    }
    return out;
}

// Gives both types the same return shape, so that the caller can append the result without knowing
// how many sections there are: one for own consumption, two for credit.
QList<SecaoRelatorio> apuracao(const Exportacao& e)
{
    if (e.tipo == TipoEstorno::ConsumoProprio)
        return {apuracaoConsumo(e)};
    return apuracaoCredito(e);
}

SecaoRelatorio configuracao(const Exportacao& e)
{
    SecaoRelatorio s{QStringLiteral("Configuração usada"), false, {}, {}};
    // A month without a configuration still gets the section, saying so. Returning here also keeps
    // the dereference below from reading an empty optional.
    if (!e.ajuste) {
        s.linhas << QStringList{QStringLiteral("Configuração"), QStringLiteral("nenhuma")};
        return s;
    }
    const AjusteEstorno& a = *e.ajuste;
    s.linhas << QStringList{QStringLiteral("Configuração"), QStringLiteral("nº %1, versão %2").arg(a.id).arg(a.versao)};
    s.linhas << QStringList{QStringLiteral("UF e tipo"), QStringLiteral("%1 - %2").arg(a.uf, nomeTipo(a.tipo))};
    // An end date that is not valid means the configuration is open-ended, and the row then names
    // the start alone.
    s.linhas << QStringList{QStringLiteral("Validade"), a.fim.isValid()
                                                            ? QStringLiteral("%1 a %2").arg(data(a.inicio), data(a.fim))
                                                            : QStringLiteral("a partir de %1").arg(data(a.inicio))};
    s.linhas << QStringList{QStringLiteral("Modo"), a.modo == ModoAjuste::E111 ? QStringLiteral("E111 (ajuste da apuração)")
                                                    : a.modo == ModoAjuste::C197
                                                        ? QStringLiteral("C197 com NF-e de ajuste")
                                                        : QStringLiteral("nenhum lançamento no arquivo")};
    // With the mode that posts nothing to the file there is no adjustment code to show. Otherwise
    // the description is added when known, and the bare code stands when it is not.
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
    // A month that is not to be posted shows its reason and stops there. No value, E110 field or
    // line is printed, so a refused month cannot be read as one with an entry to make.
    if (e.situacao != Situacao::Lancar) {
        s.linhas << QStringList{
            e.situacao == Situacao::NadaALancar ? QStringLiteral("Nada a lançar") : QStringLiteral("Recusado"), e.motivo};
        return s;
    }
    s.linhas << QStringList{QStringLiteral("Valor"), valorBr(e.valor)};
    s.linhas << QStringList{QStringLiteral("E110"),
                            QStringLiteral("campo %1 recebe %2").arg(e.nomeCampoE110(), valorBr(e.valor))};
    s.linhas << QStringList{QStringLiteral("Descrição"), e.descricao};
    // Lines are numbered from 1 in the order of the export, which is the order they are to be read
    // in.
    int n = 0;
    for (const QString& l : e.linhas)
        s.linhas << QStringList{QStringLiteral("Linha %1").arg(++n), l};
    // The adjustment invoice is optional, and its rows appear when the export carries one.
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
    // The punctuation is stripped first, since cnpjFormatado() chooses the format by length. The
    // participant code is part of this line, so it is not shown when there is no CNPJ.
    if (!p.cnpj.isEmpty())
        s += QStringLiteral("\nparticipante %1%2")
                 .arg(cnpjFormatado(soDigitos(p.cnpj)),
                      p.participante.isEmpty() ? QString() : QStringLiteral(" (código %1)").arg(p.participante));
    if (!p.chave.isEmpty())
        s += QStringLiteral("\nchave %1").arg(chaveEmBlocos(p.chave));
    return s;
}

SecaoRelatorio rateio(const Exportacao& e)
{
    SecaoRelatorio s{QStringLiteral("Rateio pelo ICMS das entradas escrituradas (maior resto)"),
                     true,
                     {QStringLiteral("Documento"), QStringLiteral("Empresa"), QStringLiteral("ICMS contado"),
                      QStringLiteral("Parcela"), QStringLiteral("No E113"), QString()},
                     {}};
    // Says whether this month's entry details its documents in E113: it must be posted, in E111
    // mode, with some detail chosen. The order of the tests matters, because `ajuste` is optional
    // and is read after the check that it is set.
    const bool e113 = e.situacao == Situacao::Lancar && e.ajuste && e.ajuste->modo == ModoAjuste::E111
                      && e.ajuste->detalhe != DetalheE113::Nenhum;
    Decimal base, valor;
    for (const ParcelaRateio& p : e.rateio) {
        // A document whose share came to zero is listed but marked as not in E113, so the table
        // can have more rows marked "não" than the mode alone would explain.
        s.linhas << QStringList{documentoTexto(p), QString::number(p.empresa), valorBr(p.base), valorBr(p.valor),
                                e113 && p.valor > 0 ? QStringLiteral("sim") : QStringLiteral("não")};
        base += p.base;
        valor += p.valor;
    }
    // Both totals are added from the rows above, and the count is of rows, not of distinct
    // documents.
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
    Decimal total;
    for (const Movimento& m : e.devolucoes) {
        // A counted amount that cannot be read is taken as zero, in the row and in the total
        // alike, so the two stay consistent. The document's own ICMS goes through numero() and
        // shows a dash when blank.
        const Decimal contado = centavosDeTexto(m.contado).value_or(Decimal());
        total += contado;
        QString doc = QStringLiteral("%1 série %2 nº %3 de %4\n%5 %6")
                          .arg(m.especie, m.serie, m.documento, m.emissao.date().toString(QStringLiteral("dd/MM/yyyy")),
                               m.codigoMaterial, m.descricao);
        // A missing participant is stated in words, where a missing key is just left out.
        doc += m.participante.trimmed().isEmpty()
                   ? QStringLiteral("\nparticipante não informado no documento")
                   : QStringLiteral("\nparticipante %1").arg(cnpjFormatado(soDigitos(m.participante)));
        if (!m.chave.trimmed().isEmpty())
            doc += QStringLiteral("\nchave %1").arg(chaveEmBlocos(m.chave.trimmed()));
        s.linhas << QStringList{doc, QString::number(m.empresa), numero(m.valorIcms), valorBr(contado)};
    }
    // The total covers the counted ICMS alone. The ICMS column stays blank, because an item may
    // count for a different amount than its document shows.
    s.linhas << QStringList{QStringLiteral("Total (%1 item(ns))").arg(e.devolucoes.size()), QString(), QString(), valorBr(total)};
    return s;
}

// Compares a stored closing with the month as it is now. The comparison itself is oQueMudou();
// this lays its result out.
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
            s.linhas << QStringList{
                QStringLiteral("%1\nfechado %2\nagora %3").arg(x.item, hashEmLinhas(x.fechado), hashEmLinhas(x.agora)), QString(),
                QString(), QString()};
        else
            s.linhas << QStringList{x.item, x.fechado, x.agora, x.diferenca};
    }
    // No differences still produce a row, so that an empty table is not mistaken for a comparison
    // that was not made.
    if (m.isEmpty())
        s.linhas << QStringList{QStringLiteral("Nada mudou: valor %1, mesmas linhas e mesma configuração").arg(valorBr(f.valor))};
    return s;
}

// Who issued the record and when, the lines' SHA-256, and the signatures of who prepared it, who
// reviewed it and the accountant in charge: one section, so that the hash never stands alone.
SecaoRelatorio emissaoEAssinaturas(const Exportacao& e, const QString& usuario, const QDateTime& quando)
{
    SecaoRelatorio s{QStringLiteral("Emissão e responsáveis"), false, {}, {}};
    s.linhas << QStringList{QStringLiteral("Usuário"), usuario};
    s.linhas << QStringList{QStringLiteral("Data e hora"), quandoTexto(quando)};
    // The hash is shown when there is an entry to post, since it identifies the posted lines.
    if (e.situacao == Situacao::Lancar)
        s.linhas << QStringList{QStringLiteral("SHA-256 das linhas"), e.sha256()};
    s.linhas << linhasDeAssinatura(usuario);
    return s;
}

} // namespace

// Expects digits only. Fourteen are set as a CNPJ, 12345678901234 to 12.345.678/9012-34, and
// eleven as a CPF, 12345678901 to 123.456.789-01. Anything else is returned unchanged, including
// an empty text or one that already has punctuation. The check digits are not verified.
QString cnpjFormatado(const QString& d)
{
    if (d.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5").arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
    if (d.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
    return d;
}

// Sections are appended in the order they are read: who, how the amount came about, the settings,
// the entry, its supporting documents, what changed since closing, and the signatures at the end.
// Those that depend on optional data are left out when it is absent. The time is passed in, so the
// same inputs give the same document.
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
    if (!e.saidasPorCfop.isEmpty())
        d.secoes << saidasPorCfop(e);
    // The twelve-month averages belong to the credit reversal; own consumption takes its factor
    // from the month's figures alone.
    if (e.tipo == TipoEstorno::Credito)
        d.secoes << janelaMedias(e);
    d.secoes << configuracao(e);
    d.secoes << lancamento(e);
    if (!e.rateio.isEmpty())
        d.secoes << rateio(e);
    if (!e.devolucoes.isEmpty())
        d.secoes << devolucoes(e);
    // Present when the month has a stored closing to compare with.
    if (fechado)
        d.secoes << movimento(*fechado, e);
    d.secoes << emissaoEAssinaturas(e, usuario, quando);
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
    // The count drives the result row in the summary: zero prints that all checks agree, anything
    // else prints the count over the number of checks.
    const int n = diferencas(verificacoes);
    SecaoRelatorio resumo{QStringLiteral("Resumo"), false, {}, {}};
    resumo.linhas << QStringList{QStringLiteral("Arquivo"), arquivo};
    // Reads `ajuste` without testing it, so an export in the Lancar situation must carry its
    // configuration. Any other situation shows the reason instead of the amount.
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
    // Maps a group's name to the position of its section. The sections follow the order in which
    // groups first appear, not the map's alphabetical order. A position is kept instead of a
    // reference because appending to the list may move its elements.
    QMap<QString, int> ordem;
    for (const Verificacao& v : verificacoes) {
        if (!ordem.contains(v.grupo)) {
            // Taken before the append, so it is the index the new section will get. The summary is
            // at 0, which makes the first group 1.
            ordem.insert(v.grupo, static_cast<int>(d.secoes.size()));
            d.secoes << SecaoRelatorio{v.grupo,
                                       true,
                                       {QStringLiteral("Verificação"), QStringLiteral("Situação"), QStringLiteral("Esperado"),
                                        QStringLiteral("No arquivo"), QStringLiteral("Diferença"), QString()},
                                       {}};
        }
        // Looking the section up by group lets the checks arrive interleaved: a later one for an
        // earlier group still lands in that group's table.
        d.secoes[ordem.value(v.grupo)].linhas << QStringList{v.item, v.ok ? QStringLiteral("OK") : QStringLiteral("DIFERENÇA"),
                                                             v.esperado, v.noArquivo, v.diferenca};
    }
    return d;
}

// Changes a document that has already been built, adding a table of the reversal under both factor
// bases and a section that explains the difference.
void acrescentarBasesFator(DocumentoSecoes& memoria, const ComparacaoBasesFator& c)
{
    SecaoRelatorio t{QStringLiteral("O estorno nas duas bases do fator"),
                     true,
                     {QStringLiteral("Base do fator"), QStringLiteral("Crédito"), QStringLiteral("Média saídas benef."),
                      QStringLiteral("Média s/ retorno"), QStringLiteral("Fator"), QStringLiteral("Estorno")},
                     {}};
    // The factor to four places at most, the same text from either server's number of digits.
    auto fator = [](const QString& f) {
        // Rounds first and trims after, so 12.039400 and 12.0394 come to the same text. A factor
        // that does not parse is shown as a dash.
        const std::optional<Decimal> d = Decimal::parse(f.trimmed().toStdString());
        return d ? decimalBr(QString::fromStdString(d->rounded(4).trimmed(2).toString()), 2) + QLatin1Char('%')
                 : QStringLiteral("—");
    };
    // One row layout for both bases. A reason recorded against the factor makes the factor and the
    // reversal "indefinido", whatever text their fields hold.
    auto linha = [&fator](const QString& nome, const LinhaCredito& l) {
        return QStringList{nome,
                           numero(l.credito),
                           numero(l.mediaSaidas, 3),
                           numero(l.mediaSemRetorno, 3),
                           l.motivoFator.trimmed().isEmpty() ? fator(l.fator) : QStringLiteral("indefinido"),
                           l.motivoFator.trimmed().isEmpty() ? numero(l.estorno) : QStringLiteral("indefinido")};
    };
    Decimal credito, estorno;
    // One company without a readable reversal makes the whole sum undefined, since a partial sum
    // would pass for the establishment's amount. An unreadable credit, by contrast, counts as
    // zero.
    bool definido = true;
    for (const LinhaCredito& l : c.porEmpresa) {
        t.linhas << linha(QStringLiteral("Por código de empresa: empresa %1").arg(l.empresa), l);
        credito = credito + Decimal::parse(l.credito.trimmed().toStdString()).value_or(Decimal());
        const std::optional<Decimal> e = Decimal::parse(l.estorno.trimmed().toStdString());
        definido = definido && e.has_value();
        if (e)
            estorno = estorno + *e;
    }
    // Left blank when undefined, so that it does not parse below and the difference row is
    // skipped.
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
    // The difference uses the first establishment line, though the table above prints all of them;
    // with none there is nothing to compare.
    const QString outro = c.porEstabelecimento.isEmpty() ? QString() : c.porEstabelecimento.first().estorno.trimmed();
    const std::optional<Decimal> a = Decimal::parse(somaEstorno.toStdString());
    const std::optional<Decimal> b = Decimal::parse(outro.toStdString());
    // Say one company has credit 1,000 and averages 50 over 100, another credit 100 and 10 over
    // 100. By company that is 500 + 10 = 510; by establishment, 60 over 200 is 30 %, and 30 % of
    // 1,100 is 330. The row shows -180, establishment minus companies.
    if (a && b)
        p.linhas << QStringList{QStringLiteral("Diferença"), numero(QString::fromStdString((*b - *a).toString()))
                                                                 + QStringLiteral(" (estabelecimento menos empresas)")};
    p.linhas << QStringList{
        QStringLiteral("Por que"),
        QStringLiteral("Por código de empresa, cada empresa aplica ao seu próprio crédito o fator das suas próprias médias "
                       "(saídas beneficiadas sobre saídas sem retorno). Por estabelecimento, um só fator, das médias de todas "
                       "as empresas do CGC somadas, aplica-se ao crédito somado. Os dois valores coincidem quando as empresas "
                       "têm a mesma proporção entre saídas beneficiadas e saídas sem retorno; diferem quando o crédito de uma "
                       "empresa pesa mais do que as suas saídas na soma.")};

    // Starts at the end of the document, where the sections go if no title matches. The loop does
    // not stop at a match, so the last matching section decides the place.
    qsizetype depois = memoria.secoes.size();
    for (qsizetype i = 0; i < memoria.secoes.size(); ++i)
        if (memoria.secoes.at(i).titulo.startsWith(QStringLiteral("Detalhe da apuração")))
            depois = i + 1;
    // Both go in at the same position, the explanation first, so that the table pushes it down and
    // ends up above it. With position 3, the table finishes at 3 and the explanation at 4;
    // swapping the two calls would reverse them.
    memoria.secoes.insert(depois, p);
    memoria.secoes.insert(depois, t);
}

} // namespace filing
