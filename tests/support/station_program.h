#pragma once

// Another station's program working on the same files as the test, in a process of its own: the
// tests' station program (vellidor-test-station, built beside the tests), started as this OS user
// or as another one. It says what it does a line at a time, and waits where the test asks it to,
// until the test says a line to it.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <sys/types.h>

class QProcess;

namespace vellidor::test {

// An OS user other than the tests' own (root, who has every right): the process takes on these ids
// before the program starts, so the system's rights apply to it as to that user, and makes its
// new files with this umask.
struct OsUser {
    uid_t uid;
    gid_t gid;
    mode_t umask = 022;
};
// Three users of the laboratory's shared group (nogroup, 65534), none of them the tests' own.
inline constexpr OsUser kNobody{65534, 65534};
inline constexpr OsUser kSecondMember{65533, 65534};
inline constexpr OsUser kThirdMember{65532, 65534};

class StationProgram {
public:
    // Starts the program with arguments (a command and its operands; see the program), as user
    // where given.
    explicit StationProgram(const QStringList& arguments, std::optional<OsUser> user = std::nullopt);
    ~StationProgram();
    StationProgram(const StationProgram&) = delete;
    StationProgram& operator=(const StationProgram&) = delete;

    // The next line it says; empty once it has ended without saying more.
    QString next_line();
    // Says a line to it (what it waits for).
    void say(const QString& line = QStringLiteral("go on"));
    // Waits until it ends of its own; returns its exit code.
    int finish();
    // Kills it at once, as a power cut or kill -9 stops a program: it writes or removes nothing more.
    void kill();

private:
    std::unique_ptr<QProcess> process_;
};

// The locks this process holds on the database and on its log's index ("db READ 1073741826-
// 1073742335", "shm READ 128-128", ...), as another process (the tests' station program) reads the
// system's list of them.
QStringList locks_seen_from_another_process(const QString& database);

// Makes folder a folder of the group group, as a laboratory shares one: every user of the group
// may make files in it, every file made in it is the group's, and the files already in it may be
// read and written by the group.
void share_with_group(const QString& folder, gid_t group);

}  // namespace vellidor::test
