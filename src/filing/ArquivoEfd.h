#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace filing {

// A file that cannot be read or used as it is: a clear error, and nothing is written.
class ErroEfd : public std::runtime_error {
public:
    explicit ErroEfd(const QString& mensagem) : std::runtime_error(mensagem.toStdString()) {}
};

// One line of an EFD file. campos[0] is the record type (field 01); campo(n) is field n.
struct RegistroEfd {
    QStringList campos;
    int linha = 0; // line number in the file read, 0 for a line added

    QString tipo() const { return campos.value(0); }
    QString campo(int n) const { return campos.value(n - 1); }
    void setCampo(int n, const QString& valor) { campos[n - 1] = valor; }
};

// An EFD ICMS/IPI file held whole as lines of fields, read from and written back to its bytes
// (ISO-8859-1, CR LF). For small files (block E, tests); a file as the user gives it is read as
// a stream (LeituraEfd.h).
class ArquivoEfd {
public:
    // Throws ErroEfd naming the line and its fault (LeitorEfd's rules).
    static ArquivoEfd ler(const QByteArray& bytes);
    QByteArray gravar() const;

    QList<RegistroEfd> registros;

    // Counters that disagree with the lines: each block's closing record (X990), the count of
    // every record type in 9900 (and a 9900 for every type), 9990 and 9999. Empty when all agree.
    QStringList contadoresErrados() const;
    // Recomputes those counters, keeping the order of the 9900 lines (a type new to the file gets
    // its 9900 after the type that precedes it in the file).
    void recontar();

    int indice(const QString& tipo, int desde = 0) const; // -1 when absent
    const RegistroEfd* primeiro(const QString& tipo) const;
};

} // namespace filing
