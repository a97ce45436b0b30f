#pragma once
#include "Backend.h"

#include <QString>
#include <QStringList>

namespace db {

// What differs between the servers: the spelling of the server's routines and session objects,
// and of the Oracle semantics the report statements rely on. Statements stay one definition;
// a dialect fills in only the words that differ.
class Dialect {
public:
    virtual ~Dialect() = default;
    static const Dialect& forBackend(Backend backend);
    virtual Backend backend() const = 0;

    // Session and server routines. Binds keep their names: :senha, :empresa, :1.
    virtual QString setRole() const = 0;          // enables KAVRO_USER with the password in :senha
    virtual QString setNlsParameters() const = 0;
    virtual QString setEmpresa() const = 0;       // :empresa
    virtual QString selectEmpresaCorrente() const = 0; // column EMPRESA
    virtual QString selectServerClock() const = 0;     // column "Data"
    virtual QString selectUser() const = 0;            // column "USER"
    virtual QString selectMensagemErro() const = 0;    // :1 -> column mensagem
    virtual QString selectPermissaoComando() const = 0; // :acao, :janela -> column PERMITIDO
    virtual QString gravaInconsistencia() const = 0;
    // Resets the inconsistency package and deletes the table's rows, as one unit.
    virtual QStringList zeraInconsistencia() const = 0;

    // Spelling of expressions
    virtual QString fromDual() const = 0;   // " FROM dual" or "" where a FROM-less select is allowed
    virtual QString empresaCorrente() const = 0; // expression: the session's current company
    virtual QString permissaoEmpresa(const QString& codeExpr) const = 0;
    virtual QString codeTwoDigits(const QString& numberExpr) const = 0; // to_char(n,'09'): " 01"
};

} // namespace db
