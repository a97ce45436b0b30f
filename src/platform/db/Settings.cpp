/*
 * Looks a setting up in the environment, then in the INI file, and gives the caller's fallback
 * when neither has it.
 */
#include "Settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace db {

QString settingsFile()
{
    const QByteArray named = qgetenv("ESTORNOS_CONFIG");
    if (!named.isEmpty())
        return QString::fromLocal8Bit(named);
    return QDir::homePath() + QStringLiteral("/.config/estornos/estornos.conf");
}

QString setting(const QString& key, const QString& fallback)
{
    QString envName = QStringLiteral("ESTORNOS_") + key.toUpper();
    // The key report.time-out, for one, is looked up as ESTORNOS_REPORT_TIME_OUT.
    for (QChar& c : envName)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    const QByteArray env = qgetenv(envName.toLatin1().constData());
    // A variable set to nothing counts as unset, so it cannot blank a value of the file.
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    const QString file = settingsFile();
    if (QFile::exists(file)) {
        QSettings ini(file, QSettings::IniFormat);
        const QVariant v = ini.value(key);
        if (v.isValid())
            return v.toString();
    }
    return fallback;
}

} // namespace db
