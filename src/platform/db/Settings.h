#pragma once
#include <QString>

namespace db {

// Settings of the module's configuration, kept outside the repository: an environment variable
// (ESTORNOS_ + the key upper-cased, '/' and blanks as '_', e.g. role/password -> ESTORNOS_ROLE_PASSWORD)
// wins over the INI file named by ESTORNOS_CONFIG (default ~/.config/estornos/estornos.conf).
// Passwords live here and nowhere else.
QString setting(const QString& key, const QString& fallback = QString());
QString settingsFile();

} // namespace db
