#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace vellidor::upkeep {

// Removes what stopped backups or restores left beside path: each file named path + one of tags +
// a working name's number (unused_name), with SQLite's companions, where unused(file) says no
// one works with it now.
void sweep_working_files(const QString& path, const QStringList& tags, const std::function<bool(const QString&)>& unused);

}  // namespace vellidor::upkeep
