#pragma once

#include <QString>

namespace vellidor::system {

// The login name of the operating-system user this process runs as; empty when the system
// does not say.
QString os_user_name();

}  // namespace vellidor::system
