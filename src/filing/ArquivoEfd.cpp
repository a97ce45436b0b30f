/*
 * Turns the bytes of an EFD file into a list of records and back, and keeps its counters in step
 * with its lines. Reading goes through LeitorEfd, whose errors pass straight to the caller;
 * writing joins the fields as they stand and recounts nothing. After adding or removing records,
 * call recontar before gravar, or the old counters are written.
 */
#include "ArquivoEfd.h"

#include "LeituraEfd.h"
#include "TextoEfd.h"

#include <QBuffer>

#include <QHash>
#include <QMap>

namespace filing {

namespace {

// Lines of a block: from X001 to X990, both included. Block 9 also holds 9999.
QHash<QChar, int> linhasPorBloco(const QList<RegistroEfd>& registros)
{
    // The block is the first character of the record type, so a record must not have an empty type
    // here.
    QHash<QChar, int> n;
    for (const RegistroEfd& r : registros)
        n[r.tipo().at(0)] += 1;
    return n;
}

QMap<QString, int> contagemPorTipo(const QList<RegistroEfd>& registros)
{
    QMap<QString, int> n;
    for (const RegistroEfd& r : registros)
        n[r.tipo()] += 1;
    return n;
}

} // namespace

ArquivoEfd ArquivoEfd::ler(const QByteArray& bytes)
{
    ArquivoEfd a;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    LeitorEfd leitor(buffer);
    RegistroEfd r;
    while (leitor.proximo(r))
        a.registros << r;
    return a;
}

QByteArray ArquivoEfd::gravar() const
{
    QStringList linhas;
    linhas.reserve(registros.size());
    for (const RegistroEfd& r : registros)
        linhas << linhaEfd(r.campos);
    return codificarLinhas(linhas);
}

int ArquivoEfd::indice(const QString& tipo, int desde) const
{
    for (int i = desde; i < registros.size(); ++i)
        if (registros.at(i).tipo() == tipo)
            return i;
    return -1;
}

const RegistroEfd* ArquivoEfd::primeiro(const QString& tipo) const
{
    // The pointer is into registros and may dangle once the list is changed.
    const int i = indice(tipo);
    return i < 0 ? nullptr : &registros.at(i);
}

QStringList ArquivoEfd::contadoresErrados() const
{
    ResumoEfd resumo;
    for (const RegistroEfd& r : registros)
        resumo.adicionar(r);
    return resumo.contadoresErrados();
}

void ArquivoEfd::recontar()
{
    // The 9900 lines first: one per record type, in the file's order, then every counter.
    int primeiro9900 = indice(QStringLiteral("9900"));
    // Types already listed keep their place, a repeated one once. A type whose records are all
    // gone stays listed, with a count of 0.
    QStringList ordem;
    for (const RegistroEfd& r : std::as_const(registros))
        if (r.tipo() == QLatin1String("9900") && !ordem.contains(r.campo(2)))
            ordem << r.campo(2);
    QStringList naOrdemDoArquivo;
    for (const RegistroEfd& r : std::as_const(registros))
        if (!naOrdemDoArquivo.contains(r.tipo()))
            naOrdemDoArquivo << r.tipo();
    for (qsizetype i = 0; i < naOrdemDoArquivo.size(); ++i) {
        const QString& t = naOrdemDoArquivo.at(i);
        if (ordem.contains(t))
            continue;
        // The preceding type is in `ordem` by now, either from the file or inserted in an earlier
        // turn. If the file holds 0000, C100, E111 and only E111 is new, it goes right after C100;
        // a new first type goes to the front.
        const qsizetype depois = i == 0 ? -1 : ordem.indexOf(naOrdemDoArquivo.at(i - 1));
        ordem.insert(depois + 1, t);
    }
    QList<RegistroEfd> novos;
    for (const RegistroEfd& r : std::as_const(registros)) {
        if (r.tipo() == QLatin1String("9900"))
            continue;
        // Until the first 9900 nothing has been dropped, so the size of `novos` equals the
        // position in the old list and marks where the 9900 lines began. A file without any gets
        // them before its 9990. The third field is created empty because setCampo below can only
        // replace an existing field.
        if (novos.size() == primeiro9900 || (primeiro9900 < 0 && r.tipo() == QLatin1String("9990"))) {
            for (const QString& t : std::as_const(ordem))
                novos.append({{QStringLiteral("9900"), t, QString()}, 0});
            primeiro9900 = -2;
        }
        novos << r;
    }
    registros = novos;
    // Counting comes after the rebuild, so that the new 9900 lines enter their own count, the
    // total of block 9 and the 9999.
    const QMap<QString, int> porTipo = contagemPorTipo(registros);
    const QHash<QChar, int> porBloco = linhasPorBloco(registros);
    for (RegistroEfd& r : registros) {
        // The 9990 is caught by the "990" ending like the other closing records, and takes the
        // count of block 9.
        const QString t = r.tipo();
        if (t == QLatin1String("9900"))
            r.setCampo(3, QString::number(porTipo.value(r.campo(2))));
        else if (t == QLatin1String("9999"))
            r.setCampo(2, QString::number(registros.size()));
        else if (t.endsWith(QLatin1String("990")))
            r.setCampo(2, QString::number(porBloco.value(t.at(0))));
    }
}

} // namespace filing
