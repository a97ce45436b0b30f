#include "LeituraEfd.h"

#include "TextoEfd.h"

#include <QIODevice>
#include <QMap>
#include <QStringDecoder>

namespace filing {

namespace {

bool tipoValido(const QString& t)
{
    if (t.size() != 4)
        return false;
    for (QChar c : t)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    return true;
}

bool temNaoAscii(const QByteArray& b)
{
    for (char c : b)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

bool utf8Valido(const QByteArray& b)
{
    QStringDecoder d(QStringDecoder::Utf8);
    const QString s = d.decode(b);
    Q_UNUSED(s);
    return !d.hasError();
}

} // namespace

LeitorEfd::LeitorEfd(QIODevice& dispositivo) : m_dispositivo(dispositivo) {}

QString LeitorEfd::sha256() const { return QString::fromLatin1(m_hash.result().toHex()); }

// One line without its LF; `fim` when the device had nothing more. The line is never allowed to
// grow past the longest a record may take, so /dev/zero or a file without line ends stops here.
QByteArray LeitorEfd::lerLinhaBruta(bool& fim)
{
    fim = false;
    if (m_buffer.size() != kMaximoLinha + 2)
        m_buffer.resize(kMaximoLinha + 2);
    const qint64 n = m_dispositivo.readLine(m_buffer.data(), m_buffer.size());
    if (n <= 0) {
        fim = true;
        return {};
    }
    if (m_buffer.at(n - 1) == '\n')
        return QByteArray(m_buffer.constData(), n - 1);
    if (n >= m_buffer.size() - 1)
        throw ErroEfd(QStringLiteral("A linha %1 do arquivo EFD passa de %2 bytes sem fim de linha: nenhum registro é tão "
                                     "longo, não é um arquivo EFD (ou está danificado).")
                          .arg(m_numero + 1)
                          .arg(kMaximoLinha));
    return QByteArray(m_buffer.constData(), n); // the last line, without its line end
}

QString LeitorEfd::decodificar(const QByteArray& linha)
{
    if (!temNaoAscii(linha))
        return QString::fromLatin1(linha);
    const bool utf8 = utf8Valido(linha);
    if (m_codificacao == Codificacao::Indefinida) {
        m_codificacao = utf8 ? Codificacao::Utf8 : Codificacao::Latin1;
        m_linhaCodificacao = m_numero;
    }
    if (m_codificacao == Codificacao::Utf8) {
        if (!utf8)
            throw ErroEfd(QStringLiteral("A linha %1 do arquivo EFD não é UTF-8, mas %2 é: o arquivo mistura codificações.")
                              .arg(m_numero)
                              .arg(m_bom && m_linhaCodificacao == 0 ? QStringLiteral("o arquivo começa pela marca do UTF-8 e")
                                                                    : QStringLiteral("a linha %1").arg(m_linhaCodificacao)));
        const QString s = QString::fromUtf8(linha);
        for (qsizetype i = 0; i < s.size(); ++i)
            if (s.at(i).unicode() > 0xFF)
                throw ErroEfd(QStringLiteral("A linha %1 do arquivo EFD tem o caractere U+%2, que o ISO-8859-1 da EFD não tem.")
                                  .arg(m_numero)
                                  .arg(s.at(i).unicode(), 4, 16, QLatin1Char('0')));
        return s;
    }
    if (utf8)
        throw ErroEfd(QStringLiteral("A linha %1 do arquivo EFD está em UTF-8, mas a linha %2 está em ISO-8859-1: o arquivo "
                                     "mistura codificações.")
                          .arg(m_numero)
                          .arg(m_linhaCodificacao));
    return QString::fromLatin1(linha);
}

bool LeitorEfd::proximo(RegistroEfd& r)
{
    if (m_fim)
        return false;
    bool fim = false;
    QByteArray bruta = lerLinhaBruta(fim);
    if (fim) {
        m_fim = true;
        if (m_numero == 0)
            throw ErroEfd(QStringLiteral("O arquivo EFD está vazio."));
        if (!m_viu9999)
            throw ErroEfd(QStringLiteral("O arquivo EFD não termina pelo registro 9999 (acaba na linha %1).").arg(m_numero));
        return false;
    }
    m_hash.addData(bruta);
    m_hash.addData(QByteArrayView("\n", 1));
    ++m_numero;
    if (m_numero == 1 && bruta.startsWith("\xEF\xBB\xBF")) {
        m_bom = true;
        m_codificacao = Codificacao::Utf8;
        bruta.remove(0, 3);
    }
    if (bruta.endsWith('\r'))
        bruta.chop(1);
    if (m_viu9999) {
        // One empty line after 9999 is what some editors leave; anything else is not the file's.
        bool depois = false;
        if (bruta.isEmpty()) {
            const QByteArray resto = lerLinhaBruta(depois);
            m_hash.addData(resto);
            if (depois) {
                m_fim = true;
                return false;
            }
        }
        throw ErroEfd(QStringLiteral("Há conteúdo depois do registro 9999 (linha %1 do arquivo EFD).").arg(m_numero));
    }
    if (bruta.isEmpty())
        throw ErroEfd(QStringLiteral("A linha %1 do arquivo EFD está vazia.").arg(m_numero));
    for (qsizetype i = 0; i < bruta.size(); ++i) {
        const auto b = static_cast<unsigned char>(bruta.at(i));
        if (b == '\r')
            throw ErroEfd(QStringLiteral("A linha %1 do arquivo EFD tem um CR a mais na coluna %2 (fim de linha CR CR LF ou CR "
                                         "solto): o arquivo foi danificado na cópia; cada linha termina em CR LF.")
                              .arg(m_numero)
                              .arg(i + 1));
        if (b < 0x20 || b == 0x7F)
            throw ErroEfd(QStringLiteral("A linha %1 do arquivo EFD tem um caractere de controle (0x%2) na coluna %3.")
                              .arg(m_numero)
                              .arg(b, 2, 16, QLatin1Char('0'))
                              .arg(i + 1));
    }
    const QString l = decodificar(bruta);
    for (qsizetype i = 0; i < l.size(); ++i)
        if (l.at(i).unicode() >= 0x80 && l.at(i).unicode() < 0xA0)
            throw ErroEfd(QStringLiteral("A linha %1 do arquivo EFD tem um caractere de controle (0x%2) na coluna %3: o "
                                         "ISO-8859-1 da EFD não o tem (arquivo em outra codificação?).")
                              .arg(m_numero)
                              .arg(l.at(i).unicode(), 2, 16, QLatin1Char('0'))
                              .arg(i + 1));
    if (l.size() < 6 || !l.startsWith(QLatin1Char('|')) || !l.endsWith(QLatin1Char('|')))
        throw ErroEfd(
            QStringLiteral("Linha %1 do arquivo EFD quebrada: não está entre barras (\"%2\").").arg(m_numero).arg(l.left(60)));
    r.campos = l.mid(1, l.size() - 2).split(QLatin1Char('|'));
    r.linha = m_numero;
    if (!tipoValido(r.tipo()))
        throw ErroEfd(
            QStringLiteral("Linha %1 do arquivo EFD quebrada: \"%2\" não é um tipo de registro.").arg(m_numero).arg(r.tipo()));
    if (m_numero == 1 && r.tipo() != QLatin1String("0000"))
        throw ErroEfd(QStringLiteral("O arquivo EFD não começa pelo registro 0000."));
    if (r.tipo() == QLatin1String("9999"))
        m_viu9999 = true;
    return true;
}

void ResumoEfd::adicionar(const RegistroEfd& r)
{
    const QString t = r.tipo();
    ++total;
    porBloco[t.at(0)] += 1;
    qint64& n = porTipo[t];
    if (n == 0)
        ordemTipos << t;
    ++n;
    if (t.startsWith(QLatin1Char('E')))
        blocoE << r;
    if (t.endsWith(QLatin1String("990")) || t == QLatin1String("9900") || t == QLatin1String("9999"))
        contadores << r;
    if (t == QLatin1String("0000"))
        r0000 = r;
    else if (t == QLatin1String("0150")) {
        const QString doc = soDigitos(r.campo(5)).isEmpty() ? soDigitos(r.campo(6)) : soDigitos(r.campo(5));
        if (!doc.isEmpty() && !codigoDoDocumento.contains(doc))
            codigoDoDocumento.insert(doc, r.campo(2));
        documentoDoCodigo.insert(r.campo(2), doc);
    } else if (t == QLatin1String("0190"))
        unidades.insert(r.campo(2));
    else if (t == QLatin1String("0200")) {
        itens.insert(r.campo(2), r.campo(3));
        if (camposDo0200 == 0)
            camposDo0200 = r.campos.size();
    } else if (t == QLatin1String("C100"))
        m_c100 = r;
    else if (t == QLatin1String("C001") || t == QLatin1String("C990"))
        m_c100 = {};
    else if (t == QLatin1String("C197") && !codigoC197.isEmpty() && r.campo(2) == codigoC197)
        c197.append({r, m_c100});
}

QStringList ResumoEfd::contadoresErrados() const
{
    QStringList erros;
    QMap<QString, int> declarados;
    for (const RegistroEfd& r : contadores) {
        const QString t = r.tipo();
        if (t == QLatin1String("9900")) {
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
            if (r.campo(2) != QString::number(total))
                erros << QStringLiteral("9999 diz %1 linhas; o arquivo tem %2.").arg(r.campo(2)).arg(total);
        } else {
            const qint64 esperado = porBloco.value(t.at(0));
            if (r.campo(2) != QString::number(esperado))
                erros << QStringLiteral("%1 (linha %2) diz %3 linhas no bloco %4; o bloco tem %5.")
                             .arg(t)
                             .arg(r.linha)
                             .arg(r.campo(2), t.left(1))
                             .arg(esperado);
        }
    }
    QStringList tipos = ordemTipos;
    tipos.sort();
    for (const QString& t : std::as_const(tipos)) {
        if (declarados.value(t) == 0)
            erros << QStringLiteral("O registro %1 não tem 9900.").arg(t);
        else if (declarados.value(t) > 1)
            erros << QStringLiteral("O registro %1 tem mais de um 9900.").arg(t);
    }
    return erros;
}

ResumoEfd resumirEfd(QIODevice& dispositivo, const QString& codigoC197)
{
    ResumoEfd r;
    r.codigoC197 = codigoC197;
    LeitorEfd leitor(dispositivo);
    RegistroEfd reg;
    while (leitor.proximo(reg))
        r.adicionar(reg);
    r.linhas = leitor.linhas();
    r.utf8 = leitor.convertidoDeUtf8();
    r.sha256 = leitor.sha256();
    return r;
}

} // namespace filing
