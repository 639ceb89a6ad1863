#pragma once

#include <QList>
#include <QString>

namespace vellidor::upkeep {

// A working file the clean-up left where it was because it could not tell whether a program
// still works with it (this user may not read it, say), and why.
struct LeftUntold {
    QString file;
    QString why;
};

// Removes what backups or restores that stopped midway (killed, a power cut) left beside beside:
// the working files of this program's names (WorkingFile) that no program holds any more, with
// the files SQLite keeps beside them, sparing spare should it be one of them (the file a user
// chose to restore), and any file of a database this process has open (db::database_file_in_use). A file that another station's program is working with now stays, and so
// does every file of any other name, whatever it is called. Returns the working files it could
// not judge.
QList<LeftUntold> sweep_working_files(const QString& beside, const QString& spare = {});

}  // namespace vellidor::upkeep
