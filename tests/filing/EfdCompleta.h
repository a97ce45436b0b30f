/*
 * Builds a one-month file in memory from a set of options and checks the bytes of any such file,
 * returning one message per broken rule. gerar lays the records down in file order, works out the
 * E110 balances with saldosGuia, and fills in the closing counts last, once every line they cover
 * exists. violacoes splits the bytes back into fields and goes over them several times, because
 * totals, units and participants must be gathered before they can be compared. The two share
 * valor, lerValor, campoDoAjuste and saldosGuia, so a change to one of those helpers moves both
 * the generator and the checker. Amounts are whole cents throughout, which keeps the comparisons
 * exact.
 */
#pragma once
// A complete month's EFD ICMS/IPI file as an ERP exports it (0000 to 9999, participants under the
// ERP's own codes, C100/C170/C190, E110 with its adjustments, E116), and an independent reading
// of the Guia Prático's whole-file rules the merge must keep. Neither calls the filing code: the
// arithmetic and the counting are done here again, on their own.

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace efdteste {

using Cents = qint64;

// Expects a non-negative amount, as the sign would show up in both halves. The padding keeps two
// decimals: 100005 becomes "1000,05".
inline QString valor(Cents c) { return QStringLiteral("%1,%2").arg(c / 100).arg(c % 100, 2, 10, QLatin1Char('0')); }

// "1234,5" -> 123450; `ok` false for a sign, letters or more than two decimals.
inline Cents lerValor(const QString& s, bool* ok = nullptr)
{
    static const QRegularExpression forma(QStringLiteral("^([0-9]+)(,([0-9]{1,2}))?$"));
    const QRegularExpressionMatch m = forma.match(s);
    // An empty field counts as valid and reads as 0; any other text must match whole, so
    // "1.234,50" is refused for its thousands separator.
    if (ok)
        *ok = s.isEmpty() || m.hasMatch();
    if (!m.hasMatch())
        return 0;
    // Padding before the cut scales a short fraction: "5" becomes "500", then "50"; a missing
    // fraction becomes "00".
    return m.captured(1).toLongLong() * 100 + (m.captured(3) + QStringLiteral("00")).left(2).toLongLong();
}

// Each one becomes a 0150 line. The first in the list is also the participant of every ordinary
// C100.
struct Participante {
    QString codigo;
    QString nome;
    QString cnpj;
};

// The defaults give a file that owes 2000,00: 1000000 of debits less 800000 of credits leaves
// 200000 cents in fields 11 and 13, paid by one E116. The numbers in the comments are E110 fields.
// Amounts must not be negative, since lerValor refuses a sign.
struct Opcoes {
    QString cnpj = QStringLiteral("11222333000181");
    QString uf = QStringLiteral("SP");
    QString ie = QStringLiteral("111222333444");
    int ano = 2025;
    int mes = 3;
    QList<Participante> participantes;
    // Written straight into E110, not summed from the notes: each C190 carries a fixed 180,00 of
    // tax whatever stands here, and violacoes does not compare the two.
    Cents debitos = 1000000;              // 02
    Cents outrosDebitos = 0;              // 03 besides the C197 below
    Cents creditos = 800000;              // 06
    Cents saldoCredorAnt = 0;             // 10
    QList<QPair<QString, Cents>> ajustes; // the file's own E111 (code, amount)
    int e116 = 1;                         // how many E116 lines share 13 + 15 (0: none)
    QString codigoC197;                   // an NF-e de ajuste with this C197 code, counted in field 03
    Cents valorC197 = 0;
    // When false the C197 is still written but its amount stays out of field 03; the balances
    // follow the smaller figure, so E110 remains consistent with itself.
    bool c197NoCampo03 = true;
    int notas = 2; // C100 (each with a C170 and a C190)
};

// The Guia's expression for fields 11, 13 and 14.
struct Saldos {
    Cents s11 = 0, s13 = 0, s14 = 0;
};
inline Saldos saldosGuia(Cents d02, Cents d03, Cents d04, Cents d05, Cents c06, Cents c07, Cents c08, Cents c09, Cents c10,
                         Cents ded12)
{
    // Signed balance before deductions; the three results are cut from it so that none is
    // negative.
    const Cents s = (d02 + d03 + d04 + d05) - (c06 + c07 + c08 + c09 + c10);
    Saldos r;
    r.s11 = s >= 0 ? s : 0;
    // Deductions lower field 13 but leave field 11 alone. With s = 10000 and ded12 = 15000, s11 is
    // 10000, s13 is 0 and the unused 5000 goes to s14.
    r.s13 = r.s11 - ded12 >= 0 ? r.s11 - ded12 : 0;
    r.s14 = s - ded12 < 0 ? -(s - ded12) : 0;
    return r;
}

// The field of E110 each E111 code's fourth character feeds.
inline int campoDoAjuste(const QString& codigo)
{
    // 0 means the code feeds none of the E110 fields handled here. "SP020001" has '0' third and
    // '2' fourth, so it gives 7. Callers may still add amounts under key 0, which nobody reads
    // back.
    if (codigo.size() != 8 || codigo.at(2) != QLatin1Char('0'))
        return 0;
    switch (codigo.at(3).toLatin1()) {
    case '0': return 4;
    case '1': return 5;
    case '2': return 7;
    case '3': return 8;
    case '4': return 12;
    case '5': return 15;
    default: return 0;
    }
}

// Returns the whole file as Latin-1 with CR LF line ends. The year and month must form a real
// date, as the period, the due date and the note dates derive from them.
inline QByteArray gerar(const Opcoes& o)
{
    QStringList l;
    // Dates are day, month, year without separators: March 2025 runs from "01032025" to
    // "31032025".
    const QString ini = QStringLiteral("01%1%2").arg(o.mes, 2, 10, QLatin1Char('0')).arg(o.ano);
    const int dias = QDate(o.ano, o.mes, 1).daysInMonth();
    const QString fim = QStringLiteral("%1%2%3").arg(dias).arg(o.mes, 2, 10, QLatin1Char('0')).arg(o.ano);
    l << QStringLiteral("|0000|018|0|%1|%2|EMPRESA TESTE LTDA|%3||%4|%5|3550308|||A|1|").arg(ini, fim, o.cnpj, o.uf, o.ie);
    l << QStringLiteral("|0001|0|");
    l << QStringLiteral("|0005|EMPRESA TESTE|01310100|AVENIDA PAULISTA|1000||BELA VISTA|1133334444|||");
    l << QStringLiteral("|0100|CONTADOR|12345678909|1SP123456||||||||||||");
    for (const Participante& p : o.participantes)
        l << QStringLiteral("|0150|%1|%2|01058|%3|||3550308||RUA %4|1||CENTRO|").arg(p.codigo, p.nome, p.cnpj, p.nome);
    l << QStringLiteral("|0190|UN|UNIDADE|");
    l << QStringLiteral("|0200|5001|BOBINA|||UN|00|39201000|||||");
    // X holds the place of the block's line count until all lines exist. No other record may end
    // in "|X|", or it would be rewritten as a closing line too.
    l << QStringLiteral("|0990|X|");
    l << QStringLiteral("|B001|1|") << QStringLiteral("|B990|X|");
    l << QStringLiteral("|C001|0|");
    // With no participants the notes carry an empty code, so they never point at a 0150 that was
    // not written.
    const QString part = o.participantes.isEmpty() ? QString() : o.participantes.first().codigo;
    for (int i = 0; i < o.notas; ++i) {
        // %3 and %4 join into the note's date, the 10th of the month: "10" and "032025" give
        // "10032025", used for both date fields.
        l << QStringLiteral("|C100|0|1|%1|55|00|1|%2||%3%4|%3%4|1000,00|0|0|0|1000,00|9|0|0|0|1000,00|180,00|0|0|0|0|0|0|0|0|")
                 .arg(part)
                 .arg(100000 + i)
                 .arg(QStringLiteral("10"))
                 .arg(ini.mid(2));
        l << QStringLiteral("|C170|1|5001|BOBINA|10|UN|1000,00|0|0|000|1102|1102|1000,00|18,00|180,00|0|0|0|0||||||||||||||||||");
        l << QStringLiteral("|C190|000|1102|18,00|1000,00|1000,00|180,00|0|0|0|0||");
    }
    // Field 03 starts from the plain option and takes in the C197 amount below, so it must be
    // settled before the balances are computed.
    Cents d03 = o.outrosDebitos;
    if (!o.codigoC197.isEmpty()) {
        l << QStringLiteral("|C100|1|0||55|00|1|900001||%1|%1|0|0|0|0|0|9|0|0|0|0|0|0|0|0|0|0|0|0|0|").arg(fim);
        l << QStringLiteral("|C197|%1|NF-E DE AJUSTE||0|0|%2|0|").arg(o.codigoC197, valor(o.valorC197));
        if (o.c197NoCampo03)
            d03 += o.valorC197;
    }
    l << QStringLiteral("|C990|X|");
    l << QStringLiteral("|D001|1|") << QStringLiteral("|D990|X|");
    // Sums the adjustments by E110 field, so several E111 with the same target add up; value()
    // gives 0 for a field that has none.
    QMap<int, Cents> porCampo;
    for (const auto& [codigo, v] : o.ajustes)
        porCampo[campoDoAjuste(codigo)] += v;
    // Field 9 is passed as 0 to match the literal 0 written in the E110 line below; change both
    // together.
    const Saldos s = saldosGuia(o.debitos, d03, porCampo.value(4), porCampo.value(5), o.creditos, porCampo.value(7),
                                porCampo.value(8), 0, o.saldoCredorAnt, porCampo.value(12));
    l << QStringLiteral("|E001|0|") << QStringLiteral("|E100|%1|%2|").arg(ini, fim);
    // The second arg() call fills the lowest markers still left, %10 to %13, so the order of its
    // four values matters. Markers run one or two behind the field numbers: %8 is field 10, %9 is
    // field 11.
    l << QStringLiteral("|E110|%1|%2|%3|%4|%5|%6|%7|0|%8|%9|%10|%11|%12|%13|")
             .arg(valor(o.debitos), valor(d03), valor(porCampo.value(4)), valor(porCampo.value(5)), valor(o.creditos),
                  valor(porCampo.value(7)), valor(porCampo.value(8)), valor(o.saldoCredorAnt), valor(s.s11))
             .arg(valor(porCampo.value(12)), valor(s.s13), valor(s.s14), valor(porCampo.value(15)));
    for (const auto& [codigo, v] : o.ajustes)
        l << QStringLiteral("|E111|%1|AJUSTE DO ERP|%2|").arg(codigo, valor(v));
    // Field 15 is owed on top of the balance and takes no part in saldosGuia.
    const Cents pagar = s.s13 + porCampo.value(15);
    const QString mesRef = QStringLiteral("%1%2").arg(o.mes, 2, 10, QLatin1Char('0')).arg(o.ano);
    // Due on the 20th of the following month; addMonths carries the year, so December 2025 gives
    // "20012026".
    const QString vencimento = QStringLiteral("20") + QDate(o.ano, o.mes, 1).addMonths(1).toString(QStringLiteral("MMyyyy"));
    // Nothing owed means no E116. With e116 at 0 and something owed, violacoes reports the sum as
    // not matching.
    for (int i = 0; i < o.e116 && pagar > 0; ++i) {
        // The last line takes what integer division leaves over: 200000 in three parts is 66666,
        // 66666 and 66668, so the sum stays exact.
        const Cents parte = i + 1 == o.e116 ? pagar - (pagar / o.e116) * (o.e116 - 1) : pagar / o.e116;
        l << QStringLiteral("|E116|000|%1|%2|046-2|||||%3|").arg(valor(parte), vencimento, mesRef);
    }
    l << QStringLiteral("|E990|X|");
    l << QStringLiteral("|G001|1|") << QStringLiteral("|G990|X|");
    l << QStringLiteral("|H001|1|") << QStringLiteral("|H990|X|");
    l << QStringLiteral("|K001|1|") << QStringLiteral("|K990|X|");
    l << QStringLiteral("|1001|0|") << QStringLiteral("|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|") << QStringLiteral("|1990|X|");
    // Block 9, counted here.
    QStringList tipos;
    // These counts cover the lines before block 9; tipos keeps the types in order of first
    // appearance, which becomes the order of the 9900 lines.
    QHash<QString, int> porTipo;
    QHash<QChar, int> porBloco;
    for (const QString& x : std::as_const(l)) {
        const QString t = x.mid(1, 4);
        if (!porTipo.contains(t))
            tipos << t;
        porTipo[t] += 1;
        porBloco[t.at(0)] += 1;
    }
    // Swaps each placeholder for its block's count, opening and closing lines included: block B,
    // with just B001 and B990, closes as "|B990|2|".
    for (QString& x : l)
        if (x.endsWith(QLatin1String("|X|")))
            x = QStringLiteral("|%1|%2|").arg(x.mid(1, 4)).arg(porBloco.value(x.at(1)));
    // Block 9 lists its own types as well, so all four must join tipos before its size is used for
    // any count.
    tipos << QStringLiteral("9001") << QStringLiteral("9900") << QStringLiteral("9990") << QStringLiteral("9999");
    porTipo[QStringLiteral("9001")] = 1;
    // One 9900 line is written per type, its own included, so their number is the size of the
    // list.
    porTipo[QStringLiteral("9900")] = int(tipos.size());
    porTipo[QStringLiteral("9990")] = 1;
    porTipo[QStringLiteral("9999")] = 1;
    l << QStringLiteral("|9001|0|");
    for (const QString& t : std::as_const(tipos))
        l << QStringLiteral("|9900|%1|%2|").arg(t).arg(porTipo.value(t));
    // 9001, the 9900 lines, then 9990 and 9999: the last line of the file counts as part of block
    // 9.
    const int bloco9 = 1 + int(tipos.size()) + 2;
    l << QStringLiteral("|9990|%1|").arg(bloco9);
    // The extra one is this line itself, not yet in the list when the size is read.
    l << QStringLiteral("|9999|%1|").arg(l.size() + 1);
    return (l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

// Every rule of the whole file the merge must keep, checked on the bytes; empty when all hold.
inline QStringList violacoes(const QByteArray& bytes)
{
    // Messages pile up rather than stopping at the first, and one defect can cause several. Those
    // from the loops over a QHash come in no fixed order.
    QStringList v;
    if (!bytes.endsWith("\r\n"))
        v << QStringLiteral("o arquivo não termina em CR LF");
    QList<QByteArray> linhas = bytes.split('\n');
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    QList<QStringList> regs;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        QByteArray b = linhas.at(i);
        if (!b.endsWith('\r')) {
            // The line is left out of the parsed records, so the counts in blocks and in 9999 will
            // usually disagree as well.
            v << QStringLiteral("linha %1 sem CR LF").arg(i + 1);
            continue;
        }
        b.chop(1);
        for (char c : b)
            if (static_cast<unsigned char>(c) < 0x20)
                v << QStringLiteral("linha %1 com caractere de controle").arg(i + 1);
        const QString s = QString::fromLatin1(b);
        if (!s.startsWith(QLatin1Char('|')) || !s.endsWith(QLatin1Char('|')) || s.size() < 6)
            v << QStringLiteral("linha %1 não está entre barras").arg(i + 1);
        // Dropping the outer bars puts the record type at index 0, so the Guia's field n is at
        // index n - 1. Later reads use value(), which yields an empty string where a record is too
        // short.
        regs << s.mid(1, s.size() - 2).split(QLatin1Char('|'));
    }
    QHash<QString, int> porTipo;
    QHash<QChar, int> porBloco;
    // Full totals come first, since a closing line is compared with every record of its block,
    // wherever it stands.
    for (const QStringList& r : std::as_const(regs)) {
        porTipo[r.at(0)] += 1;
        porBloco[r.at(0).at(0)] += 1;
    }
    QHash<QString, int> declarados;
    for (const QStringList& r : std::as_const(regs)) {
        const QString t = r.at(0);
        if (t == QLatin1String("9900")) {
            declarados[r.value(1)] += 1;
            if (r.value(2).toInt() != porTipo.value(r.value(1)))
                v << QStringLiteral("9900 de %1 diz %2, há %3").arg(r.value(1), r.value(2)).arg(porTipo.value(r.value(1)));
        } else if (t == QLatin1String("9990")) {
            if (r.value(1).toInt() != porBloco.value(QLatin1Char('9')))
                v << QStringLiteral("9990 diz %1, bloco 9 tem %2").arg(r.value(1)).arg(porBloco.value(QLatin1Char('9')));
        } else if (t == QLatin1String("9999")) {
            if (r.value(1).toInt() != regs.size())
                v << QStringLiteral("9999 diz %1, o arquivo tem %2").arg(r.value(1)).arg(regs.size());
        } else if (t.endsWith(QLatin1String("990"))) {
            if (r.value(1).toInt() != porBloco.value(t.at(0)))
                v << QStringLiteral("%1 diz %2, o bloco tem %3").arg(t, r.value(1)).arg(porBloco.value(t.at(0)));
        }
    }
    // Exactly one 9900 per type present: 0 here means it is missing, 2 that it is repeated.
    for (auto it = porTipo.cbegin(); it != porTipo.cend(); ++it)
        if (declarados.value(it.key()) != 1)
            v << QStringLiteral("%1 tem %2 linhas 9900").arg(it.key()).arg(declarados.value(it.key()));
    // The reverse direction: a 9900 declaring 0 lines of an absent type passes the count
    // comparison above and is caught only here.
    for (auto it = declarados.cbegin(); it != declarados.cend(); ++it)
        if (!porTipo.contains(it.key()))
            v << QStringLiteral("9900 de %1, que não está no arquivo").arg(it.key());

    // Block 0 in the order of its record types; units and items each once, every item's unit in
    // 0190, its type from the table, its NCM of 8 digits and its genre the NCM's chapter.
    QHash<QString, bool> unidades;
    QString anterior0;
    for (const QStringList& r : std::as_const(regs)) {
        const QString t = r.at(0);
        if (!t.startsWith(QLatin1Char('0')))
            continue;
        // Types compare as text, and equal neighbours are fine, so repeated 0150 lines pass while
        // a 0150 after a 0190 is reported.
        if (t < anterior0)
            v << QStringLiteral("%1 depois de %2 no bloco 0").arg(t, anterior0);
        anterior0 = t;
        if (t == QLatin1String("0190")) {
            if (r.size() != 3 || r.value(1).isEmpty() || r.value(2).isEmpty())
                v << QStringLiteral("0190 %1 incompleto").arg(r.join(QLatin1Char('|')));
            if (unidades.contains(r.value(1)))
                v << QStringLiteral("unidade %1 repetida no 0190").arg(r.value(1));
            unidades.insert(r.value(1), true);
        }
    }
    static const QStringList tiposItem{QStringLiteral("00"), QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
                                       QStringLiteral("04"), QStringLiteral("05"), QStringLiteral("06"), QStringLiteral("07"),
                                       QStringLiteral("08"), QStringLiteral("09"), QStringLiteral("10"), QStringLiteral("99")};
    static const QRegularExpression oitoDigitos(QStringLiteral("^[0-9]{8}$"));
    QHash<QString, bool> vistos;
    // A separate pass, so that every 0190 is already known when an item's unit is looked up.
    for (const QStringList& r : std::as_const(regs)) {
        if (r.at(0) != QLatin1String("0200"))
            continue;
        const QString item = r.value(1);
        if (r.size() != 12 && r.size() != 13)
            v << QStringLiteral("0200 %1 com %2 campos").arg(item).arg(r.size());
        if (vistos.contains(item))
            v << QStringLiteral("item %1 repetido no 0200").arg(item);
        vistos.insert(item, true);
        if (r.value(2).isEmpty())
            v << QStringLiteral("0200 %1 sem descrição").arg(item);
        if (!unidades.contains(r.value(5)))
            v << QStringLiteral("0200 %1 com unidade %2 fora do 0190").arg(item, r.value(5));
        if (!tiposItem.contains(r.value(6)))
            v << QStringLiteral("0200 %1 com tipo %2").arg(item, r.value(6));
        if (!r.value(7).isEmpty() && !oitoDigitos.match(r.value(7)).hasMatch())
            v << QStringLiteral("0200 %1 com NCM %2").arg(item, r.value(7));
        // Checked only when both are filled in: NCM 39201000 calls for genre 39.
        if (!r.value(9).isEmpty() && !r.value(7).isEmpty() && r.value(9) != r.value(7).left(2))
            v << QStringLiteral("0200 %1 com gênero %2 e NCM %3").arg(item, r.value(9), r.value(7));
    }

    QHash<QString, QString> participantes;
    QHash<QString, bool> itens;
    QStringList e110;
    QMap<int, Cents> ajustes;
    Cents e116 = 0;
    // Participants and items are collected in this same pass, so an E113 finds only those declared
    // on earlier lines.
    for (const QStringList& r : std::as_const(regs)) {
        const QString t = r.at(0);
        bool ok = true;
        if (t == QLatin1String("0150")) {
            if (r.size() != 13)
                v << QStringLiteral("0150 %1 com %2 campos").arg(r.value(1)).arg(r.size());
            participantes.insert(r.value(1), r.value(4).isEmpty() ? r.value(5) : r.value(4));
        } else if (t == QLatin1String("0200"))
            itens.insert(r.value(1), true);
        else if (t == QLatin1String("E110")) {
            if (!e110.isEmpty())
                v << QStringLiteral("mais de um E110");
            e110 = r;
        } else if (t == QLatin1String("E111")) {
            if (r.size() != 4)
                v << QStringLiteral("E111 com %1 campos").arg(r.size());
            ajustes[campoDoAjuste(r.value(1))] += lerValor(r.value(3), &ok);
        } else if (t == QLatin1String("E113")) {
            if (r.size() != 10)
                v << QStringLiteral("E113 com %1 campos").arg(r.size());
            if (!r.value(1).isEmpty() && !participantes.contains(r.value(1)))
                v << QStringLiteral("E113 com participante %1 fora do 0150").arg(r.value(1));
            if (!r.value(7).isEmpty() && !itens.contains(r.value(7)))
                v << QStringLiteral("E113 com item %1 fora do 0200").arg(r.value(7));
            // Read just to validate its form; the amount is not summed.
            lerValor(r.value(8), &ok);
        } else if (t == QLatin1String("E116")) {
            if (r.size() != 10)
                v << QStringLiteral("E116 com %1 campos").arg(r.size());
            e116 += lerValor(r.value(2), &ok);
        }
        // A refused amount has been added as 0, so the sums checked below may be reported too.
        if (!ok)
            v << QStringLiteral("valor inválido em %1").arg(r.join(QLatin1Char('|')));
    }
    // The arithmetic needs a full E110; without one, the violations found so far are returned and
    // the balance checks are skipped.
    if (e110.size() != 15) {
        v << QStringLiteral("sem E110 de 15 campos");
        return v;
    }
    // Takes the Guia's field number, counted from 1 with the record type as field 1.
    auto f = [&](int n) { return lerValor(e110.value(n - 1)); };
    // These are the fields campoDoAjuste can return; a field with no E111 behind it must be zero.
    for (int campo : {4, 5, 7, 8, 12, 15})
        if (f(campo) != ajustes.value(campo))
            v << QStringLiteral("E110 campo %1 = %2, os E111 somam %3")
                     .arg(campo)
                     .arg(valor(f(campo)), valor(ajustes.value(campo)));
    // Recomputed from the file's own fields 2 to 10 and 12, so what is tested is whether 11, 13
    // and 14 follow from them.
    const Saldos s = saldosGuia(f(2), f(3), f(4), f(5), f(6), f(7), f(8), f(9), f(10), f(12));
    if (f(11) != s.s11)
        v << QStringLiteral("E110 campo 11 = %1, o Guia dá %2").arg(valor(f(11)), valor(s.s11));
    if (f(13) != s.s13)
        v << QStringLiteral("E110 campo 13 = %1, o Guia dá %2").arg(valor(f(13)), valor(s.s13));
    if (f(14) != s.s14)
        v << QStringLiteral("E110 campo 14 = %1, o Guia dá %2").arg(valor(f(14)), valor(s.s14));
    // When nothing is owed both sides are 0, so a file without E116 lines passes.
    if (e116 != f(13) + f(15))
        v << QStringLiteral("soma dos E116 = %1, campos 13 + 15 = %2").arg(valor(e116), valor(f(13) + f(15)));
    return v;
}

} // namespace efdteste
