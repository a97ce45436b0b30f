#pragma once
#include "db/Connection.h"

#include <QString>
#include <memory>

// What the ERP's host does around the module: its own connection, the "*BDE*" session rows that
// hand its connection parameters over, and the module loaded at run time.
class HostSession {
public:
    explicit HostSession(const db::ConnectionSpec& endpoint);
    db::Connection& connection() { return *m_connection; }
    const void* handle() const { return m_connection.get(); }

    // Writes SERVER NAME, USER NAME, LANGUAGE and DEFAULT COMPANY (passwords never: they are
    // settings on both sides) as rows of kavro.kavro_session through the host's connection.
    void writeSessionRows(int language, int defaultCompany);
    // Makes `company` the current company of the host's session, as the ERP's login does: the
    // module adopts the session as it is, so its report window opens on that company.
    void setCurrentCompany(int company);

private:
    std::unique_ptr<db::Connection> m_connection;
};

// The module's three exports, resolved from the shared library.
struct ModuleExports {
    void (*DBSync)(void*, void*, void*) = nullptr;
    void (*Ex_F_REstornoConsumoProprio)(void*, unsigned char) = nullptr;
    void (*LibExit)() = nullptr;
};

// The whole number an option of the host program gives, within [min, max]; throws
// std::invalid_argument naming the option otherwise ("abc" is no company 0).
int hostNumberOption(const QString& option, const QString& text, int min, int max);

class QLibrary;
// Loads the module (by default from the folder of the project's libraries); throws std::runtime_error.
ModuleExports loadModule(QLibrary& library, const QString& path = QString());
QString defaultModulePath();
