/*
 * Looks up the role password in the environment first and then in an INI file, whose path an
 * environment variable can replace; an empty result means that no password is set.
 */
#include <kavroserver/RolePassword.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace kavroserver {

QString configFilePath()
{
    const QString named = qEnvironmentVariable("ESTORNOS_CONFIG");
    if (!named.isEmpty())
        return named;
    return QDir::homePath() + QStringLiteral("/.config/estornos/estornos.conf");
}

QString rolePasswordSetting()
{
    const QString fromEnvironment = qEnvironmentVariable("ESTORNOS_ROLE_PASSWORD");
    // A variable that is set but empty counts as unset.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString path = configFilePath();
    if (!QFileInfo::exists(path))
        return {};
    const QSettings settings(path, QSettings::IniFormat);
    return settings.value(QStringLiteral("role/password")).toString();
}

} // namespace kavroserver
