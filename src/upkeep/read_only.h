#pragma once

#include "platform/db/raw_database.h"

#include <QString>
#include <memory>

namespace vellidor::upkeep {

// Opens a database file only to read it, leaving the file and what lies beside it as they were.
// A write-ahead log beside it is read too, so its last commits count; the connection does not
// checkpoint it into the file nor remove it when it closes. A file in WAL form without a log is
// complete in itself and is read as an unchanging file, so SQLite creates no log beside it; a
// file with a log beside it gets the log's index beside it where it has none (so a file the user
// chose is read from a copy, with its log). The log is looked for where SQLite looks for it,
// beside the file a link leads to. A file, log or index this user may not read, or a folder in
// which the log's index cannot be made, is refused as not permitted, naming it.
std::unique_ptr<db::RawDatabase> open_read_only(const QString& name, const QString& doing);

}  // namespace vellidor::upkeep
