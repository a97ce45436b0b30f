/*
 * Answers the windows' questions about the database session: clock, company, user, logo,
 * permissions and the host's session rows. The dialect of the Data_Base connection selects the
 * statement text where the two servers differ, and results are read by column name from an open
 * query. Database failures travel to the caller, except in the logo lookup, which turns them into
 * no logo. The two workstation clock functions at the end need no database.
 */
#include "SessionFunctions.h"

#include "SessionRoutines.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/Query.h"
#include "db/Session.h"

#include <QStringList>

const db::Dialect& DialetoDe(const QString& databaseName)
{
    return db::Session::defaultSession().database(databaseName).connection().dialect();
}

namespace {

// Opens a one-off query on Data_Base with `sql`; the caller's unique_ptr frees it on every path.
std::unique_ptr<db::Query> abrir(const QString& sql)
{
    auto q = std::make_unique<db::Query>(QStringLiteral("Data_Base"));
    q->setSql(sql);
    q->open();
    return q;
}

} // namespace

QDateTime DataHoraServidor()
{
    auto q = abrir(sqlSysdate(DialetoDe().backend()));
    return q->fieldByName(QStringLiteral("Data")).asDateTime();
}

int EmpresaCorrente()
{
    auto q = abrir(sqlGetEmpresa(DialetoDe().backend()));
    return static_cast<int>(q->fieldByName(QStringLiteral("EMPRESA")).asInteger());
}

QString UsuarioBanco()
{
    auto q = abrir(sqlUser(DialetoDe().backend()));
    return q->fieldByName(QStringLiteral("USER")).asString();
}

std::unique_ptr<QImage> LogotipoEmpresa()
{
    // The try also covers finding the dialect, so even a connection that cannot be opened yields
    // no logo.
    try {
        // getEmpresa gives an SQL expression, not a number: the server works out the current
        // company while it runs the query, so no bind is needed.
        auto q = abrir(QStringLiteral("SELECT LOGOTIPO FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = %1")
                           .arg(getEmpresa(DialetoDe().backend())));
        if (q->isEmpty())
            return nullptr;
        const db::Field f = q->fieldByName(QStringLiteral("LOGOTIPO"));
        if (f.isNull())
            return nullptr;
        auto image = std::make_unique<QImage>();
        if (!image->loadFromData(f.asBytes()))
            return nullptr;
        return image;
    } catch (...) {
        return nullptr; // a missing logo never stops a report
    }
}

QString NomeEmpresa(double codigo)
{
    // Codes of zero or less stand for all companies and are answered without a query.
    if (codigo <= 0)
        return QStringLiteral("<Todas>");
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("SELECT RAZAO_SOCIAL AS NOME FROM KAVRO_FIS.EMPRESA WHERE Codigo_Empresa = :empresa"));
    q.setFloat(QStringLiteral("empresa"), codigo);
    q.open();
    // An unknown company gives an empty name, not a failure.
    QString nome = q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("NOME")).asString();
    // Only the letters a to z are raised; accented letters stay as they are.
    for (QChar& c : nome)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    return nome;
}

bool TemPermissao(const QString& acao, const QString& janela)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(sqlPermissaoComando(DialetoDe().backend()));
    q.setString(QStringLiteral("acao"), acao);
    q.setString(QStringLiteral("janela"), janela);
    q.open();
    // Anything but a row holding 1 denies the command, a missing row included.
    return !q.isEmpty() && q.fieldByName(QStringLiteral("PERMITIDO")).asInteger() == 1;
}

QString LerParametrosSessao()
{
    static const QString marca = QStringLiteral("*BDE*");
    db::Query q(QStringLiteral("data_base"));
    // n_value fixes the order of the lines, with unnumbered rows last. The asterisks are plain
    // characters to LIKE; only the percent sign is a wildcard.
    q.setSql(QStringLiteral("select * from kavro.kavro_session where name like '*BDE*%' order by n_value nulls last"));
    q.open();
    QString text;
    for (; !q.eof(); q.next()) {
        QString name = q.fieldByName(QStringLiteral("name")).asString();
        // Takes the marker out of the name: "*BDE*USER NAME" with value X becomes the line "USER
        // NAME=X".
        name.remove(marca, Qt::CaseSensitive);
        text += name + QLatin1Char('=') + q.fieldByName(QStringLiteral("c_value")).asString() + QStringLiteral("\r\n");
    }
    // The same query object runs the delete, so the cursor is closed first. The text is complete
    // by now, as the rows cannot be read again afterwards.
    q.close();
    q.setSql(QStringLiteral("delete from kavro.kavro_session where name like '*BDE*%'"));
    q.execSql(); // a failure returns no text and the rows stay
    return text;
}

QDateTime DataHoraLocal()
{
    QDateTime now = QDateTime::currentDateTime();
    // Rebuilding the time from hour, minute and second drops the milliseconds: 10:15:30.999
    // becomes 10:15:30.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return now;
}

bool RelogiosCompativeis(const QDateTime& servidor, const QDateTime& local)
{
    constexpr qint64 tresHoras = 3 * 3600;
    // Positive when the server is ahead. The limit is 10800 seconds and is inclusive: server
    // 13:00:00 against local 10:00:00 agrees, 13:00:01 does not.
    const qint64 diferenca = local.secsTo(servidor);
    return diferenca <= tresHoras && diferenca >= -tresHoras;
}
