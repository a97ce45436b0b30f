/*
 * Runs the SQL that the module builds for each server routine and checks the answer, with one data
 * row for each pair of routine and backend. A table maps a name to a function; rotina_data() lists
 * its keys and rotina() looks the function up again, so a new entry is run on both backends
 * without further code. The cases share the adopted session but not their data. Those that insert
 * rows of their own delete them before the final comparison, because a failed comparison leaves
 * the function at once.
 */
#include "HostFixture.h"

#include "db/Query.h"
#include "db/RoleStep.h"
#include "db/Settings.h"
#include "errors/ErrorRoutines.h"
#include "estorno/queries/MediaCreditosProporcional.h"
#include "frame/SessionRoutines.h"

#include <QDateTime>
#include <map>

using db::Backend;

namespace {

// The first row's first column of `sql` on Data_Base, with text binds.
db::Field primeiro(db::Query& q, const QString& sql, const QList<QPair<QString, QString>>& binds = {})
{
    // The binds refer to parameters in the text, so they follow setSql() and come before open().
    // Right after opening, the query stands on its first row, and field 0 is read there without a
    // move. The query belongs to the caller, who can go on using it after the field is returned.
    q.setSql(sql);
    for (const auto& [nome, valor] : binds)
        q.setString(nome, valor);
    q.open();
    return q.field(0);
}

// The counterpart of primeiro() for statements whose result is not read; its query lasts only for
// the call.
void executa(const QString& sql, const QList<QPair<QString, QString>>& binds = {})
{
    db::Query q;
    q.setSql(sql);
    for (const auto& [nome, valor] : binds)
        q.setString(nome, valor);
    q.execSql();
}

// The permission cases write rows for this name, so it is asked from the session itself and not
// assumed.
QString usuario(Backend b)
{
    db::Query q;
    return primeiro(q, sqlUser(b)).asString();
}

// Turns a bare expression into a statement that runs on both backends. The expression is pasted in
// as text, so quotes around a literal must already be part of it.
QString fromDual(const QString& expr) { return QStringLiteral("SELECT %1 AS VALOR FROM dual").arg(expr); }

// Each routine's statement through the module's own query, with what it must answer.
using Caso = void (*)(HostFixture&, Backend);

// Built on the first call and then shared, so the names listed as data rows are the same ones
// looked up later. The entries are lambdas without captures, which convert to plain function
// pointers; they return nothing, as the QCOMPARE and QVERIFY macros need in order to leave early.
const std::map<QString, Caso>& casos()
{
    static const std::map<QString, Caso> tabela = {
        {QStringLiteral("set_role"),
         [](HostFixture&, Backend b) {
             db::Query q;
             q.setSql(db::sqlSetRole(b));
             // Only some backends have a password parameter in this statement, so it is bound only
             // where the module says so.
             if (db::roleStepTakesPassword(b))
                 q.setString(QStringLiteral("senha"), db::setting(QStringLiteral("role/password")));
             q.execSql();
             // A second query asks the server whether the role is now active, since running
             // without an error would not prove it.
             db::Query ativa;
             const QString sql = b == Backend::Sqlite ? QStringLiteral("kavro_role_ativa()")
                                                      : QStringLiteral("kavro.role_ativa()");
             QCOMPARE(primeiro(ativa, fromDual(sql)).asInteger(), qint64(1));
         }},
        {QStringLiteral("set_nls_parameters"),
         [](HostFixture&, Backend b) {
             executa(sqlSetNlsParameters(b));
             db::Query ativo;
             const QString sql = b == Backend::Sqlite ? QStringLiteral("kavro_nls_ativo()") : QStringLiteral("kavro.nls_ativo()");
             QCOMPARE(primeiro(ativo, fromDual(sql)).asInteger(), qint64(1));
         }},
        {QStringLiteral("set_empresa get_empresa"),
         [](HostFixture&, Backend b) {
             // The number is bound as text and must come back as the integer 42 by both ways of
             // reading it: the full statement and the expression for use inside other SQL.
             executa(sqlSetEmpresa(b), {{QStringLiteral("empresa"), QStringLiteral("42")}});
             db::Query q;
             q.setSql(sqlGetEmpresa(b));
             q.open();
             QCOMPARE(q.fieldByName(QStringLiteral("EMPRESA")).asInteger(), qint64(42));
             db::Query expr;
             QCOMPARE(primeiro(expr, fromDual(getEmpresa(b))).asInteger(), qint64(42));
         }},
        {QStringLiteral("sysdate"),
         [](HostFixture& fx, Backend b) {
             QVERIFY(fx.setDeslocamentoRelogio(b, 3600));
             db::Query q;
             q.setSql(sqlSysdate(b));
             q.open();
             // The server's time is read first and the local clock after it, so the difference
             // falls a little short of 3600. Whole-second rounding can take or add one more, hence
             // 3598 to 3601.
             const qint64 adiante = QDateTime::currentDateTime().secsTo(q.fieldByName(QStringLiteral("Data")).asDateTime());
             // The clock is set right before the check, so that a failure doesn't leave it an hour
             // ahead.
             QVERIFY(fx.setDeslocamentoRelogio(b, 0));
             QVERIFY2(adiante >= 3598 && adiante <= 3601, qPrintable(QString::number(adiante)));
         }},
        {QStringLiteral("user"),
         [](HostFixture&, Backend b) {
             db::Query q;
             q.setSql(sqlUser(b));
             q.open();
             const QString nome = q.fieldByName(QStringLiteral("USER")).asString();
             QVERIFY(!nome.isEmpty());
             QCOMPARE(nome, nome.toUpper());
         }},
        {QStringLiteral("permissao_comando"),
         [](HostFixture& fx, Backend b) {
             const QList<QPair<QString, QString>> binds = {{QStringLiteral("acao"), QStringLiteral("print")},
                                                           {QStringLiteral("janela"), QStringLiteral("F_Teste")}};
             db::Query antes;
             // With no rule stored the command is allowed. The same question after the insert must
             // give 0, so the change can only come from the rule.
             QCOMPARE(primeiro(antes, sqlPermissaoComando(b), binds).asInteger(), qint64(1));
             QVERIFY(fx.exec(b,
                             QStringLiteral("INSERT INTO kavro.regra_comando (usuario, acao, janela, permitido) "
                                            "VALUES (?, 'print', 'F_Teste', 0)"),
                             {usuario(b)}));
             db::Query depois;
             const qint64 permitido = primeiro(depois, sqlPermissaoComando(b), binds).asInteger();
             QVERIFY(fx.exec(b, QStringLiteral("DELETE FROM kavro.regra_comando WHERE janela = 'F_Teste'")));
             QCOMPARE(permitido, qint64(0));
         }},
        {QStringLiteral("permissao_empresa"),
         [](HostFixture& fx, Backend b) {
             QVERIFY(
                 fx.exec(b, QStringLiteral("INSERT INTO kavro.permissao_usuario_empresa (usuario, codigo_empresa) VALUES (?, 3)"),
                         {usuario(b)}));
             db::Query tres;
             db::Query quatro;
             // Company 3 has a row and company 4 has none. Asking for both shows that the routine
             // tells them apart and doesn't simply answer 1 or 0.
             const qint64 permitida = primeiro(tres, fromDual(permissaoEmpresa(b, QStringLiteral("3")))).asInteger();
             const qint64 negada = primeiro(quatro, fromDual(permissaoEmpresa(b, QStringLiteral("4")))).asInteger();
             QVERIFY(fx.exec(b, QStringLiteral("DELETE FROM kavro.permissao_usuario_empresa")));
             QCOMPARE(permitida, qint64(1));
             QCOMPARE(negada, qint64(0));
         }},
        {QStringLiteral("mensagem_erro"),
         [](HostFixture&, Backend b) {
             db::Query q;
             q.setSql(sqlMensagemErro(b));
             // The parameter's name is the digit 1. The role's name inside the server's text must
             // turn up in the translated message.
             q.setString(QStringLiteral("1"), QStringLiteral("ORA-01919: a função 'KAVRO_TESTE' não existe"));
             q.open();
             QCOMPARE(q.fieldByName(QStringLiteral("mensagem")).asString(),
                      QStringLiteral("A função de acesso KAVRO_TESTE não existe no banco de dados."));
         }},
        {QStringLiteral("grava_inconsistencia zera_inconsistencia"),
         [](HostFixture& fx, Backend b) {
             QVERIFY(fx.registra(b, 1, QStringLiteral("2024-03-05"), 7, QStringLiteral("NFE"), QStringLiteral("1"),
                                 QStringLiteral("sem conta")));
             // The entry registered above is only pending; this statement moves it to the list,
             // which then has one row.
             executa(sqlGravaInconsistencia(b));
             QCOMPARE(fx.linhasDaLista(b), 1);
             const QStringList zera = sqlZeraInconsistencia(b);
             // Clearing takes a list of commands, run one by one in the order given.
             for (const QString& comando : zera)
                 executa(comando);
             QCOMPARE(fx.linhasDaLista(b), 0);
             // Nothing pending is left: a second recording adds no row.
             executa(sqlGravaInconsistencia(b));
             QCOMPARE(fx.linhasDaLista(b), 0);
         }},
        {QStringLiteral("media_creditos_proporcional"),
         [](HostFixture& fx, Backend b) {
             // The month's 100.5 and February's stored 50: arguments out of their places give another mean.
             QVERIFY(fx.exec(b, QStringLiteral("INSERT INTO kavro_fis.historico_creditos_proporcional "
                                               "(codigo_empresa, ano, mes, tipo, valor) VALUES (9099, 2026, 2, 'B', 50)")));
             db::Query q;
             // The arguments are pieces of SQL, so the text ones carry their own quotes. For March
             // 2026 the mean is (100.5 + 50) / 2 = 75.25, a value a double holds exactly, so it
             // can be compared without a tolerance.
             const QString media = estorno::mediaCreditosProporcional(b, QStringLiteral("9099"), QStringLiteral("'2026'"),
                                                                      QStringLiteral("'03'"), QStringLiteral("100.5"),
                                                                      QStringLiteral("'B'"));
             const double valor = primeiro(q, fromDual(media)).asFloat();
             QVERIFY(
                 fx.exec(b, QStringLiteral("DELETE FROM kavro_fis.historico_creditos_proporcional WHERE codigo_empresa = 9099")));
             QCOMPARE(valor, 75.25);
         }},
    };
    return tabela;
}

} // namespace

// The ERP's routines that the frame, the errors and the report call, each spelled for its server:
// every statement runs through the module's own query on both backends and answers as the routine
// promises.
class TstServerRoutines : public QObject {
    Q_OBJECT
    HostFixture m_fx;

private slots:
    // The role case binds a password taken from the settings, so this has to run before any
    // routine.
    void initTestCase() { testdb::ensureRolePassword(); }
    void cleanup() { m_fx.finish(); }

    void rotina_data()
    {
        QTest::addColumn<QString>("rotina");
        QTest::addColumn<int>("backend");
        // Rows are tagged as routine/backend, so one case can be run alone by its tag.
        for (const auto& caso : casos())
            for (const Backend b : {Backend::Sqlite, Backend::Postgres})
                QTest::newRow(qPrintable(caso.first + QLatin1Char('/') + QLatin1String(testdb::backendName(b))))
                    << caso.first << static_cast<int>(b);
    }
    void rotina()
    {
        QFETCH(QString, rotina);
        // The session has to be adopted before the case runs, as the queries in the table name no
        // connection of their own.
        m_fx.adopt();
        casos().at(rotina)(m_fx, testdb::currentBackend());
    }
};

// No window is opened here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TstServerRoutines)
#include "tst_server_routines.moc"
