// The merge and the check on complete month files as an ERP exports them: every case of the table
// leaves a file that keeps the Guia Prático's whole-file rules, as read by an independent checker
// (EfdCompleta.h); the E110 balance fields; E116; the input's encodings and damage; fields that
// would forge a line; access keys and template settings.

#include "EfdCompleta.h"
#include "FilingSamples.h"

#include "filing/ApuracaoIcms.h"
#include "filing/ConferenciaEfd.h"
#include "filing/Exportacao.h"
#include "filing/LeituraEfd.h"
#include "filing/MesclagemEfd.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>

using namespace filing;

namespace {

// The two issuers the tests work with. Their digits are also written out inside expected messages
// and record lines further down, so changing one here means changing those strings too.
const QString kCnpjA = QStringLiteral("29960102000130");
const QString kCnpjB = QStringLiteral("36429326000186");

// A valid key of `emitente` for model 55, worked out here on its own.
QString chave(const QString& emitente, const QString& aamm, int serie, qint64 numero)
{
    // State 35, year and month, issuer, model 55, series padded to 3, number padded to 9 and nine
    // fixed digits make 43 digits. The check digit brings the key to 44, and the padding keeps
    // every part at its fixed position.
    const QString k = QStringLiteral("35") + aamm + emitente + QStringLiteral("55")
                      + QStringLiteral("%1").arg(serie, 3, 10, QLatin1Char('0'))
                      + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) + QStringLiteral("112345678");
    // Weights run 2 to 9 from the rightmost digit and start again at 2, the usual modulo 11 of
    // access keys.
    int soma = 0, peso = 2;
    for (qsizetype i = k.size() - 1; i >= 0; --i) {
        soma += k.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    // A remainder of 0 or 1 gives the digit 0, since 11 minus it would not fit one digit. For
    // issuer A, 2503, series 1, number 1234 the sum is 517 = 47 x 11, so the digit is 0; a
    // remainder of 4 would give 7.
    return k + QString::number(soma % 11 < 2 ? 0 : 11 - soma % 11);
}

// The credit reversal of the same month: company 1 reverses 600,00 over its document, company 2
// 300,00 over its own.
Apuracao credito()
{
    // Starts from the sample month, so companies, documents and settings stay as they are there;
    // what follows swaps the own-consumption data for credit lines.
    Apuracao a = amostra::marco();
    a.tipo = TipoEstorno::Credito;
    a.consumo.reset();
    LinhaCredito l1;
    l1.empresa = 1;
    l1.credito = QStringLiteral("2000");
    l1.fator = QStringLiteral("30");
    l1.estorno = QStringLiteral("600.00");
    // Copies the first line to keep its factor: 2000 at 30 gives 600 and 1000 at 30 gives 300.
    LinhaCredito l2 = l1;
    l2.empresa = 2;
    l2.credito = QStringLiteral("1000");
    // The extra thousandth makes the month add up to 900.004. The deductions case of completeFile
    // counts on exactly 90000 centavos, so it also checks that the export rounds to 900,00.
    l2.estorno = QStringLiteral("300.004");
    a.credito << l1 << l2;
    // A reference, not a copy: the sample's first adjustment is changed in place and keeps the
    // fields not set here.
    AjusteEstorno& s = a.configuracao.ajustes[0];
    s.tipo = TipoEstorno::Credito;
    s.codigo = QStringLiteral("SP010399");
    s.descricao = QStringLiteral("Benefício {MES}/{ANO}");
    // The adjustment's new code has to be in the configured code list as well, here from 2009 on
    // with a null end date.
    a.configuracao.codigos.append(
        {QStringLiteral("SP010399"), QStringLiteral("SP"), QStringLiteral("Outras"), QDate(2009, 1, 1), QDate()});
    return a;
}

// Type 0 is the own-consumption reversal of 1.234,57 and any other value the credit reversal of
// 900,00. A fresh export is built on each call, so tests share no state.
Exportacao exportacao(int tipo) { return exportar(tipo == 0 ? amostra::marco() : credito()); }

// What the ERP can supply when the file lacks it. Issuer B is registered and A is not, so a file
// without A's 0150 could not be completed from here.
CadastroMescla cadastro()
{
    CadastroMescla c;
    c.participantes.append({kCnpjB, QStringLiteral("Fornecedor B S.A."), QStringLiteral("0012345678"), QStringLiteral("3106200"),
                            QStringLiteral("Avenida Afonso Pena"), QStringLiteral("1500"), QString(), QStringLiteral("Centro")});
    // The source for an E116 when the file has none and the reversal turns a credit balance into
    // tax to pay. e116Undecided clears it to provoke the refusal.
    RecolhimentoUf r;
    r.uf = QStringLiteral("SP");
    r.codigoReceita = QStringLiteral("046-2");
    r.diaVencimento = 20;
    c.recolhimento = r;
    return c;
}

// Reduces the check's result to the entries that failed, one text each as group, item, expected
// and found. An empty list means the file agrees with the export, and comparing lists makes a
// failing test print the differences themselves.
QStringList naoConferem(const QList<Verificacao>& v)
{
    QStringList d;
    for (const Verificacao& x : v)
        if (!x.ok)
            d << QStringLiteral("%1 | %2 | %3 | %4").arg(x.grupo, x.item, x.esperado, x.noArquivo);
    return d;
}

// Gives the message of the ErroEfd that f throws, or an empty string when f ends normally. Another
// kind of exception passes through and fails the test, so a crash of a different nature is not
// mistaken for a refusal.
QString erroDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ErroEfd& e) {
        // fromStdString reads UTF-8, which lets the accented Portuguese messages be compared with
        // literals.
        return QString::fromStdString(e.what());
    }
    return QString();
}

} // namespace

// Qt Test runs each private slot as a test and fills its table from the slot of the same name
// ending in _data. Most tests take the same path: a month file from efdteste::gerar, a month from
// exportar, both joined by mesclar, then judged twice, by efdteste::violacoes for the file's own
// rules and by conferir against the export.
class TstFilingMerge : public QObject {
    Q_OBJECT

private slots:
    void e110Balance_data();
    void e110Balance();
    void completeFile_data();
    void completeFile();
    void oneCentInE113();
    void itemsInFile_data();
    void itemsInFile();
    void e116Undecided();
    void readerFaults_data();
    void readerFaults();
    void endlessInput();
    void lineShapes_data();
    void lineShapes();
    void recordInjection_data();
    void recordInjection();
    void keysAndTemplates_data();
    void keysAndTemplates();
    void c197Route();
};

// Fields 11, 13 and 14 as the Guia writes them: deductions (12) count in the credit carried
// forward.
void TstFilingMerge::e110Balance_data()
{
    QTest::addColumn<decimal::Decimal>("debitos");
    QTest::addColumn<decimal::Decimal>("creditos");
    QTest::addColumn<decimal::Decimal>("deducoes");
    QTest::addColumn<decimal::Decimal>("s11");
    QTest::addColumn<decimal::Decimal>("s13");
    QTest::addColumn<decimal::Decimal>("s14");
    // The three results follow from one subtraction: debits minus credits is field 11 when
    // positive, deductions then reduce it to field 13, and whatever falls below zero goes to field
    // 14. Here 10.000,00 less 8.000,00 leaves 2.000,00 to pay.
    QTest::newRow("debit balance") << amostra::centavos(1000000) << amostra::centavos(800000) << amostra::centavos(0)
                                   << amostra::centavos(200000) << amostra::centavos(200000) << amostra::centavos(0);
    QTest::newRow("credit balance") << amostra::centavos(800000) << amostra::centavos(833826) << amostra::centavos(0)
                                    << amostra::centavos(0) << amostra::centavos(0) << amostra::centavos(33826);
    // With no debit balance to absorb them, the deductions add to the credit: 338,26 plus 6.000,00
    // gives 6.338,26.
    QTest::newRow("credit balance and deductions")
        << amostra::centavos(800000) << amostra::centavos(833826) << amostra::centavos(600000) << amostra::centavos(0)
        << amostra::centavos(0) << amostra::centavos(633826);
    // 10.000,00 less 4.763,50 leaves 5.236,50 in field 11. Deductions of 6.000,00 use it up, so
    // nothing is payable and the remaining 763,50 is carried forward.
    QTest::newRow("deductions above the balance")
        << amostra::centavos(1000000) << amostra::centavos(476350) << amostra::centavos(600000) << amostra::centavos(523650)
        << amostra::centavos(0) << amostra::centavos(76350);
    // The same 5.236,50 with 1.000,00 of deductions leaves 4.236,50 to pay and nothing to carry.
    QTest::newRow("deductions below the balance")
        << amostra::centavos(1000000) << amostra::centavos(476350) << amostra::centavos(100000) << amostra::centavos(523650)
        << amostra::centavos(423650) << amostra::centavos(0);
    // 20.000,00 of credit brought forward (field 10 is among the credits).
    QTest::newRow("prior credit") << amostra::centavos(1000000) << amostra::centavos(476350 + 2000000)
                                  << amostra::centavos(100000) << amostra::centavos(0) << amostra::centavos(0)
                                  << amostra::centavos(1576350);
}

void TstFilingMerge::e110Balance()
{
    QFETCH(decimal::Decimal, debitos);
    QFETCH(decimal::Decimal, creditos);
    QFETCH(decimal::Decimal, deducoes);
    QFETCH(decimal::Decimal, s11);
    QFETCH(decimal::Decimal, s13);
    QFETCH(decimal::Decimal, s14);
    const SaldosE110 s = saldosE110(debitos, decimal::Decimal(), creditos, deducoes);
    QCOMPARE(s.saldoApurado, s11);
    QCOMPARE(s.recolher, s13);
    QCOMPARE(s.credorTransportar, s14);
    // The same through an E110 line, and the independent reading agrees.
    const RegistroEfd e110{{QStringLiteral("E110"), valorEfd(debitos), QStringLiteral("0"), QStringLiteral("0"),
                            QStringLiteral("0"), valorEfd(creditos), QStringLiteral("0"), QStringLiteral("0"),
                            QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), valorEfd(deducoes),
                            QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")},
                           1};
    const SaldosE110 l = calcularE110(e110, decimal::Decimal());
    QCOMPARE(l.credorTransportar, s14);
    // A value with no whole number of centavos becomes -1, which shows as a mismatch instead of
    // passing for zero.
    auto cents = [](const decimal::Decimal& d) { return d.units(2).value_or(-1); };
    // The arguments follow the order of the E110 fields, 02 to 10 and then 12. This second
    // calculation shares no code with saldosE110 here, so an error in either one shows up.
    const efdteste::Saldos g = efdteste::saldosGuia(cents(debitos), 0, 0, 0, cents(creditos), 0, 0, 0, 0, cents(deducoes));
    QCOMPARE(amostra::centavos(g.s11), s11);
    QCOMPARE(amostra::centavos(g.s13), s13);
    QCOMPARE(amostra::centavos(g.s14), s14);
}

// A complete month's file merged with either reversal passes every whole-file rule, and the check
// finds no difference.
void TstFilingMerge::completeFile_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("caso");
    // Two reversals by six cases give twelve rows. A case name is matched by text in completeFile,
    // so a new name without a branch there would run as another "plain".
    for (int tipo : {0, 1})
        for (const char* caso : {"plain", "ERP codes", "deductions", "prior credit", "no E116", "special debit"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(tipo == 0 ? "consumo" : "credito", caso)))
                << tipo << QString::fromLatin1(caso);
}

void TstFilingMerge::completeFile()
{
    QFETCH(int, tipo);
    QFETCH(QString, caso);
    efdteste::Opcoes o;
    // Each participant is code, name and CNPJ. By default the file uses the CNPJ itself as the
    // code, the same form the export writes.
    o.participantes = {{kCnpjA, QStringLiteral("FORNECEDOR A"), kCnpjA}, {kCnpjB, QStringLiteral("FORNECEDOR B"), kCnpjB}};
    // A reversal of 100,00 that the file already has. It must survive the merge, which is why the
    // total checked later is 100,00 plus the exported value.
    o.ajustes = {{QStringLiteral("SP010302"), 10000}};
    // The file knows A under its own code F0001 and does not know B at all, so one E113 must be
    // translated to the file's code and the other needs a new 0150.
    if (caso == QLatin1String("ERP codes"))
        o.participantes = {{QStringLiteral("F0001"), QStringLiteral("FORNECEDOR A"), kCnpjA},
                           {QStringLiteral("F0007"), QStringLiteral("CLIENTE X"), QStringLiteral("44555666000199")}};
    // The comma keeps both assignments under the if; a semicolon would apply the second to all
    // cases. Credits are worked backwards from the wanted balance: for type 0, 10.000,00 + 100,00
    // + 1.234,57 - 5.236,50 = 6.098,07.
    if (caso == QLatin1String("deductions")) // 5.236,50 of balance with 6.000,00 of deductions
        o.creditos = 1000000 + 10000 + (tipo == 0 ? 123457 : 90000) - 523650,
        o.ajustes << qMakePair(QStringLiteral("SP040001"), qint64(600000));
    if (caso == QLatin1String("prior credit"))
        o.saldoCredorAnt = 2000000, o.ajustes << qMakePair(QStringLiteral("SP040001"), qint64(100000));
    // Before the merge 10.000,00 + 100,00 - 10.500,00 is a credit of 400,00. The reversal turns it
    // into 834,57 to pay for type 0 or 500,00 for type 1, so an E116 has to be created.
    if (caso == QLatin1String("no E116")) // a credit balance: nothing paid until the reversal
        o.creditos = 1050000;
    if (caso == QLatin1String("special debit"))
        o.ajustes << qMakePair(QStringLiteral("SP050001"), qint64(25000));
    const QByteArray entrada = efdteste::gerar(o);
    // The generated file must be valid before the merge; otherwise a violation found afterwards
    // would say nothing about mesclar.
    QCOMPARE(efdteste::violacoes(entrada), QStringList());

    const Exportacao e = exportacao(tipo);
    // An empty reason means the export was not refused. Checked first, because a refused export
    // has no lines to merge and later failures would be misleading.
    QCOMPARE(e.motivo, QString());
    const ResultadoMescla r = mesclar(entrada, e, {}, cadastro());
    QCOMPARE(efdteste::violacoes(r.arquivo), QStringList());
    QCOMPARE(naoConferem(conferir(r.arquivo, e)), QStringList());
    // Zero means that the E116 records add up to what the new balance requires, whether one was
    // changed, added or not needed.
    QCOMPARE(r.diferencaE116, amostra::centavos(0));
    // Nothing to pay before or after under deductions above the balance or a prior credit.
    QCOMPARE(r.alteracoesE116.isEmpty(), caso == QLatin1String("deductions") || caso == QLatin1String("prior credit"));
    // Both parts have to be there: the existing 100,00 is neither replaced nor counted twice when
    // the month's reversal is added.
    QCOMPARE(r.depois.estornosCredito, amostra::centavos(10000) + e.valor);

    if (caso == QLatin1String("ERP codes")) {
        // The file's own code for the participant it knows; a 0150 from the register for the other.
        QVERIFY(r.arquivo.contains("|E113|F0001|55|1||1234|"));
        // The whole line is compared, empty fields included, because a record with one bar too
        // many or too few is invalid even when its values are right.
        QVERIFY2(r.arquivo.contains("|0150|36429326000186|Fornecedor B S.A.|01058|36429326000186||0012345678|3106200||"
                                    "Avenida Afonso Pena|1500||Centro|\r\n"),
                 r.arquivo.constData());
        // B's 0150 is the single addition; a second one would mean that A was registered again
        // under its CNPJ although the file has it as F0001.
        QCOMPARE(r.cadastrosIncluidos.size(), 1);
    }
    if (caso == QLatin1String("deductions")) { // 5.236,50 under 6.000,00 of deductions: 763,50 carried forward
        QCOMPARE(r.depois.saldoApurado, amostra::centavos(523650));
        QCOMPARE(r.depois.recolher, amostra::centavos(0));
        QCOMPARE(r.depois.credorTransportar, amostra::centavos(76350));
    }
    // In centavos, for type 0: 2000000 + 800000 + 100000 - 1000000 - 10000 - 123457 = 1766543, or
    // 17.665,43 carried forward. The deductions are on the credit side here too.
    if (caso == QLatin1String("prior credit"))
        QCOMPARE(r.depois.credorTransportar, amostra::centavos(2000000 + 800000 + 100000 - 1000000 - 10000) - e.valor);
    if (caso == QLatin1String("no E116"))
        QVERIFY2(r.alteracoesE116.first().startsWith(QStringLiteral("E116 incluído: obrigação 000")),
                 qPrintable(r.alteracoesE116.first()));

    // Merging the same month twice never duplicates.
    const ResultadoMescla deNovo = mesclar(r.arquivo, e, {}, cadastro());
    // The second merge must both recognise the month and return the same bytes. Either test alone
    // would miss a merge that reports the month as present and still rewrites totals or counters.
    QVERIFY(deNovo.jaEstava);
    QCOMPARE(deNovo.arquivo, r.arquivo);
}

// The check fails on a one-cent change in an E113.
void TstFilingMerge::oneCentInE113()
{
    efdteste::Opcoes o;
    o.participantes = {{kCnpjA, QStringLiteral("A"), kCnpjA}, {kCnpjB, QStringLiteral("B"), kCnpjB}};
    const Exportacao e = exportacao(0);
    const QByteArray mesclado = mesclar(efdteste::gerar(o), e, {}, cadastro()).arquivo;
    // The unaltered file passes first, so the difference found below can come from nothing but the
    // changed centavo.
    QCOMPARE(naoConferem(conferir(mesclado, e)), QStringList());
    QByteArray alterado = mesclado;
    // replace does nothing when the text is absent, so its presence is checked first. The empty
    // field before the amount makes the pattern narrow enough to hit the E113 value.
    QVERIFY(alterado.contains("||411,52|"));
    alterado.replace("||411,52|", "||411,53|");
    // The full list is compared: one difference, naming the document and both amounts, and no
    // further entries from other checks.
    QCOMPARE(
        naoConferem(conferir(alterado, e)),
        QStringList{QStringLiteral("E113 | Valor diferente: mod. 55 série 1 nº 1234 part. 29960102000130 | 411,52 | 411,53")});
}

// One E113 per item: an item the file's 0200 lacks gets a 0200 from the ERP's material (and a
// 0190 for a unit the file lacks), with as many fields as the file's own 0200 lines; an item the
// ERP lacks too is refused by name, and nothing is written.
void TstFilingMerge::itemsInFile_data()
{
    QTest::addColumn<bool>("noArquivo");    // the file's 0200 already has 5001
    QTest::addColumn<bool>("cest");         // the file's 0200 lines carry CEST (13 fields)
    QTest::addColumn<QStringList>("erp");   // code, description, unit, type, NCM; empty: not registered
    QTest::addColumn<QStringList>("novas"); // lines written, in the file's order
    QTest::addColumn<QString>("erro");
    const QStringList bobina{QStringLiteral("5001"), QStringLiteral("Bobina de aço carbono SAE 1008"), QStringLiteral("KG"),
                             QStringLiteral("I"), QStringLiteral("7208.39.90")};
    QTest::newRow("in the file") << true << false << bobina << QStringList() << QString();
    // The file has no unit KG, so the 0200 would cite an unknown unit. The 0190 comes first and
    // repeats the code as its description, since the register gives none.
    QTest::newRow("new unit") << false << false << bobina
                              << QStringList{QStringLiteral("|0190|KG|KG|"),
                                             QStringLiteral("|0200|5001|Bobina de aço carbono SAE 1008|||KG|01|72083990||72|||")}
                              << QString();
    // UN is already in the file's 0190, so one new line is enough; type R becomes 00.
    QStringList un = bobina;
    un[2] = QStringLiteral("UN");
    un[3] = QStringLiteral("R");
    QTest::newRow("unit in the file") << false << false << un
                                      << QStringList{QStringLiteral(
                                             "|0200|5001|Bobina de aço carbono SAE 1008|||UN|00|72083990||72|||")}
                                      << QString();
    // A type the merge cannot translate falls to 99, and an NCM without its eight digits is left
    // out together with the genre taken from it. Neither stops the merge.
    QStringList estranho = un;
    estranho[3] = QStringLiteral("X");
    estranho[4] = QStringLiteral("7208");
    QTest::newRow("unknown type, short NCM")
        << false << false << estranho << QStringList{QStringLiteral("|0200|5001|Bobina de aço carbono SAE 1008|||UN|99||||||")}
        << QString();
    // Type P becomes 04. The line ends in one more empty field than the others, because the file's
    // own 0200 lines here have the CEST field and one file must keep one layout.
    QStringList produzido = un;
    produzido[3] = QStringLiteral("P");
    QTest::newRow("CEST in the file's layout")
        << false << true << produzido
        << QStringList{QStringLiteral("|0200|5001|Bobina de aço carbono SAE 1008|||UN|04|72083990||72||||")} << QString();
    QTest::newRow("not in the ERP") << false << false << QStringList() << QStringList()
                                    << QStringLiteral("O 0200 do arquivo não tem os itens 5001 que os E113 citam, e o "
                                                      "cadastro de materiais do ERP não os traz");
    // Description and type have a fallback or a value here, but without a unit no valid 0200 can
    // be written, so the item is refused by its code.
    QStringList semUnidade = bobina;
    semUnidade[2].clear();
    QTest::newRow("no unit") << false << false << semUnidade << QStringList()
                             << QStringLiteral("O cadastro do item 5001 no ERP não serve para um 0200");
}

void TstFilingMerge::itemsInFile()
{
    QFETCH(bool, noArquivo);
    QFETCH(bool, cest);
    QFETCH(QStringList, erp);
    QFETCH(QStringList, novas);
    QFETCH(QString, erro);
    Apuracao a = amostra::marco();
    // This setting makes the export write one E113 per item, which is what makes the file's 0200
    // matter.
    a.configuracao.ajustes[0].detalhe = DetalheE113::PorItem;
    const Exportacao e = exportar(a);
    QCOMPARE(e.motivo, QString());
    // Confirms that the E113 after the E111 cites 5001; without it the rest of the test would pass
    // for the wrong reason. value(1) gives an empty string when there is no second line, a failed
    // check instead of an assertion.
    QVERIFY(e.linhas.value(1).contains(QLatin1String("|5001|")));
    efdteste::Opcoes o;
    o.participantes = {{kCnpjA, QStringLiteral("A"), kCnpjA}, {kCnpjB, QStringLiteral("B"), kCnpjB}};
    QByteArray entrada = efdteste::gerar(o);
    // The item is renamed both in its 0200 and in the C170 that uses it. Renaming one alone would
    // leave a broken reference and make the input invalid before the merge.
    if (!noArquivo) {
        entrada.replace("|0200|5001|", "|0200|5002|");
        entrada.replace("|C170|1|5001|", "|C170|1|5002|");
    }
    // One extra empty field turns the file's 0200 lines into the 13-field layout. It must come
    // before the validity check that follows, which then covers this layout too.
    if (cest)
        entrada.replace("|39201000|||||\r\n", "|39201000||||||\r\n");
    QCOMPARE(efdteste::violacoes(entrada), QStringList());
    CadastroMescla c = cadastro();
    // An empty list means the item is missing from the register, a different refusal from an item
    // that is there without a unit.
    if (!erp.isEmpty())
        c.itens.append({erp.at(0), erp.at(1), erp.at(2), erp.at(3), erp.at(4)});

    // The refusal is compared by its beginning, so the row fixes the cause and the item while the
    // advice after it may change.
    if (!erro.isEmpty()) {
        const QString recusa = erroDe([&] { mesclar(entrada, e, {}, c); });
        QVERIFY2(recusa.startsWith(erro), qPrintable(recusa));
        return;
    }
    const ResultadoMescla r = mesclar(entrada, e, {}, c);
    QCOMPARE(efdteste::violacoes(r.arquivo), QStringList());
    QCOMPARE(naoConferem(conferir(r.arquivo, e)), QStringList());
    QCOMPARE(r.cadastrosIncluidos, novas);
    // Each new line right after the file's own lines of its type, 0190 before 0200.
    QByteArray esperado = entrada;
    // Builds the expected file by hand from the input. The lines are inserted in the order of the
    // table, each after the last existing line of its record type.
    for (const QString& l : std::as_const(novas)) {
        const QByteArray linha = l.toLatin1() + "\r\n";
        const QByteArray depoisDe = l.startsWith(QLatin1String("|0190|")) ? "|0190|UN|UNIDADE|\r\n" : "|0200|5002|";
        qsizetype i = esperado.indexOf(depoisDe);
        QVERIFY(i >= 0);
        // Moves past the CR LF of the found line, so the insertion starts a line of its own.
        i = esperado.indexOf("\r\n", i) + 2;
        esperado.insert(i, linha);
    }
    const QList<QByteArray> linhasEsperadas = esperado.split('\n'), linhas = r.arquivo.split('\n');
    // Block 0 up to its last 0200 (the 0990 counts the new lines).
    QCOMPARE(linhas.mid(0, 8 + novas.size()), linhasEsperadas.mid(0, 8 + novas.size()));
    // The independent reading misses each line written: without it, the file breaks a rule.
    for (const QString& l : std::as_const(novas)) {
        // Takes the added lines out one at a time and expects the checker to name the broken rule.
        // This proves that each line was necessary and that the checker would have noticed its
        // absence.
        QByteArray sem = r.arquivo;
        sem.replace(l.toLatin1() + "\r\n", QByteArray());
        const QString regra = l.startsWith(QLatin1String("|0190|"))
                                  ? QStringLiteral("0200 5001 com unidade %1 fora do 0190").arg(l.section(QLatin1Char('|'), 2, 2))
                                  : QStringLiteral("E113 com item 5001 fora do 0200");
        QVERIFY2(efdteste::violacoes(sem).contains(regra), qPrintable(efdteste::violacoes(sem).join(QLatin1Char('\n'))));
    }
    // Merging again finds the items in 0200 and writes nothing more.
    const ResultadoMescla deNovo = mesclar(r.arquivo, e, {}, c);
    // The items added by the first merge now count as the file's own, so a repeat has nothing to
    // add even though the register is still supplied.
    QVERIFY(deNovo.jaEstava);
    QCOMPARE(deNovo.cadastrosIncluidos, QStringList());
    QCOMPARE(deNovo.arquivo, r.arquivo);
}

// Several E116 of the month's own obligation: the file does not say which pays the difference, so
// the merge refuses unless told; --e116 manter keeps them and says the file will not validate.
void TstFilingMerge::e116Undecided()
{
    efdteste::Opcoes o;
    o.participantes = {{kCnpjA, QStringLiteral("A"), kCnpjA}, {kCnpjB, QStringLiteral("B"), kCnpjB}};
    // Two E116 with the same obligation, a valid file in itself: the ambiguity appears when a
    // difference has to be assigned to one of them.
    o.e116 = 2;
    const QByteArray entrada = efdteste::gerar(o);
    QCOMPARE(efdteste::violacoes(entrada), QStringList());
    const Exportacao e = exportacao(0);
    const QString erro = erroDe([&] { mesclar(entrada, e, {}, cadastro()); });
    QVERIFY2(erro.startsWith(QStringLiteral("O arquivo tem 2 E116 da obrigação 000 (linhas ")), qPrintable(erro));
    // The message must name the option that settles the matter, since the user has to choose.
    QVERIFY2(erro.contains(QStringLiteral("--e116-linha")), qPrintable(erro));

    const QStringList linhas = QString::fromLatin1(entrada).split(QStringLiteral("\r\n"));
    // Ends with the last E116 found, the second of two. The option counts lines from 1 as the
    // messages do, hence i + 1.
    int segunda = 0;
    for (int i = 0; i < linhas.size(); ++i)
        if (linhas.at(i).startsWith(QLatin1String("|E116|")))
            segunda = i + 1;
    OpcoesMescla escolhida;
    escolhida.linhaE116 = segunda;
    const ResultadoMescla r = mesclar(entrada, e, escolhida, cadastro());
    QCOMPARE(efdteste::violacoes(r.arquivo), QStringList());
    QVERIFY2(r.alteracoesE116.value(0).startsWith(QStringLiteral("E116 da linha %1 ").arg(segunda)),
             qPrintable(r.alteracoesE116.value(0)));

    // The opposite choice: the E116 stay as they are, and the whole reversal is reported as the
    // uncovered difference.
    OpcoesMescla manter;
    manter.manterE116 = true;
    const ResultadoMescla m = mesclar(entrada, e, manter, cadastro());
    QVERIFY(m.alteracoesE116.isEmpty());
    QCOMPARE(m.diferencaE116, e.valor);
    QVERIFY2(m.avisos.value(0).contains(QStringLiteral("o validador não aceita")), qPrintable(m.avisos.value(0)));
    // Exactly one rule may break, the sum of the E116. A second violation would mean that keeping
    // them had damaged something else.
    QCOMPARE(efdteste::violacoes(m.arquivo).size(), 1);
    QVERIFY(efdteste::violacoes(m.arquivo).first().startsWith(QStringLiteral("soma dos E116")));

    // No E116 where one is needed and no setting to write it from: refused, naming the setting.
    efdteste::Opcoes sem = o;
    // With credits of 10.500,00 the month starts 400,00 in credit and the reversal leaves 834,57
    // to pay, so an E116 is needed and the cleared setting gives nothing to write it from.
    sem.creditos = 1050000;
    CadastroMescla semRecolhimento = cadastro();
    semRecolhimento.recolhimento.reset();
    const QString falta = erroDe([&] { mesclar(efdteste::gerar(sem), e, {}, semRecolhimento); });
    QVERIFY2(falta.contains(QStringLiteral("EFD_RECOLHIMENTO")), qPrintable(falta));
}

void TstFilingMerge::readerFaults_data()
{
    QTest::addColumn<QByteArray>("de");
    QTest::addColumn<QByteArray>("para");
    QTest::addColumn<QString>("erro"); // empty: merged
    QTest::newRow("byte-order mark") << QByteArray("|0000|") << QByteArray("\xEF\xBB\xBF|0000|") << QString();
    // The replacement changes nothing; readerFaults recognises this row by its tag and appends the
    // empty line there. Renaming the tag would leave the row testing the plain file.
    QTest::newRow("one empty last line") << QByteArray("|9999|") << QByteArray("|9999|") << QString();
    QTest::newRow("UTF-8") << QByteArray("EMPRESA TESTE LTDA") << QByteArray("EMPRESA A\xC3\x87\xC3\x83O LTDA") << QString();
    // A lone 0xC7 before a bar is not valid UTF-8. The row also depends on its tag: readerFaults
    // adds a valid UTF-8 name elsewhere, and the clash between the two lines is the fault.
    QTest::newRow("mixed encodings") << QByteArray("|0190|UN|UNIDADE|") << QByteArray("|0190|UN|UNIDADE \xC7|")
                                     << QStringLiteral("mistura codificações");
    QTest::newRow("CR CR LF") << QByteArray("|0001|0|\r\n") << QByteArray("|0001|0|\r\r\n")
                              << QStringLiteral("A linha 2 do arquivo EFD tem um CR a mais na coluna 9");
    QTest::newRow("control character") << QByteArray("|0190|UN|") << QByteArray("|0190|U\x01N|")
                                       << QStringLiteral("caractere de controle (0x01)");
    QTest::newRow("not between bars") << QByteArray("|0190|UN|UNIDADE|") << QByteArray("0190|UN|UNIDADE|")
                                      << QStringLiteral("não está entre barras");
    QTest::newRow("line too long") << QByteArray("|0190|UN|UNIDADE|") << (QByteArray("|0190|UN|") + QByteArray(70000, 'U') + "|")
                                   << QStringLiteral("passa de 65536 bytes");
    QTest::newRow("empty line inside") << QByteArray("|0001|0|\r\n") << QByteArray("|0001|0|\r\n\r\n")
                                       << QStringLiteral("A linha 3 do arquivo EFD está vazia.");
}

void TstFilingMerge::readerFaults()
{
    QFETCH(QByteArray, de);
    QFETCH(QByteArray, para);
    QFETCH(QString, erro);
    efdteste::Opcoes o;
    o.participantes = {{kCnpjA, QStringLiteral("A"), kCnpjA}, {kCnpjB, QStringLiteral("B"), kCnpjB}};
    const QByteArray limpo = efdteste::gerar(o);
    QByteArray entrada = limpo;
    QVERIFY(entrada.contains(de));
    // Replaces the first occurrence alone, so a pattern that appears again later still gives a
    // single fault.
    entrada.replace(entrada.indexOf(de), de.size(), para);
    if (QByteArray(QTest::currentDataTag()) == "one empty last line")
        entrada += "\r\n";
    if (QByteArray(QTest::currentDataTag()) == "mixed encodings")
        entrada.replace("EMPRESA TESTE LTDA", "EMPRESA A\xC3\x87\xC3\x83O LTDA");
    const Exportacao e = exportacao(0);
    const QString visto = erroDe([&] { mesclar(entrada, e, {}, cadastro()); });
    // With no error expected the message must be empty; otherwise it must contain the expected
    // text. One expression serves both kinds of row.
    QVERIFY2(erro.isEmpty() ? visto.isEmpty() : visto.contains(erro), qPrintable(visto));
    if (!erro.isEmpty())
        return;
    const ResultadoMescla r = mesclar(entrada, e, {}, cadastro());
    QCOMPARE(efdteste::violacoes(r.arquivo), QStringList());
    // Written back in ISO-8859-1, without the mark or the empty line.
    QVERIFY(r.arquivo.startsWith("|0000|"));
    QVERIFY(r.arquivo.endsWith("|\r\n"));
    // The row with the mark counts as converted although its text is plain ASCII: the mark itself
    // declares UTF-8.
    QCOMPARE(r.convertidoDeUtf8, QByteArray(QTest::currentDataTag()) != "one empty last line");
    // The two-byte sequences C3 87 and C3 83 come back as the single bytes C7 and C3.
    if (QByteArray(QTest::currentDataTag()) == "UTF-8")
        QVERIFY(r.arquivo.contains("EMPRESA A\xC7\xC3O LTDA"));
}

// A device that never ends a line is refused after one line's worth of bytes.
void TstFilingMerge::endlessInput()
{
    // An endless source of zero bytes without a line end. If the limit were tested after a line is
    // complete, this call would not return.
    QFile zero(QStringLiteral("/dev/zero"));
    QVERIFY(zero.open(QIODevice::ReadOnly));
    const QString erro = erroDe([&] { resumirEfd(zero); });
    QVERIFY2(erro.startsWith(QStringLiteral("A linha 1 do arquivo EFD passa de 65536 bytes")), qPrintable(erro));
    // The position proves that reading stopped at the limit: at most one line of the greatest
    // length plus two bytes for its end.
    QVERIFY(zero.pos() <= LeitorEfd::kMaximoLinha + 2);
}

// The shapes a file's lines come in, read as bytes: every line end, a last line without one, the
// encodings, lines across the reader's blocks and at the longest a line may be. A file merges into
// the same new file as the plain one (CR LF, ISO-8859-1) with the same lines, and its digest is
// of its bytes as given, with an LF after a last line that has none; a fault is refused with the
// message it always had.
void TstFilingMerge::lineShapes_data()
{
    QTest::addColumn<QByteArray>("entrada");
    QTest::addColumn<QByteArray>("esperado"); // the merged file; empty when refused
    QTest::addColumn<QString>("erro");
    QTest::addColumn<bool>("lfNoDigesto");
    efdteste::Opcoes o;
    // The accented name puts bytes above 0x7F into the file; pure ASCII would be the same in both
    // encodings and the UTF-8 rows would test nothing.
    o.participantes = {{kCnpjA, QStringLiteral("FORNECEDOR AÇÃO"), kCnpjA}, {kCnpjB, QStringLiteral("B"), kCnpjB}};
    const QByteArray plano = efdteste::gerar(o);
    o.notas = 6000; // about 1.7 MB: lines across the reader's 1 MiB blocks
    const QByteArray grande = efdteste::gerar(o);
    const Exportacao e = exportacao(0);
    // The reference is the merge of the plain file, so these rows prove equality between shapes.
    // That the merged content is right is the business of completeFile.
    const QByteArray mesclado = mesclar(plano, e, {}, cadastro()).arquivo;
    const QByteArray mescladoGrande = mesclar(grande, e, {}, cadastro()).arquivo;
    const auto lf = [](QByteArray b) { return b.replace("\r\n", "\n"); };
    const auto utf8 = [](const QByteArray& b) { return QString::fromLatin1(b).toUtf8(); };
    QVERIFY(plano.contains("|0100|"));
    QVERIFY(plano.contains("\xC7\xC3O"));
    const QList<QByteArray> linhas = plano.split('\n');
    // The split leaves an empty piece after the last line end, so the number of lines is one less
    // than the pieces.
    const int n = int(linhas.size()) - 1;

    QTest::newRow("CR LF") << plano << mesclado << QString() << false;
    QTest::newRow("LF") << lf(plano) << mesclado << QString() << false;
    // Both bytes of the line end are removed, and the digest is then expected over the input plus
    // one LF. The next row removes a single byte, since its lines end in LF.
    QTest::newRow("last line without its end") << plano.chopped(2) << mesclado << QString() << true;
    QTest::newRow("LF, last line without its end") << lf(plano).chopped(1) << mesclado << QString() << true;
    QTest::newRow("one empty line after 9999") << plano + "\r\n" << mesclado << QString() << false;
    QTest::newRow("UTF-8") << utf8(plano) << mesclado << QString() << false;
    QTest::newRow("UTF-8 with its mark") << "\xEF\xBB\xBF" + utf8(plano) << mesclado << QString() << false;
    QTest::newRow("across blocks, CR LF") << grande << mescladoGrande << QString() << false;
    QTest::newRow("across blocks, LF, last line without its end") << lf(grande).chopped(1) << mescladoGrande << QString() << true;
    QTest::newRow("across blocks, UTF-8") << utf8(grande) << mescladoGrande << QString() << false;

    // The longest line a record may take (65536 bytes with its CR), and one byte more.
    const qsizetype i0100 = plano.indexOf("|0100|");
    // Taken without its CR LF, so the replacement keeps the line end in place.
    const QByteArray l0100 = plano.mid(i0100, plano.indexOf("\r\n", i0100) - i0100);
    // The 7 bytes taken off are the 6 of the opening record name and the closing bar: 6 + 65528 +
    // 1 = 65535, and the CR makes 65536, the last length accepted.
    const QByteArray longa = "|0100|" + QByteArray(65535 - 7, 'C') + '|';
    QTest::newRow("line of 65536 bytes") << QByteArray(plano).replace(l0100, longa) << QByteArray(mesclado).replace(l0100, longa)
                                         << QString() << false;
    QTest::newRow("line of 65537 bytes")
        << QByteArray(plano).replace(l0100, longa + 'C') << QByteArray()
        << QStringLiteral("A linha 4 do arquivo EFD passa de 65536 bytes sem fim de linha: nenhum registro é tão longo, não é um "
                          "arquivo EFD (ou está danificado).")
        << false;

    // A UTF-8 sequence cut by the line's end is the decoder's to judge (it reads it as a
    // character it cannot place), not ISO-8859-1 at sight.
    QTest::newRow("UTF-8 cut at the line's end")
        << QByteArray(plano).replace(l0100, l0100 + "\xC3") << QByteArray()
        << QStringLiteral("A linha 4 do arquivo EFD tem o caractere U+fffd, que o ISO-8859-1 da EFD não tem.") << false;
    QTest::newRow("ISO-8859-1 that reads as UTF-8 first")
        << QByteArray(plano).replace("|0100|CONTADOR|", "|0100|CONTADOR \xC3\xA9|") << QByteArray()
        << QStringLiteral("A linha 5 do arquivo EFD não é UTF-8, mas a linha 4 é: o arquivo mistura codificações.") << false;
    // 0x85 cannot begin a UTF-8 character, so the line is taken as ISO-8859-1, where the byte is a
    // control character. It is the first fault in the file because the participant's line comes
    // before any other accented text.
    const QByteArray c1 = QByteArray(plano).replace("A\xC7\xC3O", "A\x85\xC3O");
    const qsizetype i0150 = c1.indexOf("|0150|");
    // The expected column is counted from the start of the 0150, with 1 for the first byte, so it
    // stays right if the sample name changes length.
    QTest::newRow("C1 control in ISO-8859-1")
        << c1 << QByteArray()
        << QStringLiteral("A linha 5 do arquivo EFD tem um caractere de controle (0x85) na coluna %1: o ISO-8859-1 da EFD "
                          "não o tem (arquivo em outra codificação?).")
               .arg(c1.indexOf('\x85', i0150) - i0150 + 1)
        << false;
    // The counter is lowered by one while the lines stay the same, so the merge must compare it
    // with its own count before writing new totals.
    QTest::newRow("9999 one line short")
        << QByteArray(plano).replace(QByteArray("|9999|") + QByteArray::number(n) + '|',
                                     QByteArray("|9999|") + QByteArray::number(n - 1) + '|')
        << QByteArray()
        << QStringLiteral("Os contadores do arquivo de entrada não conferem:\n9999 diz %1 linhas; o arquivo tem %2.")
               .arg(n - 1)
               .arg(n)
        << false;
    // The extra line is well formed, and is refused for its position alone: it is line n + 1,
    // after the record that closes the file.
    QTest::newRow("a line after 9999")
        << plano + "|9999|1|\r\n"
        << QByteArray() << QStringLiteral("Há conteúdo depois do registro 9999 (linha %1 do arquivo EFD).").arg(n + 1) << false;
}

void TstFilingMerge::lineShapes()
{
    QFETCH(QByteArray, entrada);
    QFETCH(QByteArray, esperado);
    QFETCH(QString, erro);
    QFETCH(bool, lfNoDigesto);
    const Exportacao e = exportacao(0);
    ResultadoMescla r;
    // The message is compared in full, including the empty one for accepted shapes. On a refusal r
    // keeps its default value, so the test ends before using it.
    QCOMPARE(erroDe([&] { r = mesclar(entrada, e, {}, cadastro()); }), erro);
    if (!erro.isEmpty())
        return;
    QCOMPARE(r.arquivo, esperado);
    // Hashes the bytes as they were given, before any conversion. Two shapes with the same merged
    // file therefore still have different digests.
    const QByteArray digesto =
        QCryptographicHash::hash(lfNoDigesto ? entrada + '\n' : entrada, QCryptographicHash::Sha256).toHex();
    QCOMPARE(r.sha256Entrada, QString::fromLatin1(digesto));
    QCOMPARE(naoConferem(conferir(r.arquivo, e)), QStringList());
}

// A stored field that would break its line or its field is refused by document, and nothing is
// written.
void TstFilingMerge::recordInjection_data()
{
    QTest::addColumn<QString>("especie");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("serie");
    QTest::addColumn<QString>("erro");
    // Written as it is, this number would end its line and add an E111 of 1,00. The message shows
    // the CR LF escaped and the number cut short, so it stays readable on one line.
    QTest::newRow("CR LF in the number, NF-e") << "NFE"
                                               << "1234\r\n|E111|SP010309|FORJADO|1,00|"
                                               << "1"
                                               << "Documento NFE série 1 nº 1234\\r\\n|E111|SP010309… da empresa 1 (nota 10): o "
                                                  "número tem um caractere de controle";
    QTest::newRow("CR LF in the number, paper") << "NF"
                                                << "1234\r\n|E111|SP010309|FORJADO|1,00|"
                                                << "1"
                                                << "o número tem um caractere de controle";
    // A bar is printable, but it would split the field and shift all those after it.
    QTest::newRow("bar in the series") << "NF"
                                       << "1234"
                                       << "1|2"
                                       << "a série tem uma barra (|)";
    QTest::newRow("letters in the number") << "NF"
                                           << "12A4"
                                           << "1"
                                           << "o número não é só de algarismos";
    // Ten digits, one more than the nine that the number takes in an access key.
    QTest::newRow("number too long") << "NF"
                                     << "1234567890"
                                     << "1"
                                     << "o número tem 10 caracteres";
}

void TstFilingMerge::recordInjection()
{
    QFETCH(QString, especie);
    QFETCH(QString, numero);
    QFETCH(QString, serie);
    QFETCH(QString, erro);
    Apuracao a = amostra::marco();
    a.entradas[0].especie = especie;
    a.entradas[0].documento = numero;
    a.entradas[0].serie = serie;
    const Exportacao e = exportar(a);
    QCOMPARE(int(e.situacao), int(Situacao::Recusada));
    // No lines at all, not just the bad one left out: a partial export would give totals that do
    // not match its documents.
    QVERIFY(e.linhas.isEmpty());
    QVERIFY2(e.motivo.contains(erro), qPrintable(e.motivo));
    // The reason quotes the stored field, so it too must be free of a raw CR.
    QVERIFY(!e.motivo.contains(QLatin1Char('\r')));
}

void TstFilingMerge::keysAndTemplates_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("erro");
    QTest::newRow("key of another issuer") << "emitente"
                                           << "a chave é do emitente 36429326000186, o participante é 29960102000130";
    // The document is of March, so a key of February disagrees with it even though the issuer is
    // right.
    QTest::newRow("key of another month") << "mes"
                                          << "a chave é de 02/2025, o documento de 03/2025";
    // A code without the placeholder would give all participants the same code.
    QTest::newRow("constant participant code") << "constante"
                                               << "A configuração CODIGO_PARTICIPANTE (\"F0001\") não tem {CNPJ}";
    QTest::newRow("unknown placeholder in the code") << "marcador"
                                                     << "A configuração CODIGO_PARTICIPANTE (\"P{XYZ}\") tem o "
                                                        "marcador {XYZ}, que não existe";
    QTest::newRow("unknown placeholder in the description")
        << "descricao"
        << "A descrição da configuração da EFD nº 7 (SP, Estornos Consumo Próprio) tem o marcador {XYZ}";
    // The unchanged sample has to be accepted; without this row the refusals could come from a
    // fault common to all of them.
    QTest::newRow("valid") << ""
                           << "";
}

void TstFilingMerge::keysAndTemplates()
{
    QFETCH(QString, caso);
    QFETCH(QString, erro);
    Apuracao a = amostra::marco();
    // The helper gives a key with a correct check digit, series and number, so the issuer is the
    // one thing left to refuse.
    if (caso == QLatin1String("emitente"))
        a.entradas[0].chave = chave(kCnpjB, QStringLiteral("2503"), 1, 1234);
    if (caso == QLatin1String("mes"))
        a.entradas[0].chave = chave(kCnpjA, QStringLiteral("2502"), 1, 1234);
    if (caso == QLatin1String("constante"))
        a.configuracao.codigoParticipante = QStringLiteral("F0001");
    if (caso == QLatin1String("marcador"))
        a.configuracao.codigoParticipante = QStringLiteral("P{XYZ}");
    if (caso == QLatin1String("descricao"))
        a.configuracao.ajustes[0].descricao = QStringLiteral("Estorno {XYZ}");
    const Exportacao e = exportar(a);
    if (erro.isEmpty()) {
        QCOMPARE(e.motivo, QString());
        // Checks the helper itself: a key of the wrong length would be refused for that, and the
        // two key rows would not test what they claim.
        QCOMPARE(chave(kCnpjA, QStringLiteral("2503"), 1, 1234).size(), 44);
        return;
    }
    QCOMPARE(int(e.situacao), int(Situacao::Recusada));
    QVERIFY2(e.motivo.contains(erro), qPrintable(e.motivo));
}

// Minas Gerais: the check finds the NF-e de ajuste with our C197 and amount, and E110 field 03
// counting it; a file whose E110 misses it is a difference.
void TstFilingMerge::c197Route()
{
    Apuracao a = amostra::marco();
    // The companies and the adjustment must be of the same state, so all are moved to MG before
    // the adjustment is set.
    for (Empresa& x : a.empresas)
        x.uf = QStringLiteral("MG");
    AjusteEstorno& s = a.configuracao.ajustes[0];
    s.uf = QStringLiteral("MG");
    s.modo = ModoAjuste::C197;
    s.codigo = QStringLiteral("MG50000999");
    const Exportacao e = exportar(a);
    QCOMPARE(e.motivo, QString());
    efdteste::Opcoes o;
    o.uf = QStringLiteral("MG");
    o.participantes = {{QStringLiteral("F0001"), QStringLiteral("A"), kCnpjA}};
    o.codigoC197 = QStringLiteral("MG50000999");
    // The file's C197 takes its amount from the export, so the two agree by construction. A value
    // without whole centavos would become 0 and fail the check below.
    o.valorC197 = e.valor.units(2).value_or(0);
    const QByteArray certo = efdteste::gerar(o);
    QCOMPARE(efdteste::violacoes(certo), QStringList());
    QCOMPARE(naoConferem(conferir(certo, e)), QStringList());
    // No difference could also mean that nothing was compared. Listing the items proves that field
    // 03 was checked and that the adjustment document was looked for once.
    QStringList itens;
    for (const Verificacao& v : conferir(certo, e))
        itens << v.item;
    QVERIFY(itens.contains(QStringLiteral("Campo 03 (VL_AJ_DEBITOS) conta o C197 MG50000999")));
    QVERIFY(itens.filter(QStringLiteral("NF-e de ajuste do C197")).size() == 1);

    // The document and its C197 stay in the file and only the E110 stops counting them, so the
    // expected list has a single difference, 1.234,57 against 0,00.
    o.c197NoCampo03 = false;
    const QStringList d = naoConferem(conferir(efdteste::gerar(o), e));
    QCOMPARE(d,
             QStringList{QStringLiteral("E110 | Campo 03 (VL_AJ_DEBITOS) conta o C197 MG50000999 | ao menos 1.234,57 | 0,00")});

    // A C197 of ours without its NF-e: a difference too.
    efdteste::Opcoes semNota = o;
    // Field 03 is put right again, so that the difference sought now comes from the document and
    // not from the E110.
    semNota.c197NoCampo03 = true;
    QByteArray semC100 = efdteste::gerar(semNota);
    const qsizetype c100 = semC100.indexOf("|C100|1|0||55|");
    // The whole line is exchanged for another record, its CR LF included in the length. The number
    // of lines stays the same while the C197 is left without the document it belongs to.
    semC100.replace(c100, semC100.indexOf("\r\n", c100) + 2 - c100, "|C110|X|\r\n");
    QVERIFY(!naoConferem(conferir(semC100, e)).filter(QStringLiteral("NF-e de ajuste")).isEmpty());
}

// The tests need no window system, so the runner without a GUI is enough. The moc file is included
// after it because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TstFilingMerge)
#include "tst_filing_merge.moc"
