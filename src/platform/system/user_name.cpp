/*
 * Names the user from the password database, else the environment.
 */
#include "platform/system/user_name.h"

#include <pwd.h>
#include <unistd.h>

namespace vellidor::system {

QString os_user_name() {
    // Copied at once: later calls may overwrite getpwuid's record.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

}  // namespace vellidor::system
