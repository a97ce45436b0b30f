#pragma once
#include "ArquivoEfd.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class QIODevice;

namespace filing {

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

    // The next record; false after 9999 (and the one empty line tolerated after it).
    bool proximo(RegistroEfd& registro);

    int linhas() const { return m_numero; }
    bool convertidoDeUtf8() const { return m_codificacao == Codificacao::Utf8; }
    bool tinhaBom() const { return m_bom; }
    // SHA-256 of every byte read so far, in hexadecimal (of the whole file once proximo() is false).
    QString sha256() const;

private:
    enum class Codificacao { Indefinida, Latin1, Utf8 };
    QByteArray lerLinhaBruta(bool& fim);
    QString decodificar(const QByteArray& linha);

    QIODevice& m_dispositivo;
    QByteArray m_buffer;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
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
    // Counters that disagree with the lines (empty when all agree), as ArquivoEfd words them.
    QStringList contadoresErrados() const;

private:
    RegistroEfd m_c100;
};

// Reads the whole file from the device (at its start) into a summary. Throws ErroEfd.
ResumoEfd resumirEfd(QIODevice& dispositivo, const QString& codigoC197 = QString());

} // namespace filing
