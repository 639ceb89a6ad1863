#pragma once

// The file a user chose to restore from, read into a working file of the restore's own before
// anything of the restore is locked.

#include "platform/db/database_file.h"
#include "upkeep/working_file.h"

#include <QString>

namespace vellidor::upkeep {

// Copies the chosen file that look looked at, with the log and the journal that lie beside it,
// into a new working file beside database (and the files beside that), with the database's
// permissions: the checks read the copy alone, so that nothing under the chosen names is opened
// while the restore holds its lock (a pipe put there would hold the restore, and every other
// station's restore with it, until something wrote into it), the chosen file is never changed, and
// it cannot change between the check and the restore. Each file is looked at again right before
// it is read: one that is no longer the file looked at (another file, a pipe, a link put in its
// place) is refused, naming it, before it is opened. A file this user may not read is refused as
// not permitted, naming it. Throws RestoreRefused, or db::DbError where a copy cannot be made.
WorkingFile copy_of_chosen(const db::DatabaseFile& look, const QString& database, const QString& doing);

}  // namespace vellidor::upkeep
