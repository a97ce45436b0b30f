#pragma once

#include <QString>

namespace kavroserver {

// The password of the role KAVRO_USER, a setting kept outside the code and the repository:
// the environment variable ESTORNOS_ROLE_PASSWORD when it is set and not empty, otherwise the
// key role/password of the INI file named by ESTORNOS_CONFIG (default
// ~/.config/estornos/estornos.conf). Empty when neither holds it.
QString rolePasswordSetting();

// The INI file that rolePasswordSetting reads.
QString configFilePath();

} // namespace kavroserver
