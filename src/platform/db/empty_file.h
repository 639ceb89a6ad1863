#pragma once

#include <QFileDevice>
#include <QString>

namespace vellidor::db {

// Makes path, empty, with the given permissions, through SQLite's file layer; a file of that name
// is never opened. A file the folder does not let this user make is refused as not permitted,
// naming the folder; any other failure (a full disk, a folder that is not there) as a refused
// write, with the system's words and the path. Throws DbError.
void make_empty_file(const QString& path, QFileDevice::Permissions permissions, const QString& doing);

}  // namespace vellidor::db
