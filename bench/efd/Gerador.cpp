/*
 * Writes a synthetic EFD text file of roughly the requested size, with figures computed from loop
 * counters so that the same size gives the same file. Every line goes through one Saida object,
 * which buffers it and counts it by type and by block. The closing records read those counters, so
 * each must be written after the lines it counts. Blocks come in file order, the invoice loop in
 * block C supplies the size, and its tax sums feed the assessment in block E.
 */
#include "Gerador.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <stdexcept>

namespace {

class Saida {
public:
    explicit Saida(const QString& caminho) : m_arquivo(caminho)
    {
        if (!m_arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(("não foi possível criar " + caminho).toStdString());
        m_buffer.reserve(kBloco + 4096);
    }
    // One line from its text between the bars' ends; counted by type and block.
    void linha(const QByteArray& l)
    {
        // The line must start with a bar and a four-character type: "|C170|1|..." gives "C170",
        // whose first character "C" is the block.
        const QByteArray tipo = l.mid(1, 4);
        // First appearances are kept in order because the hash has none; the 9900 lines follow
        // this list.
        if (!m_porTipo.contains(tipo))
            m_ordem << tipo;
        m_porTipo[tipo] += 1;
        m_porBloco[tipo.at(0)] += 1;
        ++m_total;
        m_buffer += l;
        m_buffer += "\r\n";
        // The 2 is the CR LF. Bytes still in the buffer count too, so the size test in gerarEfd
        // does not depend on when blocks are flushed.
        m_bytes += l.size() + 2;
        if (m_buffer.size() >= kBloco)
            descarregar();
    }
    void descarregar()
    {
        // A short write counts as a failure, so a full disk ends in an exception and not in a
        // truncated file.
        if (m_arquivo.write(m_buffer) != m_buffer.size())
            throw std::runtime_error(("não foi possível gravar " + m_arquivo.fileName()).toStdString());
        m_buffer.clear();
    }
    qint64 bloco(char b) const { return m_porBloco.value(b) + 1; } // with its X990
    qint64 bytes() const { return m_bytes; }
    qint64 total() const { return m_total; }
    const QList<QByteArray>& ordem() const { return m_ordem; }
    qint64 porTipo(const QByteArray& t) const { return m_porTipo.value(t); }

private:
    static constexpr qsizetype kBloco = 1 << 20;
    QFile m_arquivo;
    QByteArray m_buffer;
    QHash<QByteArray, qint64> m_porTipo;
    QHash<char, qint64> m_porBloco;
    QList<QByteArray> m_ordem;
    qint64 m_total = 0;
    qint64 m_bytes = 0;
};

QByteArray n(qint64 v) { return QByteArray::number(v); }

// Cents as the file writes amounts: 1234,56.
QByteArray valor(qint64 centavos)
{
    // The remainder needs its leading zero: 1205 gives "12" and "5", written 12,05. Amounts must
    // not be negative, or the remainder's sign would land after the comma.
    QByteArray c = n(centavos % 100);
    return n(centavos / 100) + ',' + (c.size() < 2 ? '0' + c : c);
}

// Distinct 14-digit numbers, 10000000023757 for i = 3; no check digits are computed.
QByteArray cnpj(int i) { return QByteArray::number(10000000000000LL + qint64(i) * 7919).left(14); }

} // namespace

qint64 gerarEfd(const QString& caminho, qint64 megabytes)
{
    Saida s(caminho);
    const QByteArray ini = "01032025", fim = "31032025";
    s.linha("|0000|018|0|" + ini + '|' + fim + "|EMPRESA BENCH LTDA|11222333000181||SP|111222333444|3550308|||A|1|");
    s.linha("|0001|0|");
    s.linha("|0005|EMPRESA BENCH|01310100|AVENIDA PAULISTA|1000||BELA VISTA|1133334444|||");
    s.linha("|0100|CONTADOR|12345678909|1SP123456||||||||||||");
    // The export's two suppliers under the ERP's own codes, and 500 others.
    constexpr int kParticipantes = 500;
    s.linha("|0150|F00001|FORNECEDOR A|01058|29960102000130||||3550308||RUA A|1||CENTRO|");
    s.linha("|0150|F00002|FORNECEDOR B|01058|36429326000186||||3106200||RUA B|2||CENTRO|");
    for (int i = 3; i <= kParticipantes; ++i)
        s.linha("|0150|F" + QByteArray::number(i).rightJustified(5, '0') + "|FORNECEDOR " + n(i) + " COM\xC9RCIO LTDA|01058|"
                + cnpj(i) + "||||3550308||RUA " + n(i) + '|' + n(i) + "||CENTRO|");
    s.linha("|0190|UN|UNIDADE|");
    s.linha("|0190|KG|QUILOGRAMA|");
    constexpr int kItens = 2000;
    // Codes run from 5001 to 7000, the range the C170 lines draw from. The literal is split after
    // \xC7 because the A that follows is a hexadecimal digit and would be read as part of the
    // escape.
    for (int i = 1; i <= kItens; ++i)
        s.linha("|0200|" + n(5000 + i)
                + (i % 3 ? "|PE\xC7"
                           "A N\xBA "
                         : "|BOBINA DE A\xC7O ")
                + n(i) + "|||" + (i % 2 ? "UN" : "KG") + "|01|39201000|||||");
    s.linha("|0990|" + n(s.bloco('0')) + '|');
    s.linha("|B001|1|");
    s.linha("|B990|2|");
    s.linha("|C001|0|");
    // Invoices until the file has its size: each a C100, six C170 and two C190.
    const qint64 alvo = megabytes * 1024 * 1024;
    qint64 debitos = 0, creditos = 0;
    // The size is tested between invoices, so the last one is always whole and the file ends
    // somewhat above the target. With a target of 0 no invoice is written.
    for (qint64 nota = 1; s.bytes() < alvo; ++nota) {
        // Stays within 1 to 500, so every code used has its 0150 line: nota 499 gives 500, nota
        // 501 gives 2.
        const int part = 1 + int(nota % kParticipantes);
        const bool saida = nota % 2 == 0;
        const QByteArray data = QByteArray::number(1 + nota % 28).rightJustified(2, '0') + "032025";
        qint64 total = 0, icms = 0;
        // The items wait here because the C100 goes before them and carries their totals.
        QList<QByteArray> itens;
        for (int k = 1; k <= 6; ++k) {
            const qint64 v = 1000 + (nota * 37 + k * 101) % 900000;
            // 18 % rounded to the nearest cent: for nota 1 and k 1, v is 1138 and the tax (20484 +
            // 50) / 100 = 205, that is 2,05.
            const qint64 imposto = (v * 18 + 50) / 100;
            total += v;
            icms += imposto;
            itens << "|C170|" + n(k) + '|' + n(5001 + (nota * 7 + k) % kItens) + "|ITEM " + n(k) + "|" + n(k * 3) + ",000|UN|"
                         + valor(v) + "|0|0|000|" + (saida ? "5102" : "1102") + "|001|" + valor(v) + "|18,00|" + valor(imposto)
                         + "|0|0|0|0||||||||||||||||||";
        }
        (saida ? debitos : creditos) += icms;
        // An output has an empty participant field, hence the extra bar; both kinds end up with
        // the same number of fields.
        s.linha("|C100|" + QByteArray(saida ? "1|0|" : "0|1|F" + QByteArray::number(part).rightJustified(5, '0') + '|')
                + (saida ? "|" : "") + "55|00|1|" + n(100000 + nota) + "|3525031122233300018155001000" + n(100000 + nota)
                + "1234567890|" + data + '|' + data + '|' + valor(total) + "|0|0|0|" + valor(total) + "|9|0|0|0|" + valor(total)
                + '|' + valor(icms) + "|0|0|0|0|0|0|0|0|");
        for (const QByteArray& l : std::as_const(itens))
            s.linha(l);
        s.linha("|C190|000|" + QByteArray(saida ? "5102" : "1102") + "|18,00|" + valor(total / 2) + '|' + valor(total / 2) + '|'
                + valor(icms / 2) + "|0|0|0|0||");
        // Takes what the first half left, so that an odd cent is not lost: 11381 splits into 5690
        // and 5691.
        s.linha("|C190|000|" + QByteArray(saida ? "5102" : "1102") + "|18,00|" + valor(total - total / 2) + '|'
                + valor(total - total / 2) + '|' + valor(icms - icms / 2) + "|0|0|0|0||");
    }
    s.linha("|C990|" + n(s.bloco('C')) + '|');
    s.linha("|D001|1|");
    s.linha("|D990|2|");
    // The month's assessment: debits above credits, another reversal of 100,00 in field 05, one
    // E116 for what is to pay.
    if (creditos >= debitos)
        creditos = debitos / 2;
    const qint64 outro = 10000;
    // Credits are at most the debits here, so the balance is never below outro. Debits of 50000
    // and credits of 60000 become 50000 + 10000 - 25000 = 35000, written 350,00.
    const qint64 saldo = debitos + outro - creditos;
    s.linha("|E001|0|");
    s.linha("|E100|" + ini + '|' + fim + '|');
    s.linha("|E110|" + valor(debitos) + "|0|0|" + valor(outro) + '|' + valor(creditos) + "|0|0|0|0|" + valor(saldo) + "|0|"
            + valor(saldo) + "|0|0|");
    s.linha("|E111|SP010302|SAIDAS ISENTAS|" + valor(outro) + '|');
    s.linha("|E116|000|" + valor(saldo) + "|20042025|046-2|||||032025|");
    s.linha("|E990|" + n(s.bloco('E')) + '|');
    for (const char* b : {"G", "H", "K"}) {
        s.linha(QByteArray('|' + QByteArray(b) + "001|1|"));
        s.linha(QByteArray('|' + QByteArray(b) + "990|2|"));
    }
    s.linha("|1001|0|");
    s.linha("|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|");
    s.linha("|1990|" + n(s.bloco('1')) + '|');
    s.linha("|9001|0|");
    // A copy, taken after 9001 is written so that it is listed too. The three types still to come
    // are added by hand, since a 9900 line is due for them as well.
    QList<QByteArray> tipos = s.ordem();
    tipos << "9900"
          << "9990"
          << "9999";
    const qint64 n9900 = tipos.size();
    for (const QByteArray& t : std::as_const(tipos)) {
        // The counter for 9900 is still growing while these lines are written, so its final value
        // comes from the list's size.
        const qint64 c = t == "9900" ? n9900 : (t == "9990" || t == "9999") ? 1 : s.porTipo(t);
        s.linha("|9900|" + t + '|' + n(c) + '|');
    }
    // The 9001, the 9900 lines, this line and the 9999: with invoices there are 36 types, so 1 +
    // 36 + 2 = 39.
    s.linha("|9990|" + n(1 + n9900 + 2) + '|');
    s.linha("|9999|" + n(s.total() + 1) + '|');
    // Saida has no destructor that flushes, so without this call the lines after the last full
    // block would be lost.
    s.descarregar();
    return s.total();
}
