#pragma once

#include <QString>
#include <optional>

namespace vellidor::system {

// The program's own small store of named text values (an INI file), read where the original
// program read the Windows registry. Keys are paths such as "MSINFO/PATH".
//
// The file is vellidor.ini in the program's folder unless another one is set (tests do).
QString store_path();
void set_store_path(const QString& path);

// The stored text, or nothing when the key is not set.
std::optional<QString> read_value(const QString& key);
void write_value(const QString& key, const QString& value);
void remove_value(const QString& key);

}  // namespace vellidor::system
