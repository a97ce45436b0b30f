#pragma once
#include "ArquivoEfd.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;

namespace filing {

class Sha256Paralelo;

// One line as read: its text in ISO-8859-1 from its first bar to its last ("|C170|...|"),
// without the line end and the byte-order mark, and its record type; both valid until the
// reader's next call.
struct LinhaEfd {
    QByteArrayView texto;
    QByteArrayView tipo;
    quint32 codigo = 0; // the type's four bytes as one number, to compare it at once
    int numero = 0;

    static constexpr quint32 codigoDe(const char* t)
    {
        return quint32(quint8(t[0])) | quint32(quint8(t[1])) << 8 | quint32(quint8(t[2])) << 16 | quint32(quint8(t[3])) << 24;
    }
    bool eh(const char (&t)[5]) const { return codigo == codigoDe(t); }
    // A block's closing record (X990).
    bool fechaBloco() const { return (codigo >> 8) == (codigoDe("0990") >> 8); }
    RegistroEfd registro() const; // split into fields
};

// Reads an EFD file line by line from a device, so that a file of any size is read in bounded
// memory. Each line is checked as it comes: between bars, a record type, no control character,
// CR LF (or LF) at its end; an encoding decided once for the whole file (ISO-8859-1, or UTF-8
// converted, with or without its byte-order mark); nothing but one empty line after 9999.
// Every fault throws ErroEfd naming the line and what is wrong with it.
class LeitorEfd {
public:
    // No record of the layout comes near this: a longer line is not an EFD line.
    static constexpr qsizetype kMaximoLinha = 64 * 1024;

    explicit LeitorEfd(QIODevice& dispositivo);
    ~LeitorEfd();
    LeitorEfd(const LeitorEfd&) = delete;
    LeitorEfd& operator=(const LeitorEfd&) = delete;

    // The next record; false after 9999 (and the one empty line tolerated after it).
    bool proximo(RegistroEfd& registro);
    // The same line unsplit, for who needs few of its fields: a large file is read without a
    // string per line.
    bool proximaLinha(LinhaEfd& linha);

    int linhas() const { return m_numero; }
    bool convertidoDeUtf8() const { return m_codificacao == Codificacao::Utf8; }
    bool tinhaBom() const { return m_bom; }
    // SHA-256 of every byte read so far, in hexadecimal (of the whole file once proximo() is false).
    QString sha256() const;

private:
    enum class Codificacao { Indefinida, Latin1, Utf8 };
    bool lerLinhaBruta(QByteArrayView& linha);
    void lerBloco();
    bool latin1Direto(QByteArrayView linha);
    QByteArrayView decodificarDevagar(QByteArrayView bruta);
    QString decodificar(const QByteArray& linha);

    QIODevice& m_dispositivo;
    // What was read and not yet taken: [m_inicio, m_cheio) of m_bloco.
    QByteArray m_bloco;
    qsizetype m_inicio = 0;
    qsizetype m_cheio = 0;
    qint64 m_lidos = 0;
    bool m_fimDoDispositivo = false;
    QByteArray m_convertida; // a line that needed decoding, as ISO-8859-1
    std::unique_ptr<Sha256Paralelo> m_hash;
    Codificacao m_codificacao = Codificacao::Indefinida;
    int m_linhaCodificacao = 0;
    int m_numero = 0;
    bool m_bom = false;
    bool m_fim = false;
    bool m_viu9999 = false;
};

// What merge and check need of a whole file, gathered in one pass: the 0000, block E whole (it
// is small), the counts behind every counter, the participants' codes of 0150 by CNPJ or CPF,
// the items of 0200, and the C197 lines of one code with the C100 they belong to. Everything
// else is counted and let go.
struct C197Lido {
    RegistroEfd c197;
    RegistroEfd c100; // empty campos when the C197 has no C100 before it
};

class ResumoEfd {
public:
    RegistroEfd r0000;
    QList<RegistroEfd> blocoE;
    QHash<QString, qint64> porTipo;
    QHash<QChar, qint64> porBloco;
    qint64 total = 0;
    QStringList ordemTipos;                    // record types in the order they first appear
    QList<RegistroEfd> contadores;             // X990, 9900, 9990 and 9999 as the file declares them
    QHash<QString, QString> codigoDoDocumento; // CNPJ or CPF digits -> COD_PART of 0150
    QHash<QString, QString> documentoDoCodigo; // COD_PART -> CNPJ or CPF digits
    QHash<QString, QString> itens;             // COD_ITEM of 0200 -> its description
    QSet<QString> unidades;                    // UNID of 0190
    qsizetype camposDo0200 = 0;                // fields of the file's first 0200 (0 when none)
    QString codigoC197;                        // the C197 code to keep
    QList<C197Lido> c197;
    int linhas = 0;
    bool utf8 = false;
    QString sha256;

    void adicionar(const RegistroEfd& registro);
    // The same for a line as read; only the records kept above are split into fields. The counts
    // are in porTipo, porBloco, total and ordemTipos after fechar().
    void adicionar(const LinhaEfd& linha);
    void fechar();
    // Counters that disagree with the lines (empty when all agree), as ArquivoEfd words them.
    QStringList contadoresErrados() const;

private:
    void guardar(const RegistroEfd& registro);
    void contar(quint32 tipo);

    RegistroEfd m_c100;
    // The last C100 as read, split only when a C197 of our code follows it.
    QByteArray m_c100Bruto;
    int m_c100Linha = 0;
    // Counts by record type (its four bytes), in a small open table: a hash of a string per line
    // cost more than the rest of the reading.
    struct Contagem {
        quint32 tipo = 0;
        qint64 n = 0;
    };
    QList<Contagem> m_contagens = QList<Contagem>(1024);
    QList<quint32> m_ordem;
};

// Reads the whole file from the device (at its start) into a summary. Throws ErroEfd.
ResumoEfd resumirEfd(QIODevice& dispositivo, const QString& codigoC197 = QString());

} // namespace filing
