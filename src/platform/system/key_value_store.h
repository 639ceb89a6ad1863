#pragma once

#include <QString>
#include <optional>

namespace vellidor::system {

// The program's own small store of named text values: an INI file of settings kept on this
// machine, such as the path of the system information tool the About box starts. Keys are paths
// such as "MSINFO/PATH": the entry PATH of the section [MSINFO]. Section and entry names match
// regardless of letter case.
//
// The file is edited by hand, so a value is taken as written: everything after the first "="
// of its line, blanks at both ends dropped; commas, semicolons, quotes and backslashes are part
// of it. Lines starting with ";" or "#" are comments.
//
// The file is vellidor.ini in the program's folder unless another one is set (tests do).
QString store_path();
void set_store_path(const QString& path);

// The stored text, or nothing when the key is not set.
std::optional<QString> read_value(const QString& key);
// False, with nothing written, for a value of more than one line or a key that cannot be one.
bool write_value(const QString& key, const QString& value);
void remove_value(const QString& key);

}  // namespace vellidor::system
