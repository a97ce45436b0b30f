#include "ArquivoEfd.h"

#include "TextoEfd.h"

#include <QHash>
#include <QMap>

namespace filing {

namespace {

bool tipoValido(const QString& t)
{
    if (t.size() != 4)
        return false;
    for (QChar c : t)
        if (!(c.isDigit() || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))) || c.unicode() > 127)
            return false;
    return true;
}

// Lines of a block: from X001 to X990, both included. Block 9 also holds 9999.
QHash<QChar, int> linhasPorBloco(const QList<RegistroEfd>& registros)
{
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
    const QString texto = QString::fromLatin1(bytes);
    QStringList linhas = texto.split(QStringLiteral("\n"));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    int numero = 0;
    for (QString l : linhas) {
        ++numero;
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        if (l.size() < 6 || !l.startsWith(QLatin1Char('|')) || !l.endsWith(QLatin1Char('|')))
            throw ErroEfd(
                QStringLiteral("Linha %1 do arquivo EFD quebrada: não está entre barras (\"%2\").").arg(numero).arg(l.left(60)));
        RegistroEfd r;
        r.campos = l.mid(1, l.size() - 2).split(QLatin1Char('|'));
        r.linha = numero;
        if (!tipoValido(r.tipo()))
            throw ErroEfd(
                QStringLiteral("Linha %1 do arquivo EFD quebrada: \"%2\" não é um tipo de registro.").arg(numero).arg(r.tipo()));
        a.registros << r;
    }
    if (a.registros.isEmpty())
        throw ErroEfd(QStringLiteral("O arquivo EFD está vazio."));
    if (a.registros.first().tipo() != QLatin1String("0000"))
        throw ErroEfd(QStringLiteral("O arquivo EFD não começa pelo registro 0000."));
    if (a.registros.last().tipo() != QLatin1String("9999"))
        throw ErroEfd(QStringLiteral("O arquivo EFD não termina pelo registro 9999."));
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
    const int i = indice(tipo);
    return i < 0 ? nullptr : &registros.at(i);
}

QStringList ArquivoEfd::contadoresErrados() const
{
    QStringList erros;
    const QHash<QChar, int> porBloco = linhasPorBloco(registros);
    const QMap<QString, int> porTipo = contagemPorTipo(registros);
    QMap<QString, int> declarados;
    for (const RegistroEfd& r : registros) {
        const QString t = r.tipo();
        if (t.endsWith(QLatin1String("990")) && t != QLatin1String("9990")) {
            const int esperado = porBloco.value(t.at(0));
            if (r.campo(2) != QString::number(esperado))
                erros << QStringLiteral("%1 (linha %2) diz %3 linhas no bloco %4; o bloco tem %5.")
                             .arg(t)
                             .arg(r.linha)
                             .arg(r.campo(2), t.left(1))
                             .arg(esperado);
        } else if (t == QLatin1String("9900")) {
            declarados[r.campo(2)] += 1;
            if (r.campo(3) != QString::number(porTipo.value(r.campo(2))))
                erros << QStringLiteral("9900 do registro %1 (linha %2) diz %3; o arquivo tem %4.")
                             .arg(r.campo(2))
                             .arg(r.linha)
                             .arg(r.campo(3))
                             .arg(porTipo.value(r.campo(2)));
        } else if (t == QLatin1String("9990")) {
            if (r.campo(2) != QString::number(porBloco.value(QLatin1Char('9'))))
                erros << QStringLiteral("9990 diz %1 linhas no bloco 9; o bloco tem %2.")
                             .arg(r.campo(2))
                             .arg(porBloco.value(QLatin1Char('9')));
        } else if (t == QLatin1String("9999")) {
            if (r.campo(2) != QString::number(registros.size()))
                erros << QStringLiteral("9999 diz %1 linhas; o arquivo tem %2.").arg(r.campo(2)).arg(registros.size());
        }
    }
    for (auto it = porTipo.cbegin(); it != porTipo.cend(); ++it) {
        if (declarados.value(it.key()) == 0)
            erros << QStringLiteral("O registro %1 não tem 9900.").arg(it.key());
        else if (declarados.value(it.key()) > 1)
            erros << QStringLiteral("O registro %1 tem mais de um 9900.").arg(it.key());
    }
    return erros;
}

void ArquivoEfd::recontar()
{
    // The 9900 lines first: one per record type, in the file's order, then every counter.
    int primeiro9900 = indice(QStringLiteral("9900"));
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
        const qsizetype depois = i == 0 ? -1 : ordem.indexOf(naOrdemDoArquivo.at(i - 1));
        ordem.insert(depois + 1, t);
    }
    QList<RegistroEfd> novos;
    for (const RegistroEfd& r : std::as_const(registros)) {
        if (r.tipo() == QLatin1String("9900"))
            continue;
        if (novos.size() == primeiro9900 || (primeiro9900 < 0 && r.tipo() == QLatin1String("9990"))) {
            for (const QString& t : std::as_const(ordem))
                novos.append({{QStringLiteral("9900"), t, QString()}, 0});
            primeiro9900 = -2;
        }
        novos << r;
    }
    registros = novos;
    const QMap<QString, int> porTipo = contagemPorTipo(registros);
    const QHash<QChar, int> porBloco = linhasPorBloco(registros);
    for (RegistroEfd& r : registros) {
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
