#pragma once

// A file a database administrator added indexes to, refused by the start and by a restore in words
// that name each index with the statement that takes it away; shown as a person meets it.

#include <QString>
#include <QStringList>

namespace vellidor::test {

// Writes at file a backup of the shared database with count indexes of an administrator's own
// added; returns the statements that take them away, in order.
QStringList write_file_with_administrators_indexes(const QString& file, int count);

// Has the program refuse file as a person meets it: "start", the program's start on it, whose
// refusal is shown as the program shows it; "restore", 恢复 of it from the backup window. The
// shared session is left as it was.
void meet_refusal(const QString& refusal, const QString& file);

}  // namespace vellidor::test
