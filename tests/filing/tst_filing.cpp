// The filing's pure parts, without a database: code validation, the allocation, the lines as
// bytes, the export's refusals, the merge into a month's file and the reconciliation.

#include "FilingSamples.h"

#include "filing/ChaveAcesso.h"
#include "filing/CodigoAjuste.h"
#include "filing/ConferenciaEfd.h"
#include "filing/Exportacao.h"
#include "filing/MesclagemEfd.h"
#include "filing/Rateio.h"
#include "filing/TextoEfd.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTest>

using namespace filing;

// QtTest runs the private slots in declaration order and feeds each one from the slot of the same
// name ending in _data, row by row. The merge and reconciliation tests start from
// exportar(marco()), so a broken export fails them as well; goldenFragment() is then the first
// result to look at.
class TstFiling : public QObject {
    Q_OBJECT

private slots:
    void codeValidation_data();
    void codeValidation();
    void allocationProperty_data();
    void allocationProperty();
    void accessKey_data();
    void accessKey();
    void goldenFragment();
    void descriptionCleaning_data();
    void descriptionCleaning();
    void exportRefusals_data();
    void exportRefusals();
    void c197Line();
    void mergeRoundTrip_data();
    void mergeRoundTrip();
    void mergeReplacesOnlyWhenAsked();
    void mergeRefusesBadInput_data();
    void mergeRefusesBadInput();
    void reconciliation();
};

// The last column is the exact message, empty for an accepted code. The rows with a wrong length
// also show the order of the checks: MG50000999 as an E111 has a wrong third character too, yet
// the length is what gets told.
void TstFiling::codeValidation_data()
{
    QTest::addColumn<int>("modo");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("uf");
    QTest::addColumn<int>("ano");
    QTest::addColumn<int>("mes");
    QTest::addColumn<QString>("problema");
    const int e111 = int(ModoAjuste::E111), c197 = int(ModoAjuste::C197);
    // clang-format off
    QTest::newRow("accepted") << e111 << "SP010309" << "SP" << 2025 << 3 << "";
    QTest::newRow("wrong state") << e111 << "SP010309" << "MG" << 2025 << 3
                                 << "O código de ajuste SP010309 é da UF SP, e o estabelecimento é de MG.";
    QTest::newRow("third character") << e111 << "SP110309" << "SP" << 2025 << 3
                                     << "O terceiro caractere do código SP110309 deve ser 0 (ICMS próprio).";
    QTest::newRow("fourth character") << e111 << "SP000309" << "SP" << 2025 << 3
                                      << "O quarto caractere do código SP000309 deve ser 1 (estorno de créditos).";
    QTest::newRow("E111 length") << e111 << "SP0103091" << "SP" << 2025 << 3
                                 << "O código de ajuste \"SP0103091\" tem 9 caracteres; o E111 pede 8.";
    QTest::newRow("digits") << e111 << "SP01A309" << "SP" << 2025 << 3 << "O código de ajuste SP01A309 deve terminar em algarismos.";
    // Well formed for an E111 of SP, so the table lookup alone can refuse it.
    QTest::newRow("not in the table") << e111 << "SP010398" << "SP" << 2025 << 3
                                      << "O código SP010398 não consta da tabela de ajustes cadastrada para SP.";
    // A code must hold for the whole month: this one ends on 31/03/2015, the last day of March, so
    // March passes and April, in the next row, does not.
    QTest::newRow("valid in its last month") << e111 << "SP019999" << "SP" << 2015 << 3 << "";
    QTest::newRow("validity ended") << e111 << "SP019999" << "SP" << 2015 << 4
                                    << "O código SP019999 valeu até 31/03/2015, antes do fim de 04/2015.";
    // December 2008 ends one day before the code begins.
    QTest::newRow("validity not begun") << e111 << "SP010309" << "SP" << 2008 << 12
                                        << "O código SP010309 vale a partir de 01/01/2009, depois do início de 12/2008.";
    // The third and fourth characters are 5 and 0: the 0 and 1 asked of an E111 code do not apply
    // to a C197.
    QTest::newRow("C197 accepted") << c197 << "MG50000999" << "MG" << 2025 << 3 << "";
    QTest::newRow("C197 length") << c197 << "MG5000099" << "MG" << 2025 << 3
                                 << "O código de ajuste \"MG5000099\" tem 9 caracteres; o C197 pede 10.";
    QTest::newRow("C197 code in E111") << e111 << "MG50000999" << "MG" << 2025 << 3
                                       << "O código de ajuste \"MG50000999\" tem 10 caracteres; o E111 pede 8.";
    // clang-format on
}

void TstFiling::codeValidation()
{
    QFETCH(int, modo);
    QFETCH(QString, codigo);
    QFETCH(QString, uf);
    QFETCH(int, ano);
    QFETCH(int, mes);
    QFETCH(QString, problema);
    // The table is the sample's, so SP010309, SP019999 and MG50000999 are the codes a row can use
    // as known.
    QCOMPARE(problemaCodigo(ModoAjuste(modo), codigo, uf, ano, mes, amostra::configuracao().codigos), problema);
}

// Forty seeds, ten for each ceiling on the bases: seed 4 draws bases of up to 3 cents, seed 5 up
// to 1,00, seed 6 up to 10.000,00 and seed 7 up to 20.000.000,00. Low ceilings give many equal
// bases, hence ties between remainders; high ones strain the width of the arithmetic.
void TstFiling::allocationProperty_data()
{
    QTest::addColumn<quint32>("semente");
    QTest::addColumn<int>("maximoBase");
    for (quint32 s = 1; s <= 40; ++s)
        QTest::addRow("seed %u", s) << s << (s % 4 == 0 ? 3 : s % 4 == 1 ? 100 : s % 4 == 2 ? 1000000 : 2000000000);
}

// Checks rules that hold for whatever is drawn, not known results: one part per base in the same
// order, no part negative, none a whole cent away from its exact share, nothing for a zero base,
// and a sum equal to the total.
void TstFiling::allocationProperty()
{
    QFETCH(quint32, semente);
    QFETCH(int, maximoBase);
    // Seeded from the row, so a failing row draws the same bases and total when run again.
    QRandomGenerator rng(semente);
    const int n = 1 + int(rng.bounded(60));
    QList<qint64> bases; // in cents
    // 128 bits because the products below can reach about 10^11 × 2·10^9 = 2·10^20, beyond the
    // 9.2·10^18 a qint64 holds.
    __int128 soma = 0;
    for (int i = 0; i < n; ++i) {
        // Zero bases too: they get nothing.
        bases << (rng.bounded(5) == 0 ? 0 : qint64(rng.bounded(maximoBase)) + 1);
        soma += bases.last();
    }
    // Under 1.000.000,00, or a thousand times that range when the seed is a multiple of 3. Zero
    // can be drawn too.
    const qint64 total = qint64(rng.bounded(100000000)) * (semente % 3 == 0 ? 1000 : 1);
    QList<decimal::Decimal> valores;
    for (qint64 b : bases)
        valores << amostra::centavos(b);
    QList<qint64> partes;
    // A part without a value in cents becomes -1, which the check for negative parts then catches.
    for (const decimal::Decimal& p : ratear(amostra::centavos(total), valores))
        partes << p.units(2).value_or(-1);
    QCOMPARE(partes.size(), bases.size());
    qint64 somaPartes = 0;
    for (int i = 0; i < n; ++i) {
        QVERIFY2(partes.at(i) >= 0, qPrintable(QStringLiteral("parte %1 negativa").arg(i)));
        // Within a cent of the exact share total × base / Σ bases.
        const __int128 exato = __int128(total) * bases.at(i);
        // Multiplied through by Σ bases to stay in integers. With 123457 cents over 10000 and
        // 20000, the first part gives 41152 × 30000 − 123457 × 10000 = −10000, a third of the
        // 30000 that stands for one cent.
        const __int128 desvio = __int128(partes.at(i)) * soma - exato;
        QVERIFY2(desvio < soma && -desvio < soma, qPrintable(QStringLiteral("parte %1 a mais de um centavo").arg(i)));
        if (bases.at(i) == 0)
            QCOMPARE(partes.at(i), qint64(0));
        somaPartes += partes.at(i);
    }
    // Rounding each share by itself would not ensure this: 0,01 over two equal bases is 0,005
    // each, which rounds to 0,02 or to nothing in total.
    QCOMPARE(somaPartes, total);
}

// A key repeats the document's model, series and number and ends in a check digit. The rows
// disturb either the key or the series and number it is compared with, and expect the one message
// that results.
void TstFiling::accessKey_data()
{
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("serie");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("problema");
    // clang-format off
    QTest::newRow("valid") << amostra::kChave1 << "1" << "1234" << "";
    // Leading zeros do not make another series: the key itself holds 001 for series 1.
    QTest::newRow("series written with zeros") << amostra::kChave1 << "001" << "1234" << "";
    // Index 43 is the 44th and last character, the check digit. It is 0 in the sample, so 1 must
    // fail while the rest of the key still matches.
    QTest::newRow("check digit") << QString(amostra::kChave1).replace(43, 1, QLatin1Char('1')) << "1" << "1234"
                                 << "dígito verificador da chave de acesso não confere";
    QTest::newRow("other series") << amostra::kChave1 << "2" << "1234" << "a chave é da série 1, o documento da série 2";
    QTest::newRow("other number") << amostra::kChave1 << "1" << "1235" << "a chave é do número 1234, o documento do número 1235";
    QTest::newRow("short") << amostra::kChave1.left(43) << "1" << "1234" << "chave de acesso com 43 caracteres, não 44";
    QTest::newRow("none") << QString() << "1" << "1234" << "sem chave de acesso";
    // clang-format on
}

void TstFiling::accessKey()
{
    QFETCH(QString, chave);
    QFETCH(QString, serie);
    QFETCH(QString, numero);
    QFETCH(QString, problema);
    // The model is 55 as in both sample keys, so the rows can differ from the key in series and
    // number alone.
    QCOMPARE(problemaChave(chave, QStringLiteral("55"), serie, numero), problema);
}

// The month's lines as the file takes them: ISO-8859-1 ("é", "ç"), CR LF, decimal comma, an
// empty SUB, the description's bar turned into a blank, and cents allocated by the largest
// remainder (1234,57 over 100 and 200: 411,52 and 823,05).
void TstFiling::goldenFragment()
{
    const Exportacao e = exportar(amostra::marco());
    // Compared before the status, so that a refusal shows its text instead of a bare number.
    QCOMPARE(e.motivo, QString());
    QCOMPARE(int(e.situacao), int(Situacao::Lancar));
    // The literal is split after \xe9 because the d that follows is a hexadecimal digit and would
    // be read as part of the escape; after \xe7 the o ends it by itself.
    const QByteArray esperado =
        "|E111|SP010309|Estorno de cr\xe9"
        "dito servi\xe7o 03/2025 fator 24,9995%|1234,57|\r\n"
        "|E113|29960102000130|55|1||1234|10032025||411,52|35250329960102000130550010000012341123456780|\r\n"
        "|E113|36429326000186|55|2||5678|10032025||823,05|35250336429326000186550020000056781876543211|\r\n";
    // The shares of 123457 cents are 41152 1/3 and 82304 2/3. Their whole cents add up to 123456,
    // so the cent left over goes to the second, which has the larger remainder: 82305.
    QCOMPARE(e.bytes(), esperado);
    QCOMPARE(e.nomeCampoE110(), QStringLiteral("05 (VL_ESTORNOS_CRED)"));
    // Both spellings of the CNPJ in marco() come down to these 14 digits.
    QCOMPARE(e.estabelecimento.cnpj, QStringLiteral("11222333000181"));
    // 64 hexadecimal digits, the form in which the merge is given the hashes of earlier exports.
    QCOMPARE(e.sha256().size(), 64);
}

void TstFiling::descriptionCleaning_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("limpo");
    // clang-format off
    QTest::newRow("bar") << "a|b" << "a b";
    // CR LF leaves one blank, not two, and the control character at the end leaves none.
    QTest::newRow("control characters") << QStringLiteral("a\tb\r\nc\x01") << "a b c";
    QTest::newRow("blanks") << "  a   b  " << "a b";
    QTest::newRow("Latin-1 kept") << "Crédito ção" << "Crédito ção";
    // Typographic marks get plain equivalents, and these can be longer: the ellipsis becomes three
    // dots.
    QTest::newRow("typography") << QStringLiteral("art. 67 \u2013 \u201cV\u201d\u2026") << "art. 67 - \"V\"...";
    // A letter loses the accent Latin-1 lacks, and the euro sign becomes three letters.
    QTest::newRow("outside Latin-1") << QStringLiteral("\u0160koda \u20ac") << "Skoda EUR";
    QTest::newRow("255 at most") << QString(300, QLatin1Char('x')) << QString(255, QLatin1Char('x'));
    // clang-format on
}

void TstFiling::descriptionCleaning()
{
    QFETCH(QString, texto);
    QFETCH(QString, limpo);
    QCOMPARE(limparTexto(texto), limpo);
}

// The first column selects the change that exportRefusals() makes to the sample month. A name
// without a branch there exports the month unaltered, so a new row needs its branch as well.
void TstFiling::exportRefusals_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<int>("situacao");
    QTest::addColumn<QString>("motivo");
    const int nada = int(Situacao::NadaALancar), recusa = int(Situacao::Recusada);
    // The amount is 0.004999, not zero: it is judged after rounding to cents, which gives 0,00.
    QTest::newRow("zero") << "zero" << nada << "O estorno de 03/2025 é zero: nada a lançar.";
    QTest::newRow("half a cent rounds away from zero") << "meio centavo" << int(Situacao::Lancar) << "";
    // −0.005 rounds away from zero to −0,01, so even half a cent below zero is refused, not
    // treated as nothing to file.
    QTest::newRow("negative") << "negativo" << recusa
                              << "O estorno de 03/2025 é negativo (R$ -0,01): as devoluções superam o crédito escriturado, e um "
                                 "estorno negativo não se lança como estorno de crédito.";
    QTest::newRow("state registrations differ")
        << "ie" << recusa
        << "As empresas do CGC 11222333000181 não são um só estabelecimento: UF ou inscrição "
           "estadual diferem entre 1 (SP, IE 111222333444), 2 (SP, IE 999).";
    // The setting ends on 30/03/2025, one day short of the month, and that is enough to rule it
    // out.
    QTest::newRow("no setting for the month")
        << "sem configuracao" << recusa
        << "Não há configuração da EFD de Estornos Consumo Próprio para SP válida em todo o mês 03/2025.";
    // A setting that files nothing is an ordinary outcome with a reason, not a refusal.
    QTest::newRow("state files nothing") << "modo nada" << nada
                                         << "A configuração 7 (SP, Estornos Consumo Próprio) não lança o estorno no arquivo.";
    // The document's number is changed and the key left intact, so the key passes its own checks
    // and the mismatch is what is refused.
    QTest::newRow("bad key")
        << "chave" << recusa
        << "Documentos que não podem ir ao E113:\n55 série 1 nº 1235 da empresa 1: a chave é do número 1234, o documento do número 1235";
    QTest::newRow("kind without model") << "especie" << recusa << "Espécie de documento sem modelo da EFD cadastrado: CTX.";
    QTest::newRow("paper model needs no key") << "papel" << int(Situacao::Lancar) << "";
}

// Exports the sample month with one change per row and compares the reason, the status and whether
// there are lines.
void TstFiling::exportRefusals()
{
    QFETCH(QString, caso);
    QFETCH(int, situacao);
    QFETCH(QString, motivo);
    Apuracao a = amostra::marco();
    if (caso == QLatin1String("zero"))
        a.consumo->icmsEstornar = QStringLiteral("0.004999");
    else if (caso == QLatin1String("meio centavo"))
        a.consumo->icmsEstornar = QStringLiteral("0.005");
    else if (caso == QLatin1String("negativo"))
        a.consumo->icmsEstornar = QStringLiteral("-0.005");
    else if (caso == QLatin1String("ie"))
        a.empresas[1].inscricaoEstadual = QStringLiteral("999");
    else if (caso == QLatin1String("sem configuracao"))
        a.configuracao.ajustes[0].fim = QDate(2025, 3, 30);
    else if (caso == QLatin1String("modo nada"))
        a.configuracao.ajustes[0].modo = ModoAjuste::Nenhum;
    else if (caso == QLatin1String("chave"))
        a.entradas[0].documento = QStringLiteral("1235");
    else if (caso == QLatin1String("especie"))
        a.entradas[1].especie = QStringLiteral("CTX");
    else if (caso == QLatin1String("papel")) {
        // NF maps to model 01, whose flag lifts the need for a key; with NFE the cleared key would
        // be refused.
        a.entradas[0].especie = QStringLiteral("NF");
        a.entradas[0].chave.clear();
    }
    const Exportacao e = exportar(a);
    QCOMPARE(e.motivo, motivo);
    QCOMPARE(int(e.situacao), situacao);
    // Lines exist exactly when there is something to file, so a refused or empty export cannot
    // leave a partial fragment behind.
    QCOMPARE(e.linhas.isEmpty(), situacao != int(Situacao::Lancar));
    // The smallest amount that is filed: 0.005 becomes 0,01 on the E111.
    if (caso == QLatin1String("meio centavo"))
        QCOMPARE(e.linhas.first(), QStringLiteral("|E111|SP010309|Estorno de crédito serviço 03/2025 fator 24,9995%|0,01|"));
    // The document without a key still takes its share of 411,52; model 01 and an empty last field
    // are what differ from the NFE line.
    if (caso == QLatin1String("papel"))
        QCOMPARE(e.linhas.at(1), QStringLiteral("|E113|29960102000130|01|1||1234|10032025||411,52||"));
}

// Minas Gerais: a C197 line with the amount in VL_ICMS, counted in E110 field 03, and the NF-e de
// ajuste to issue on the month's last day.
void TstFiling::c197Line()
{
    Apuracao a = amostra::marco();
    // Both companies move, since companies of one CNPJ with different states are refused.
    for (Empresa& e : a.empresas)
        e.uf = QStringLiteral("MG");
    // A reference into this test's own copy of the month, so the edits below reach the setting
    // that exportar() reads.
    AjusteEstorno& s = a.configuracao.ajustes[0];
    s.uf = QStringLiteral("MG");
    s.modo = ModoAjuste::C197;
    s.codigo = QStringLiteral("MG50000999");
    s.descricao = QStringLiteral("Estorno {MES}/{ANO} de R$ {VALOR}");
    s.baseLegal = QStringLiteral("RICMS/MG 2023, art. 42");
    const Exportacao e = exportar(a);
    QCOMPARE(e.motivo, QString());
    // The whole list is compared: unlike the E111, this C197 comes without E113 lines for the two
    // inputs.
    QCOMPARE(e.linhas, QStringList{QStringLiteral("|C197|MG50000999|Estorno 03/2025 de R$ 1.234,57||||1234,57||")});
    QCOMPARE(e.nomeCampoE110(), QStringLiteral("03 (VL_AJ_DEBITOS)"));
    QVERIFY(e.nfe.has_value());
    // The note carries the rounded amount of the line, 1234,57, not the 1234.565 of the
    // calculation.
    QCOMPARE(e.nfe->valor, amostra::centavos(123457));
    QCOMPARE(e.nfe->cfop, QStringLiteral("5949"));
    QCOMPARE(e.nfe->data, QDate(2025, 3, 31));
    QCOMPARE(e.nfe->informacoes,
             QStringLiteral("NF-e de ajuste emitida para estorno de crédito de ICMS (Estornos Consumo Próprio) de "
                            "03/2025, no valor de R$ 1.234,57, sem destaque do imposto. RICMS/MG 2023, art. 42"));
}

// Both rows raise field 05 by 1.234,57, from 100,00 to 1.334,57. In the first, 10.000,00 +
// 1.334,57 − 8.000,00 − 500,00 = 2.834,57 to pay. In the second, 10.000,00 + 1.334,57 − 12.000,00
// − 500,00 = −1.165,43, a credit to carry forward.
void TstFiling::mergeRoundTrip_data()
{
    QTest::addColumn<QString>("e110");
    QTest::addColumn<QString>("e110Depois");
    QTest::addColumn<QString>("e116Depois");
    QTest::addColumn<QString>("alteracao");
    // 1.600,00 to pay: the reversal adds to field 05 and to what is paid, and the month's own
    // E116 pays it.
    QTest::newRow("tax to pay") << "|E110|10000,00|0|0|100,00|8000,00|0|0|0|500,00|1600,00|0|1600,00|0|0|"
                                << "|E110|10000,00|0|0|1334,57|8000,00|0|0|0|500,00|2834,57|0|2834,57|0,00|0|"
                                << "|E116|000|2834,57|10042025|046-2|||||032025|"
                                << "E116 da linha 13 (obrigação 000, vencimento 10042025): VL_OR 1.600,00 -> 2.834,57.";
    // A credit balance of 2.400,00 shrinks to 1.165,43; nothing to pay, so the E116 the file
    // carried goes.
    QTest::newRow("credit balance") << "|E110|10000,00|0|0|100,00|12000,00|0|0|0|500,00|0|0|0|2400,00|0|"
                                    << "|E110|10000,00|0|0|1334,57|12000,00|0|0|0|500,00|0,00|0|0,00|1165,43|0|" << QString()
                                    << "E116 da linha 13 (obrigação 000, R$ 1.600,00) excluído: nada mais a recolher.";
}

// Merges the export into the month's file and compares the result with the input edited by hand
// here, so a line the merge should leave alone is checked for both content and place. It then
// checks the block E file and a second merge.
void TstFiling::mergeRoundTrip()
{
    QFETCH(QString, e110);
    QFETCH(QString, e110Depois);
    QFETCH(QString, e116Depois);
    QFETCH(QString, alteracao);
    const Exportacao e = exportar(amostra::marco());
    const QStringList entrada = amostra::efdMarco(e110);
    const ResultadoMescla r = mesclar(amostra::bytes(entrada), e);

    QStringList esperado = entrada;
    // Index 10 is the E110 line of efdMarco().
    esperado[10] = e110Depois;
    // Inserting backwards at one index leaves the lines in export order: the E111, then its two
    // E113.
    for (int i = 2; i >= 0; --i)
        esperado.insert(12, e.linhas.at(i)); // after the file's own E111, before E116
    // The three insertions moved the E116 from index 12 to 15, so it is looked up by its original
    // text.
    const qsizetype e116 = esperado.indexOf(QStringLiteral("|E116|000|1600,00|10042025|046-2|||||032025|"));
    // 1 when the E116 leaves the file; the counters below subtract it.
    const int fora = e116Depois.isEmpty() ? 1 : 0;
    if (fora) {
        esperado.removeAt(e116);
        // A record type that no longer occurs loses its 9900 line too.
        esperado.removeAll(QStringLiteral("|9900|E116|1|"));
    } else {
        esperado[e116] = e116Depois;
    }
    // 6 lines plus the E111 and two E113 make 9, or 8 without the E116.
    esperado[esperado.indexOf(QStringLiteral("|E990|6|"))] = QStringLiteral("|E990|%1|").arg(9 - fora);
    const qsizetype e111 = esperado.indexOf(QStringLiteral("|9900|E111|1|"));
    esperado[e111] = QStringLiteral("|9900|E111|2|");
    // E113 is new to this file and needs a 9900 of its own, while E111 only goes from 1 to 2.
    esperado.insert(e111 + 1, QStringLiteral("|9900|E113|2|"));
    // One 9900 line more for E113, and one fewer when that of E116 goes.
    esperado[esperado.indexOf(QStringLiteral("|9900|9900|17|"))] = QStringLiteral("|9900|9900|%1|").arg(18 - fora);
    esperado[esperado.indexOf(QStringLiteral("|9990|20|"))] = QStringLiteral("|9990|%1|").arg(21 - fora);
    // 34 plus three merged lines plus the 9900 of E113 make 38. Dropping the E116 takes away two
    // lines, itself and its 9900, hence 36.
    esperado[esperado.indexOf(QStringLiteral("|9999|34|"))] = QStringLiteral("|9999|%1|").arg(38 - 2 * fora);
    // Compared as lists of lines first, so that a failure points at the first line that differs;
    // the byte comparison after it settles the exact content.
    QCOMPARE(QString::fromLatin1(r.arquivo).split(QStringLiteral("\r\n")),
             QString::fromLatin1(amostra::bytes(esperado)).split(QStringLiteral("\r\n")));
    QCOMPARE(r.arquivo, amostra::bytes(esperado));

    // E116 adds up to fields 13 + 15, and the change is told.
    QCOMPARE(r.alteracoesE116, QStringList{alteracao});
    QCOMPARE(r.diferencaE116, amostra::centavos(0));
    // Holds for both rows: 2.834,57 when there is tax to pay, and zero once the E116 is gone.
    QCOMPARE(r.somaE116, r.depois.recolher);
    QCOMPARE(r.linhasIncluidas, 3);
    QVERIFY(ArquivoEfd::ler(r.arquivo).contadoresErrados().isEmpty());

    // The block import file: the same 0000 and the whole block E.
    QStringList blocoE{esperado.first()};
    // The prefix keeps the 9900 lines about block E records out, since those begin with |9900.
    for (const QString& l : esperado)
        if (l.startsWith(QLatin1String("|E")))
            blocoE << l;
    QCOMPARE(r.blocoE, amostra::bytes(blocoE));

    // Merging the merged file again adds nothing and changes nothing.
    const ResultadoMescla deNovo = mesclar(r.arquivo, e);
    // A merge must be repeatable: a second run that added 1.234,57 again would overstate field 05
    // and the tax to pay.
    QVERIFY(deNovo.jaEstava);
    QCOMPARE(deNovo.linhasIncluidas, 0);
    QVERIFY(deNovo.alteracoesE116.isEmpty());
    QCOMPARE(deNovo.arquivo, r.arquivo);
}

// An E111 of our code that this system did not write is kept: the merge refuses, or adds ours
// beside it when told to. One that an earlier export of the month wrote (its SHA-256 is a
// closing's) is replaced when told to, and only then.
void TstFiling::mergeReplacesOnlyWhenAsked()
{
    // One input file, holding a typed E111 of our code with its E113, goes through the merge under
    // different options and known hashes. The file is first made consistent by hand, so that its
    // typed lines are the only ground for a refusal.
    const Exportacao e = exportar(amostra::marco());
    QStringList entrada = amostra::efdMarco();
    const QStringList digitado{QStringLiteral("|E111|SP010309|ESTORNO DIGITADO|999,99|"),
                               QStringLiteral("|E113|29960102000130|55|1||1234|10032025||999,99||")};
    entrada.insert(12, digitado.at(0));
    entrada.insert(13, digitado.at(1));
    // Two lines more in block E: 6 + 2 = 8.
    entrada[entrada.indexOf(QStringLiteral("|E990|6|"))] = QStringLiteral("|E990|8|");
    entrada[entrada.indexOf(QStringLiteral("|9900|E111|1|"))] = QStringLiteral("|9900|E111|2|");
    // Looked up by the text just written above, so this has to follow the change of the E111
    // count.
    entrada.insert(entrada.indexOf(QStringLiteral("|9900|E111|2|")) + 1, QStringLiteral("|9900|E113|1|"));
    entrada[entrada.indexOf(QStringLiteral("|9900|9900|17|"))] = QStringLiteral("|9900|9900|18|");
    entrada[entrada.indexOf(QStringLiteral("|9990|20|"))] = QStringLiteral("|9990|21|");
    // 34 plus the two typed lines plus the new 9900 of E113 make 37.
    entrada[entrada.indexOf(QStringLiteral("|9999|34|"))] = QStringLiteral("|9999|37|");
    // The typed 999,99 is already in the totals: field 05 is 100,00 + 999,99 = 1.099,99, and the
    // tax to pay 1.600,00 + 999,99 = 2.599,99.
    entrada[10] = QStringLiteral("|E110|10000,00|0|0|1099,99|8000,00|0|0|0|500,00|2599,99|0|2599,99|0|0|");
    entrada[entrada.indexOf(QStringLiteral("|E116|000|1600,00|10042025|046-2|||||032025|"))] = QStringLiteral(
        "|E116|000|2599,99|10042025|046-2|||||032025|");
    // Guards the set-up: with a wrong counter the merge would refuse the file for that, and the
    // checks below would say nothing about typed lines.
    QVERIFY(ArquivoEfd::ler(amostra::bytes(entrada)).contadoresErrados().isEmpty());

    // Returns the refusal's text, or an empty string when the merge goes through.
    auto erro = [&](const OpcoesMescla& o, const CadastroMescla& c) {
        try {
            mesclar(amostra::bytes(entrada), e, o, c);
        } catch (const ErroEfd& x) {
            return QString::fromStdString(x.what());
        }
        return QString();
    };
    QCOMPARE(erro({}, {}), QStringLiteral("O arquivo já tem E111 com o código SP010309 que este sistema não gravou (linha 13, "
                                          "R$ 999,99): eles ficam como estão; use --acrescentar sim para lançar este estorno ao "
                                          "lado deles."));
    OpcoesMescla substituir;
    substituir.substituir = true;
    // Permission to replace covers only lines known from an earlier export. No hash is given here,
    // so the typed lines still stop the merge.
    QVERIFY2(!erro(substituir, {}).isEmpty(), "a line not ours was replaced");

    OpcoesMescla acrescentar;
    acrescentar.acrescentar = true;
    // Added beside the typed line, our amount comes on top of it: 1.099,99 + 1.234,57 = 2.334,56
    // in field 05 and 2.599,99 + 1.234,57 = 3.834,56 to pay.
    const ResultadoMescla lado = mesclar(amostra::bytes(entrada), e, acrescentar);
    QCOMPARE(QString::fromLatin1(lado.arquivo).count(QLatin1String("|E111|SP010309|")), 2);
    QVERIFY(lado.arquivo.contains("|E111|SP010309|ESTORNO DIGITADO|999,99|\r\n"));
    QVERIFY(lado.arquivo.contains("|E110|10000,00|0|0|2334,56|8000,00|0|0|0|500,00|3834,56|0|3834,56|0,00|0|"));
    QVERIFY(!lado.substituiu);

    // The same lines as an earlier export of ours: replaced when asked, refused otherwise.
    CadastroMescla anterior;
    // The hash covers the E111 together with its E113, each ending in CR LF, as an export's bytes
    // do. A hash of the E111 alone would not stand for the same export.
    anterior.hashesAnteriores << QString::fromLatin1(
        QCryptographicHash::hash(amostra::bytes(digitado), QCryptographicHash::Sha256).toHex());
    QVERIFY2(erro({}, anterior).contains(QStringLiteral("exportação anterior")), qPrintable(erro({}, anterior)));
    // Both conditions are met here: the lines are known by their hash and replacing is asked for.
    const ResultadoMescla r = mesclar(amostra::bytes(entrada), e, substituir, anterior);
    QVERIFY(r.substituiu);
    QCOMPARE(r.valorSubstituido, amostra::centavos(99999));
    const QString texto = QString::fromLatin1(r.arquivo);
    QVERIFY(!texto.contains(QLatin1String("ESTORNO DIGITADO")));
    QVERIFY(!texto.contains(QLatin1String("999,99")));
    QCOMPARE(texto.count(QLatin1String("|E111|SP010309|")), 1);
    // The old amount leaves the totals before ours enters: 1.099,99 − 999,99 + 1.234,57 =
    // 1.334,57, the same as in a file that never held the typed lines.
    QVERIFY(texto.contains(QLatin1String("|E110|10000,00|0|0|1334,57|8000,00|0|0|0|500,00|2834,57|0|2834,57|0,00|0|")));
    QVERIFY(texto.contains(QLatin1String("|E116|000|2834,57|10042025|046-2|||||032025|")));
    QVERIFY(ArquivoEfd::ler(r.arquivo).contadoresErrados().isEmpty());
}

void TstFiling::mergeRefusesBadInput_data()
{
    QTest::addColumn<int>("linha");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("erro");
    QTest::newRow("another CNPJ") << 0 << "|0000|018|0|01032025|31032025|OUTRA|44555666000199||SP|111222333444|3550308|||A|1|"
                                  << "O arquivo é do CNPJ 44555666000199, não do estabelecimento 11222333000181.";
    // The CNPJ is the right one, so the period alone causes the refusal.
    QTest::newRow("another month") << 0
                                   << "|0000|018|0|01022025|28022025|MATRIZ LTDA|11222333000181||SP|111222333444|3550308|||A|1|"
                                   << "O arquivo é do período 01022025 a 28022025, não de 03/2025.";
    QTest::newRow("broken line") << 4 << "|0200|5001|BOBINA"
                                 << "Linha 5 do arquivo EFD quebrada: não está entre barras (\"|0200|5001|BOBINA\").";
    // The block does have 6 lines; only the number written in its E990 is changed.
    QTest::newRow("wrong counter")
        << 13 << "|E990|7|"
        << "Os contadores do arquivo de entrada não conferem:\nE990 (linha 14) diz 7 linhas no bloco E; o bloco tem 6.";
    // The record's name counts as a field, so E110 and four amounts make 5.
    QTest::newRow("E110 short") << 10 << "|E110|10000,00|0|0|100,00|"
                                << "O E110 da linha 11 tem 5 campos; o registro tem 15.";
}

// Replaces one line of a file that otherwise merges, and expects an ErroEfd with the exact text.
void TstFiling::mergeRefusesBadInput()
{
    QFETCH(int, linha);
    QFETCH(QString, texto);
    QFETCH(QString, erro);
    QStringList entrada = amostra::efdMarco();
    entrada[linha] = texto;
    try {
        mesclar(amostra::bytes(entrada), exportar(amostra::marco()));
        // Reached only when mesclar() did not throw; without it a bad file that merged would pass
        // the test unnoticed.
        QFAIL("the bad file was merged");
    } catch (const ErroEfd& e) {
        QCOMPARE(QString::fromStdString(e.what()), erro);
    }
}

// A merged file reconciles in every check; a file that lacks our lines or holds other amounts
// shows each difference with its amount.
void TstFiling::reconciliation()
{
    const Exportacao e = exportar(amostra::marco());
    const QByteArray mesclado = mesclar(amostra::bytes(amostra::efdMarco()), e).arquivo;
    const QList<Verificacao> v = conferir(mesclado, e);
    // Each failed check becomes one text with its group, item, expected value, value in the file
    // and difference, so a mismatch shows what differed.
    QStringList diferentes;
    for (const Verificacao& x : v)
        if (!x.ok)
            diferentes << QStringLiteral("%1 | %2 | %3 | %4 | %5").arg(x.grupo, x.item, x.esperado, x.noArquivo, x.diferenca);
    QCOMPARE(diferentes, QStringList());
    // No differences would also be the result if a check had not run, so the presence of some
    // checks is asserted by name.
    QStringList itens;
    for (const Verificacao& x : v)
        itens << x.grupo + QStringLiteral(": ") + x.item;
    QVERIFY(itens.contains(QStringLiteral("E110: E111 SP010302 de estorno de crédito, não deste estorno")));
    QVERIFY(itens.contains(QStringLiteral("Cadastros: Participantes dos E113 no 0150")));
    QVERIFY(itens.contains(QStringLiteral("E116: Soma dos E116 (VL_OR) = campos 13 + 15 do E110")));

    // One E113 with another amount, a participant missing from 0150.
    QString alterado = QString::fromLatin1(mesclado);
    // The leading bars tie the replacement to the amount field of the second E113.
    alterado.replace(QStringLiteral("||823,05|"), QStringLiteral("||823,06|"));
    // Changes the participant's code as well as its CNPJ, so the code used by the second E113 no
    // longer has a 0150.
    alterado.replace(QStringLiteral("|0150|36429326000186|FORNECEDOR B|1058|36429326000186|"),
                     QStringLiteral("|0150|36429326000187|FORNECEDOR B|1058|36429326000187|"));
    diferentes.clear();
    for (const Verificacao& x : conferir(alterado.toLatin1(), e))
        if (!x.ok)
            diferentes << QStringLiteral("%1 | %2 | %3 | %4 | %5").arg(x.grupo, x.item, x.esperado, x.noArquivo, x.diferenca);
    // The difference is the file's value minus the expected one: 823,06 − 823,05 = 0,01. A missing
    // registration has no amount, so its last column stays empty.
    QCOMPARE(diferentes,
             (QStringList{
                 QStringLiteral("E113 | Valor diferente: mod. 55 série 2 nº 5678 part. 36429326000186 | 823,05 | 823,06 | 0,01"),
                 QStringLiteral("Cadastros | Participante 36429326000186 sem 0150 | 36429326000186 | — | "),
             }));

    // The file before the merge: our E111 and E113 are missing, field 05 still adds up.
    diferentes.clear();
    // Field 05 raises no difference because its 100,00 is exactly the file's own E111, SP010302.
    for (const Verificacao& x : conferir(amostra::bytes(amostra::efdMarco()), e))
        if (!x.ok)
            diferentes << QStringLiteral("%1 | %2 | %3 | %4 | %5").arg(x.grupo, x.item, x.esperado, x.noArquivo, x.diferenca);
    // For a missing line the difference is the whole amount, negative; the two E113 differences,
    // −411,52 and −823,05, add up to that of the E111, −1.234,57.
    QCOMPARE(diferentes,
             (QStringList{
                 QStringLiteral("Ajuste | E111 SP010309 deste estorno | 1.234,57 | — | -1.234,57"),
                 QStringLiteral("E113 | Falta no arquivo: mod. 55 série 1 nº 1234 part. 29960102000130 | 411,52 | — | -411,52"),
                 QStringLiteral("E113 | Falta no arquivo: mod. 55 série 2 nº 5678 part. 36429326000186 | 823,05 | — | -823,05"),
             }));
}

QTEST_GUILESS_MAIN(TstFiling)
#include "tst_filing.moc"
