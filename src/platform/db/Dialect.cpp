#include "Dialect.h"

namespace db {

namespace {

class SqliteDialect final : public Dialect {
public:
    Backend backend() const override { return Backend::Sqlite; }
    QString setRole() const override { return QStringLiteral("SELECT kavro_set_role('KAVRO_USER', :senha)"); }
    QString setNlsParameters() const override { return QStringLiteral("SELECT kavro_set_nls_parameters()"); }
    QString setEmpresa() const override { return QStringLiteral("SELECT kavro_set_empresa(:empresa)"); }
    QString selectEmpresaCorrente() const override
    {
        return QStringLiteral("SELECT kavro_get_empresa() AS EMPRESA FROM dual");
    }
    QString selectServerClock() const override { return QStringLiteral("SELECT sysdate() AS \"Data\" FROM dual"); }
    QString selectUser() const override { return QStringLiteral("SELECT kavro_user() AS \"USER\" FROM dual"); }
    QString selectMensagemErro() const override
    {
        return QStringLiteral("SELECT kavro_mensagem_erro(:1) AS mensagem FROM dual");
    }
    QString selectPermissaoComando() const override
    {
        return QStringLiteral("SELECT kavro_permissao_comando(:acao, :janela) AS PERMITIDO FROM dual");
    }
    QString gravaInconsistencia() const override { return QStringLiteral("SELECT kavro_fis_grava_inconsistencia()"); }
    QStringList zeraInconsistencia() const override
    {
        return {QStringLiteral("SELECT kavro_fis_zera_inconsistencia()"),
                QStringLiteral("DELETE FROM kavro_fis.inconsistencia_contabilizacao")};
    }
    QString fromDual() const override { return QStringLiteral(" FROM dual"); }
    QString empresaCorrente() const override { return QStringLiteral("kavro_get_empresa()"); }
    QString permissaoEmpresa(const QString& codeExpr) const override
    {
        return QStringLiteral("kavro_permissao_empresa(%1)").arg(codeExpr);
    }
    QString codeTwoDigits(const QString& numberExpr) const override
    {
        return QStringLiteral("(CASE WHEN %1 < 0 THEN '-' ELSE ' ' END || substr('00' || CAST(abs(CAST(%1 AS INTEGER)) AS TEXT), -2, 2))")
            .arg(numberExpr);
    }
};

class PostgresDialect final : public Dialect {
public:
    Backend backend() const override { return Backend::Postgres; }
    QString setRole() const override { return QStringLiteral("SELECT kavro.set_role('KAVRO_USER', CAST(:senha AS text))"); }
    QString setNlsParameters() const override { return QStringLiteral("SELECT kavro.set_nls_parameters()"); }
    QString setEmpresa() const override
    {
        return QStringLiteral("SELECT kavro.pkg_kavro_set_empresa(CAST(:empresa AS numeric))");
    }
    QString selectEmpresaCorrente() const override
    {
        return QStringLiteral("SELECT kavro.pkg_kavro_get_empresa() AS EMPRESA FROM dual");
    }
    QString selectServerClock() const override { return QStringLiteral("SELECT kavro.sysdate() AS \"Data\" FROM dual"); }
    QString selectUser() const override { return QStringLiteral("SELECT upper(session_user) AS \"USER\" FROM dual"); }
    QString selectMensagemErro() const override
    {
        return QStringLiteral("SELECT kavro.pkg_erro_mensagem_erro(CAST(:1 AS text)) AS mensagem FROM dual");
    }
    QString selectPermissaoComando() const override
    {
        return QStringLiteral("SELECT kavro.permissao_comando(CAST(:acao AS text), CAST(:janela AS text)) AS PERMITIDO FROM dual");
    }
    QString gravaInconsistencia() const override
    {
        return QStringLiteral("SELECT kavro_fis.pkg_inconsistencia_contabil_grava_inconsistencia()");
    }
    QStringList zeraInconsistencia() const override
    {
        return {QStringLiteral("DO $$ BEGIN PERFORM kavro_fis.pkg_inconsistencia_contabil_zera_inconsistencia(); "
                               "DELETE FROM kavro_fis.inconsistencia_contabilizacao; END $$")};
    }
    QString fromDual() const override { return QStringLiteral(" FROM dual"); }
    QString empresaCorrente() const override { return QStringLiteral("kavro.pkg_kavro_get_empresa()"); }
    QString permissaoEmpresa(const QString& codeExpr) const override
    {
        return QStringLiteral("kavro.permissao_empresa(%1)").arg(codeExpr);
    }
    QString codeTwoDigits(const QString& numberExpr) const override
    {
        return QStringLiteral("to_char(%1,'09')").arg(numberExpr);
    }
};

} // namespace

const Dialect& Dialect::forBackend(Backend backend)
{
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    return backend == Backend::Sqlite ? static_cast<const Dialect&>(sqlite) : postgres;
}

} // namespace db
