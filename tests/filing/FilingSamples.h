/*
 * Builds the inputs that the filing tests export, merge and reconcile. marco() fills in a month's
 * calculation, taking its settings from configuracao() and its credited documents from entrada();
 * efdMarco() gives the lines of an EFD file for the same establishment and month, and bytes()
 * turns such lines into file content. The figures hang together: the suppliers in the 0150 lines
 * are the participants of the two inputs, and E110 agrees with its E111 and E116. Calls return
 * fresh values, so a test may alter its own copy, but the tests' expected texts, positions and
 * counters repeat these figures and must change with them.
 */
#pragma once
#include "decimal/Decimal.h"
#include "filing/Apuracao.h"

#include <QByteArray>
#include <QStringList>

// Samples shared by the filing suites: a month of own consumption of a São Paulo establishment
// with two credited inputs, its settings, and a small EFD file of that month.
namespace amostra {

// An amount in cents, as these tables write the filing's figures.
inline decimal::Decimal centavos(qint64 c) { return decimal::Decimal::fromScaled(c, 2); }

// Valid keys: model 55, series 1 number 1234 of 29.960.102/0001-30, and series 2 number 5678 of
// 36.429.326/0001-86 (both March 2025).
inline const QString kChave1 = QStringLiteral("35250329960102000130550010000012341123456780");
inline const QString kChave2 = QStringLiteral("35250336429326000186550020000056781876543211");

// The setting's end date and mode stay at their defaults; the tests rely on that meaning still
// valid in March 2025 and filed as an E111.
inline filing::ConfiguracaoEfd configuracao()
{
    filing::ConfiguracaoEfd c;
    filing::AjusteEstorno a;
    a.id = 7;
    a.versao = 3;
    a.uf = QStringLiteral("SP");
    a.tipo = filing::TipoEstorno::ConsumoProprio;
    a.inicio = QDate(2009, 1, 1);
    a.codigo = QStringLiteral("SP010309");
    // The bar separates EFD fields, so cleaning has to remove it; the accents put non-ASCII bytes
    // into the exported line.
    a.descricao = QStringLiteral("Estorno de crédito | serviço {MES}/{ANO} fator {FATOR}");
    a.baseLegal = QStringLiteral("RICMS/SP art. 67, V");
    c.ajustes << a;
    c.codigos.append(
        {QStringLiteral("SP010309"), QStringLiteral("SP"), QStringLiteral("Uso ou consumo"), QDate(2009, 1, 1), QDate()});
    // March 2015 is the last month this code covers in full; April 2015 must be refused.
    c.codigos.append(
        {QStringLiteral("SP019999"), QStringLiteral("SP"), QStringLiteral("Outros"), QDate(2009, 1, 1), QDate(2015, 3, 31)});
    // Ten characters, the length of a C197 code; an E111 code such as SP010309 has eight.
    c.codigos.append(
        {QStringLiteral("MG50000999"), QStringLiteral("MG"), QStringLiteral("NF-e de ajuste"), QDate(2009, 1, 1), QDate()});
    c.modelos.append({QStringLiteral("NFE"), QStringLiteral("55"), true});
    // With false the export accepts a document without an access key; with true, as for NFE, the
    // key is checked.
    c.modelos.append({QStringLiteral("NF"), QStringLiteral("01"), false});
    return c;
}

inline filing::Movimento entrada(int empresa, qint64 id, const QString& numero, const QString& serie, const QString& icms,
                                 const QString& cnpj, const QString& chave, const QString& especie = QStringLiteral("NFE"))
{
    filing::Movimento m;
    m.empresa = empresa;
    m.idNota = id;
    m.documento = numero;
    m.especie = especie;
    m.serie = serie;
    m.emissao = QDateTime(QDate(2025, 3, 10), QTime(9, 30));
    m.codigoMaterial = QStringLiteral("5001");
    m.descricao = QStringLiteral("Bobina");
    m.valorIcms = icms;
    // Equal to the document's ICMS, so these samples cannot tell which of the two a calculation
    // reads.
    m.contado = icms;
    m.participante = cnpj;
    m.chave = chave;
    return m;
}

// March 2025, companies 1 and 2 of CNPJ 11.222.333/0001-81 (SP); ICMS to reverse 1234.565
// (1234,57 to file) over inputs of 100.00 and 200.00 of counted ICMS.
inline filing::Apuracao marco()
{
    filing::Apuracao a;
    a.tipo = filing::TipoEstorno::ConsumoProprio;
    a.ano = 2025;
    a.mes = 3;
    a.empresaEscolhida = 1;
    a.empresas.append({1, QStringLiteral("Matriz Ltda."), QStringLiteral("11.222.333/0001-81"), QStringLiteral("SP"),
                       QStringLiteral("111.222.333.444")});
    // The same establishment spelled differently: blanks around a bare CNPJ, a lower-case state, a
    // registration without dots. Unless these are normalised, the export refuses the two companies
    // as different establishments.
    a.empresas.append({2, QStringLiteral("Filial Ltda."), QStringLiteral(" 11222333000181 "), QStringLiteral("sp"),
                       QStringLiteral("111222333444")});
    // 1000 / 4000 of 4938.26 is 1234.565, which ends in half a cent and so exercises the rounding
    // to 1234,57.
    a.consumo = filing::LinhaConsumo{QStringLiteral("1000"),    QStringLiteral("4000"),    QStringLiteral("5100"),
                                     QStringLiteral("161.74"),  QStringLiteral("4938.26"), QStringLiteral("24.99946742"),
                                     QStringLiteral("1234.565")};
    a.entradas << entrada(1, 10, QStringLiteral("1234"), QStringLiteral("1"), QStringLiteral("100"),
                          QStringLiteral("29.960.102/0001-30"), kChave1);
    a.entradas << entrada(2, 11, QStringLiteral("5678"), QStringLiteral("2"), QStringLiteral("200.00"),
                          QStringLiteral("36429326000186"), kChave2);
    a.configuracao = configuracao();
    return a;
}

// The month's EFD of 11.222.333/0001-81 as the ERP exports it: one E111 of another reversal
// (SP010302, 100,00), E110 with 1.600,00 to pay and one E116 of that amount.
inline QStringList
efdMarco(const QString& e110 = QStringLiteral("|E110|10000,00|0|0|100,00|8000,00|0|0|0|500,00|1600,00|0|1600,00|0|0|"))
{
    // Tests address lines by index (0, 4, 10, 12 and 13), and the counters count these very lines:
    // 6 in block E, 20 in block 9, 34 in the file. A line added here also changes its 9900, its
    // block's total and 9999.
    return {
        QStringLiteral("|0000|018|0|01032025|31032025|MATRIZ LTDA|11222333000181||SP|111222333444|3550308|||A|1|"),
        QStringLiteral("|0001|0|"),
        QStringLiteral("|0150|29960102000130|FORNECEDOR A|1058|29960102000130||||3550308||RUA A|1||CENTRO|"),
        QStringLiteral("|0150|36429326000186|FORNECEDOR B|1058|36429326000186||||3106200||RUA B|2||CENTRO|"),
        QStringLiteral("|0200|5001|BOBINA|||KG|01|||||||"),
        QStringLiteral("|0990|6|"),
        QStringLiteral("|C001|1|"),
        QStringLiteral("|C990|2|"),
        QStringLiteral("|E001|0|"),
        QStringLiteral("|E100|01032025|31032025|"),
        e110,
        QStringLiteral("|E111|SP010302|SAIDAS ISENTAS|100,00|"),
        QStringLiteral("|E116|000|1600,00|10042025|046-2|||||032025|"),
        QStringLiteral("|E990|6|"),
        QStringLiteral("|9001|0|"),
        QStringLiteral("|9900|0000|1|"),
        QStringLiteral("|9900|0001|1|"),
        QStringLiteral("|9900|0150|2|"),
        QStringLiteral("|9900|0200|1|"),
        QStringLiteral("|9900|0990|1|"),
        QStringLiteral("|9900|C001|1|"),
        QStringLiteral("|9900|C990|1|"),
        QStringLiteral("|9900|E001|1|"),
        QStringLiteral("|9900|E100|1|"),
        QStringLiteral("|9900|E110|1|"),
        QStringLiteral("|9900|E111|1|"),
        QStringLiteral("|9900|E116|1|"),
        QStringLiteral("|9900|E990|1|"),
        QStringLiteral("|9900|9001|1|"),
        QStringLiteral("|9900|9900|17|"),
        QStringLiteral("|9900|9990|1|"),
        QStringLiteral("|9900|9999|1|"),
        QStringLiteral("|9990|20|"),
        QStringLiteral("|9999|34|"),
    };
}

// The last line gets its CR LF too. The text must fit Latin-1, since toLatin1() cannot keep other
// characters.
inline QByteArray bytes(const QStringList& linhas)
{
    return (linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

} // namespace amostra
