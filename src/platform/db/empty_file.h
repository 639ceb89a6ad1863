#pragma once

#include <QFileDevice>
#include <QString>

namespace vellidor::db {

// Whether make_empty_file made the file, or found something under its name already.
enum class MadeFile { New, AlreadyThere };

// Makes path, empty, with the given permissions, through SQLite's file layer, and says New. Where
// anything lies under that name already (another station's file made a moment before, a link, a
// folder) it is neither opened as this one's, nor changed, nor removed: the call says
// AlreadyThere and does nothing. A file the folder does not let this user make is refused as not
// permitted, naming the folder; any other failure (a full disk, a folder that is not there) as a
// refused write, with the system's words and the path. Throws DbError.
MadeFile make_empty_file(const QString& path, QFileDevice::Permissions permissions, const QString& doing);

}  // namespace vellidor::db
