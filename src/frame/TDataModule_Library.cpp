/*
 * Sets up what the windows share: the Data_Base database object, the language dispatcher and the
 * grid texts. The constructor fills in driver, parameters and the after-connect hook, then tries
 * to load the translation file. The hook prepares a session in three steps, role, NLS parameters
 * and default company. SetEmpresa later changes the company on that same database.
 */
#include "TDataModule_Library.h"

#include "SessionFunctions.h"
#include "SessionRoutines.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Query.h"
#include "db/RoleStep.h"
#include "db/Settings.h"
#include "ui/ModuleApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

// The constructor does not set this pointer; the code that creates the module has to.
TDataModule_Library* DataModule_Library = nullptr;

TDataModule_Library::TDataModule_Library(QObject* owner)
    : QObject(owner), m_lang({QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")}, this),
      m_database(std::make_unique<db::Database>(QStringLiteral("Data_Base")))
{
    setObjectName(QStringLiteral("DataModule_Library"));
    m_lang.setObjectName(QStringLiteral("siLangDispatcher_Main"));
    m_database->setDriverName(db::setting(QStringLiteral("server/driver"), QStringLiteral("SQLITE")));
    m_database->setParams(designTimeParams());
    // Registered here, ahead of the translation step, so the session set-up is in place when the
    // constructor ends.
    m_database->setAfterConnect([this](db::Database& sender) { Database1AfterConnect(sender); });
    // A broken translation file is reported and the module loads without it.
    try {
        DataModuleCreate();
    } catch (...) {
        // Handling the exception here lets the constructor finish. The database object is already
        // configured at this point, so only the grid texts are affected.
        ui::ModuleApp::instance().handleException(this, std::current_exception());
    }
}

TDataModule_Library::~TDataModule_Library() = default;

// All values are text, whatever they mean. Server name, user and password come from the settings;
// the others are fixed here.
db::ParamList TDataModule_Library::designTimeParams()
{
    db::ParamList p;
    p.append(QStringLiteral("SERVER NAME"), db::setting(QStringLiteral("server/name")));
    p.append(QStringLiteral("NET PROTOCOL"), QStringLiteral("TNS"));
    p.append(QStringLiteral("OPEN MODE"), QStringLiteral("READ/WRITE"));
    p.append(QStringLiteral("SCHEMA CACHE SIZE"), QStringLiteral("8"));
    p.append(QStringLiteral("LANGDRIVER"), QStringLiteral("BLLT1PT0"));
    p.append(QStringLiteral("SQLQRYMODE"), QStringLiteral("SERVER"));
    p.append(QStringLiteral("SQLPASSTHRU MODE"), QStringLiteral("SHARED AUTOCOMMIT"));
    p.append(QStringLiteral("SCHEMA CACHE TIME"), QStringLiteral("-1"));
    p.append(QStringLiteral("MAX ROWS"), QStringLiteral("-1"));
    p.append(QStringLiteral("BATCH COUNT"), QStringLiteral("200"));
    p.append(QStringLiteral("ENABLE SCHEMA CACHE"), QStringLiteral("FALSE"));
    p.append(QStringLiteral("SCHEMA CACHE DIR"), QString());
    p.append(QStringLiteral("ENABLE BCD"), QStringLiteral("FALSE"));
    p.append(QStringLiteral("ENABLE INTEGERS"), QStringLiteral("FALSE"));
    p.append(QStringLiteral("LIST SYNONYMS"), QStringLiteral("NONE"));
    p.append(QStringLiteral("ROWSET SIZE"), QStringLiteral("20"));
    p.append(QStringLiteral("BLOBS TO CACHE"), QStringLiteral("6144"));
    p.append(QStringLiteral("BLOB SIZE"), QStringLiteral("8192"));
    p.append(QStringLiteral("USER NAME"), db::setting(QStringLiteral("server/user")));
    p.append(QStringLiteral("PASSWORD"), db::setting(QStringLiteral("server/password")));
    // Read back by empresaPadrao when the connection opens.
    p.append(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"));
    return p;
}

QString TDataModule_Library::translationFolder()
{
    // The environment variable wins over the executable's folder; set but empty, it counts as not
    // set.
    const QByteArray forced = qgetenv("ESTORNOS_TRANSLATION_DIR");
    if (!forced.isEmpty())
        return QString::fromLocal8Bit(forced);
    return QCoreApplication::applicationDirPath();
}

void TDataModule_Library::DataModuleCreate()
{
    const QString path = QDir(translationFolder()).filePath(QStringLiteral("traducaodevexpress.ini"));
    if (!QFileInfo::exists(path))
        return; // the grid kit keeps its built-in texts
    m_localizer.loadFromFile(path);
    m_localizer.selectLanguageIndex(1);
    // Switched on last, once texts and language are chosen. If loading throws, this line is not
    // reached and the constructor reports the failure.
    m_localizer.setActive(true);
}

namespace {

// DEFAULT COMPANY as a whole company code; 1 when missing or anything else. A grouping or decimal
// separator makes no code: "1.000" is not company 1000, nor "7,5" company 8. A double, since the
// session's routine takes it as the ERP's NUMBER parameter, bound as a Float.
double empresaPadrao(const db::ParamList& params)
{
    if (!params.contains(QStringLiteral("DEFAULT COMPANY")))
        return 1;
    // An optional sign and 1 to 15 digits, a range a double holds exactly. "0012" gives 12 and
    // "-3" passes as -3, while "7,5" or an empty text falls back to 1.
    static const QRegularExpression inteiro(QStringLiteral("^[+-]?[0-9]{1,15}$"));
    const QString text = params.value(QStringLiteral("DEFAULT COMPANY")).trimmed();
    if (!inteiro.match(text).hasMatch())
        return 1;
    return text.toDouble();
}

} // namespace

// One query object runs the three statements in turn on the database that has just connected. The
// role comes first, so the two routines after it run with the role already set.
void TDataModule_Library::Database1AfterConnect(db::Database& sender)
{
    const db::Backend b = sender.connection().backend();
    db::Query q(sender.databaseName());
    q.setSql(db::sqlSetRole(b));
    // The password is bound only where the backend's role statement has a place for it.
    if (db::roleStepTakesPassword(b))
        q.setString(QStringLiteral("senha"), db::setting(QStringLiteral("role/password")));
    q.execSql();
    q.setSql(sqlSetNlsParameters(b));
    q.execSql();
    q.setSql(sqlSetEmpresa(b));
    // Taken from the sender's parameters at connect time, not from designTimeParams, so a list put
    // in by the host decides the company.
    q.setFloat(QStringLiteral("empresa"), empresaPadrao(sender.params()));
    q.execSql();
}

// Asking for the dialect may open the connection. The after-connect hook then sets the default
// company first, and this call replaces it.
void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(sqlSetEmpresa(DialetoDe().backend()));
    q.setFloat(QStringLiteral("empresa"), codigo_empresa);
    q.execSql();
}
