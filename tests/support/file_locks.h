#pragma once

// The locks a process holds on files, as the system lists them for every process (/proc/locks, and
// for a lock of an open file description, the process's own descriptors in /proc/PID/fdinfo):
// what another station's SQLite meets when it asks for a lock on the same bytes.

#include <QList>
#include <QString>
#include <QStringList>
#include <sys/types.h>
#include <utility>

namespace vellidor::test {

// Each lock pid holds on the files named (each a label and a path), a line each, as
// "<label> <READ|WRITE> <first byte>-<last byte>", sorted. A file that is not there holds none.
QStringList locks_held(pid_t pid, const QList<std::pair<QString, QString>>& files);

}  // namespace vellidor::test
