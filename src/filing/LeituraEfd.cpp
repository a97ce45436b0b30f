#include "LeituraEfd.h"

#include "TextoEfd.h"

#include <QIODevice>
#include <QMap>
#include <QStringDecoder>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <openssl/evp.h>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace filing {

namespace {

bool tipoValido(QByteArrayView t)
{
    if (t.size() != 4)
        return false;
    for (char c : t)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')))
            return false;
    return true;
}

enum class Classe { Ascii, AcimaDoAscii, Controle };

// What a line holds: only printable ASCII (nearly every line of a file), bytes above ASCII, or a
// control character (below 0x20 or 0x7F). Sixteen bytes at a time where the processor can.
Classe classificar(QByteArrayView linha)
{
    const char* p = linha.data();
    qsizetype n = linha.size();
#if defined(__SSE2__)
    // A signed compare with 0x20 catches both the controls and every byte from 0x80 up.
    const __m128i espaco = _mm_set1_epi8(0x20), del = _mm_set1_epi8(0x7F);
    int fora = 0;
    for (; n >= 16; p += 16, n -= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        fora |= _mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(x, espaco), _mm_cmpeq_epi8(x, del)));
    }
    if (fora == 0) {
        for (; n > 0; ++p, --n) {
            const auto b = static_cast<unsigned char>(*p);
            if (b < 0x20 || b >= 0x7F)
                break;
        }
        if (n == 0)
            return Classe::Ascii;
    }
    p = linha.data();
    n = linha.size();
#endif
    Classe c = Classe::Ascii;
    for (; n > 0; ++p, --n) {
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x20 || b == 0x7F)
            return Classe::Controle;
        if (b >= 0x80)
            c = Classe::AcimaDoAscii;
    }
    return c;
}

// True when the bytes cannot be UTF-8 by their shape alone (a byte that starts no sequence, a
// lead byte without its continuation bytes); false when they may be, which the full decoder then
// decides. A sequence cut short by the line's end is left to the decoder too: it takes that as
// the start of more, not as a fault.
bool utf8Impossivel(QByteArrayView b)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.data());
    const qsizetype n = b.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int seguintes = 0;
        if (c < 0x80)
            seguintes = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            seguintes = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            seguintes = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            seguintes = 3;
        else
            return true;
        if (i + seguintes >= n)
            return false;
        for (int k = 1; k <= seguintes; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return true;
        i += 1 + seguintes;
    }
    return false;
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

// The file's SHA-256 beside the reading: from the second block on, each block read is digested on
// a thread of its own while the reader parses its lines (on a large file the digest takes about
// as long as the parsing). The bytes handed over must stay as they are until esperar().
class Sha256Paralelo {
public:
    Sha256Paralelo() : m_contexto(EVP_MD_CTX_new())
    {
        if (!m_contexto || EVP_DigestInit_ex(m_contexto, EVP_sha256(), nullptr) != 1) {
            EVP_MD_CTX_free(m_contexto);
            throw ErroEfd(QStringLiteral("Não foi possível calcular o SHA-256 do arquivo EFD."));
        }
    }
    ~Sha256Paralelo()
    {
        if (m_linha.joinable()) {
            {
                const std::lock_guard<std::mutex> trava(m_mutex);
                m_parar = true;
            }
            m_sinal.notify_all();
            m_linha.join();
        }
        EVP_MD_CTX_free(m_contexto);
    }
    Sha256Paralelo(const Sha256Paralelo&) = delete;
    Sha256Paralelo& operator=(const Sha256Paralelo&) = delete;

    void acrescentar(const char* p, size_t n)
    {
        esperar();
        EVP_DigestUpdate(m_contexto, p, n);
    }
    void acrescentarEmParalelo(const char* p, size_t n)
    {
        esperar();
        if (!m_linha.joinable()) {
            try {
                m_linha = std::thread([this] { trabalhar(); });
            } catch (const std::system_error&) {
                EVP_DigestUpdate(m_contexto, p, n); // no thread to be had: here, then
                return;
            }
        }
        {
            const std::lock_guard<std::mutex> trava(m_mutex);
            m_dados = p;
            m_tamanho = n;
            m_pendente = true;
        }
        m_sinal.notify_all();
    }
    void esperar()
    {
        std::unique_lock<std::mutex> trava(m_mutex);
        m_sinal.wait(trava, [this] { return !m_pendente; });
    }
    QString hexadecimal()
    {
        esperar();
        EVP_MD_CTX* copia = EVP_MD_CTX_new();
        unsigned char resumo[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        const bool ok = copia && EVP_MD_CTX_copy_ex(copia, m_contexto) == 1 && EVP_DigestFinal_ex(copia, resumo, &n) == 1;
        EVP_MD_CTX_free(copia);
        if (!ok)
            throw ErroEfd(QStringLiteral("Não foi possível calcular o SHA-256 do arquivo EFD."));
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(resumo), n).toHex());
    }

private:
    void trabalhar()
    {
        std::unique_lock<std::mutex> trava(m_mutex);
        for (;;) {
            m_sinal.wait(trava, [this] { return m_pendente || m_parar; });
            if (m_parar)
                return;
            trava.unlock();
            EVP_DigestUpdate(m_contexto, m_dados, m_tamanho);
            trava.lock();
            m_pendente = false;
            m_sinal.notify_all();
        }
    }

    EVP_MD_CTX* m_contexto;
    std::thread m_linha;
    std::mutex m_mutex;
    std::condition_variable m_sinal;
    const char* m_dados = nullptr;
    size_t m_tamanho = 0;
    bool m_pendente = false;
    bool m_parar = false;
};

LeitorEfd::LeitorEfd(QIODevice& dispositivo) : m_dispositivo(dispositivo), m_hash(std::make_unique<Sha256Paralelo>()) {}

// The digest's thread stops before the block it may be reading goes.
LeitorEfd::~LeitorEfd() { m_hash.reset(); }

QString LeitorEfd::sha256() const { return m_hash->hexadecimal(); }

// Reads the next block into m_bloco after what is left of the line under way. The first read
// takes no more than the longest line and its end, so that a device that never ends a line
// (/dev/zero) is refused after one line's worth; the later ones take 1 MiB at a time.
void LeitorEfd::lerBloco()
{
    constexpr qsizetype kBloco = 1 << 20;
    if (m_bloco.size() != kBloco + kMaximoLinha + 2)
        m_bloco.resize(kBloco + kMaximoLinha + 2);
    m_hash->esperar(); // the digest may still be reading the bytes about to move
    if (m_inicio > 0) {
        std::memmove(m_bloco.data(), m_bloco.constData() + m_inicio, size_t(m_cheio - m_inicio));
        m_cheio -= m_inicio;
        m_inicio = 0;
    }
    const qsizetype pedir = m_lidos == 0 ? kMaximoLinha + 2 - m_cheio : m_bloco.size() - m_cheio;
    const qint64 n = m_dispositivo.read(m_bloco.data() + m_cheio, pedir);
    if (n <= 0) {
        m_fimDoDispositivo = true;
        return;
    }
    if (m_lidos == 0)
        m_hash->acrescentar(m_bloco.constData() + m_cheio, size_t(n));
    else
        m_hash->acrescentarEmParalelo(m_bloco.constData() + m_cheio, size_t(n));
    m_cheio += n;
    m_lidos += n;
}

// One line without its LF; false when the device had nothing more. The line is never allowed to
// grow past the longest a record may take, so /dev/zero or a file without line ends stops here.
// The SHA-256 takes every byte as it is read, and an LF after a last line that has none.
bool LeitorEfd::lerLinhaBruta(QByteArrayView& linha)
{
    qsizetype procurado = m_inicio;
    for (;;) {
        const char* p = static_cast<const char*>(std::memchr(m_bloco.constData() + procurado, '\n', size_t(m_cheio - procurado)));
        if (p) {
            const qsizetype fim = p - m_bloco.constData();
            if (fim - m_inicio > kMaximoLinha)
                break;
            linha = QByteArrayView(m_bloco.constData() + m_inicio, fim - m_inicio);
            m_inicio = fim + 1;
            return true;
        }
        if (m_cheio - m_inicio > kMaximoLinha)
            break;
        if (m_fimDoDispositivo) {
            if (m_cheio == m_inicio)
                return false;
            linha = QByteArrayView(m_bloco.constData() + m_inicio, m_cheio - m_inicio);
            m_inicio = m_cheio;
            m_hash->acrescentar("\n", 1);
            return true;
        }
        procurado = m_cheio - m_inicio;
        lerBloco();
        procurado += m_inicio;
    }
    throw ErroEfd(QStringLiteral("A linha %1 do arquivo EFD passa de %2 bytes sem fim de linha: nenhum registro é tão "
                                 "longo, não é um arquivo EFD (ou está danificado).")
                      .arg(m_numero + 1)
                      .arg(kMaximoLinha));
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

// A line with bytes of 0x80 and above in a file read as ISO-8859-1 (or not decided yet): taken
// as it stands when it cannot be UTF-8 by its shape and holds no C1 control; every other case
// (UTF-8, a fault to report) goes the long way, which words the faults.
bool LeitorEfd::latin1Direto(QByteArrayView linha)
{
    if (m_codificacao == Codificacao::Utf8 || !utf8Impossivel(linha))
        return false;
    for (char c : linha) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b < 0xA0)
            return false;
    }
    if (m_codificacao == Codificacao::Indefinida) {
        m_codificacao = Codificacao::Latin1;
        m_linhaCodificacao = m_numero;
    }
    return true;
}

// Every check of a line with control characters or bytes above ASCII, one by one; the line as
// ISO-8859-1 in m_convertida.
QByteArrayView LeitorEfd::decodificarDevagar(QByteArrayView bruta)
{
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
    const QString l = decodificar(bruta.toByteArray());
    for (qsizetype i = 0; i < l.size(); ++i)
        if (l.at(i).unicode() >= 0x80 && l.at(i).unicode() < 0xA0)
            throw ErroEfd(QStringLiteral("A linha %1 do arquivo EFD tem um caractere de controle (0x%2) na coluna %3: o "
                                         "ISO-8859-1 da EFD não o tem (arquivo em outra codificação?).")
                              .arg(m_numero)
                              .arg(l.at(i).unicode(), 2, 16, QLatin1Char('0'))
                              .arg(i + 1));
    m_convertida = l.toLatin1();
    return m_convertida;
}

bool LeitorEfd::proximaLinha(LinhaEfd& linha)
{
    if (m_fim)
        return false;
    QByteArrayView bruta;
    if (!lerLinhaBruta(bruta)) {
        m_fim = true;
        if (m_numero == 0)
            throw ErroEfd(QStringLiteral("O arquivo EFD está vazio."));
        if (!m_viu9999)
            throw ErroEfd(QStringLiteral("O arquivo EFD não termina pelo registro 9999 (acaba na linha %1).").arg(m_numero));
        return false;
    }
    ++m_numero;
    if (m_numero == 1 && bruta.startsWith("\xEF\xBB\xBF")) {
        m_bom = true;
        m_codificacao = Codificacao::Utf8;
        bruta = bruta.sliced(3);
    }
    if (bruta.endsWith('\r'))
        bruta.chop(1);
    if (m_viu9999) {
        // One empty line after 9999 is what some editors leave; anything else is not the file's.
        if (bruta.isEmpty()) {
            QByteArrayView resto;
            if (!lerLinhaBruta(resto)) {
                m_fim = true;
                return false;
            }
        }
        throw ErroEfd(QStringLiteral("Há conteúdo depois do registro 9999 (linha %1 do arquivo EFD).").arg(m_numero));
    }
    if (bruta.isEmpty())
        throw ErroEfd(QStringLiteral("A linha %1 do arquivo EFD está vazia.").arg(m_numero));
    QByteArrayView l = bruta;
    const Classe classe = classificar(bruta);
    if (classe == Classe::Controle || (classe == Classe::AcimaDoAscii && !latin1Direto(bruta)))
        l = decodificarDevagar(bruta);
    if (l.size() < 6 || l.front() != '|' || l.back() != '|')
        throw ErroEfd(QStringLiteral("Linha %1 do arquivo EFD quebrada: não está entre barras (\"%2\").")
                          .arg(m_numero)
                          .arg(QString::fromLatin1(l.first(std::min<qsizetype>(60, l.size())))));
    const char* barra = static_cast<const char*>(std::memchr(l.data() + 1, '|', size_t(l.size() - 1)));
    const QByteArrayView tipo(l.data() + 1, barra - l.data() - 1);
    if (!tipoValido(tipo))
        throw ErroEfd(QStringLiteral("Linha %1 do arquivo EFD quebrada: \"%2\" não é um tipo de registro.")
                          .arg(m_numero)
                          .arg(QString::fromLatin1(tipo)));
    linha.texto = l;
    linha.tipo = tipo;
    linha.codigo = LinhaEfd::codigoDe(tipo.data());
    if (m_numero == 1 && !linha.eh("0000"))
        throw ErroEfd(QStringLiteral("O arquivo EFD não começa pelo registro 0000."));
    if (linha.eh("9999"))
        m_viu9999 = true;
    linha.numero = m_numero;
    return true;
}

RegistroEfd LinhaEfd::registro() const
{
    return {QString::fromLatin1(texto.sliced(1, texto.size() - 2)).split(QLatin1Char('|')), numero};
}

bool LeitorEfd::proximo(RegistroEfd& r)
{
    LinhaEfd l;
    if (!proximaLinha(l))
        return false;
    r = l.registro();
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
    guardar(r);
}

void ResumoEfd::guardar(const RegistroEfd& r)
{
    const QString t = r.tipo();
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

namespace {

qsizetype posicao(quint32 tipo, qsizetype mascara)
{
    const quint32 h = tipo * 2654435761u;
    return qsizetype(h ^ (h >> 16)) & mascara;
}

} // namespace

void ResumoEfd::contar(quint32 tipo)
{
    qsizetype mascara = m_contagens.size() - 1;
    qsizetype i = posicao(tipo, mascara);
    while (m_contagens.at(i).tipo != tipo && m_contagens.at(i).tipo != 0)
        i = (i + 1) & mascara;
    if (m_contagens.at(i).tipo == 0) {
        m_ordem << tipo;
        m_contagens[i].tipo = tipo;
        if (m_ordem.size() * 2 > m_contagens.size()) {
            // Types are few; the table is kept at most half full.
            const QList<Contagem> antes = std::exchange(m_contagens, QList<Contagem>(m_contagens.size() * 2));
            mascara = m_contagens.size() - 1;
            for (const Contagem& x : antes)
                if (x.tipo != 0) {
                    qsizetype j = posicao(x.tipo, mascara);
                    while (m_contagens.at(j).tipo != 0)
                        j = (j + 1) & mascara;
                    m_contagens[j] = x;
                }
            i = posicao(tipo, mascara);
            while (m_contagens.at(i).tipo != tipo)
                i = (i + 1) & mascara;
        }
    }
    ++m_contagens[i].n;
}

void ResumoEfd::adicionar(const LinhaEfd& l)
{
    contar(l.codigo);
    // The C197 of our code with the C100 it belongs to; a C100 is split only then.
    if (!codigoC197.isEmpty()) {
        if (l.eh("C100")) {
            m_c100Bruto = l.texto.toByteArray();
            m_c100Linha = l.numero;
        } else if (l.eh("C001") || l.eh("C990")) {
            m_c100Bruto.clear();
        } else if (l.eh("C197")) {
            const QByteArray codigo = codigoC197.toLatin1();
            const QByteArrayView resto = l.texto.sliced(6);
            if (resto.startsWith(codigo) && resto.size() > codigo.size() && resto.at(codigo.size()) == '|') {
                LinhaEfd c100;
                c100.texto = m_c100Bruto;
                c100.numero = m_c100Linha;
                c197.append({l.registro(), m_c100Bruto.isEmpty() ? RegistroEfd() : c100.registro()});
            }
            return;
        }
    }
    const char bloco = l.tipo.at(0);
    if (bloco == 'E' || l.fechaBloco() || l.eh("9900") || l.eh("9999") || l.eh("0000") || l.eh("0150") || l.eh("0190")
        || l.eh("0200"))
        guardar(l.registro());
}

void ResumoEfd::fechar()
{
    for (quint32 chave : std::as_const(m_ordem)) {
        qsizetype i = posicao(chave, m_contagens.size() - 1);
        while (m_contagens.at(i).tipo != chave)
            i = (i + 1) & (m_contagens.size() - 1);
        const char bytes[4] = {char(chave & 0xFF), char((chave >> 8) & 0xFF), char((chave >> 16) & 0xFF), char(chave >> 24)};
        const QString t = QString::fromLatin1(bytes, 4);
        const qint64 n = m_contagens.at(i).n;
        qint64& antes = porTipo[t];
        if (antes == 0)
            ordemTipos << t;
        antes += n;
        porBloco[t.at(0)] += n;
        total += n;
    }
    m_ordem.clear();
    m_contagens = QList<Contagem>(m_contagens.size());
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
    LinhaEfd linha;
    while (leitor.proximaLinha(linha))
        r.adicionar(linha);
    r.fechar();
    r.linhas = leitor.linhas();
    r.utf8 = leitor.convertidoDeUtf8();
    r.sha256 = leitor.sha256();
    return r;
}

} // namespace filing
