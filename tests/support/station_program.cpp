/*
 * Runs the station program as a child process and talks with it in lines over its standard input
 * and output, while its error output goes straight to the test's own. The constructor returns once
 * the program has started; next_line and say then follow one another as the program's command
 * needs, and finish or kill ends it. A program that does not start, or does not end when finish
 * waits for it, aborts the test run through qFatal.
 */
#include "station_program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellidor::test {

namespace {

// Long enough for a slow machine under the sanitizers: only a program that hangs comes near it.
constexpr int kLineWaitMs = 120000;

}  // namespace

StationProgram::StationProgram(const QStringList& arguments, std::optional<OsUser> user)
    : process_(std::make_unique<QProcess>()) {
    process_->setProgram(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vellidor-test-station")));
    process_->setArguments(arguments);
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Its leaks are not what a test of it looks for, and the leak check cannot look into a
    // process that has taken on another user's ids.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Options already set are kept and the new one goes behind them: "a=1" becomes
    // "a=1:detect_leaks=0".
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       sanitizer.isEmpty() ? QStringLiteral("detect_leaks=0") : sanitizer + QStringLiteral(":detect_leaks=0"));
    process_->setProcessEnvironment(environment);
    if (user) {
        const OsUser as = *user;
        process_->setChildProcessModifier([as] {
            ::umask(as.umask);
            // Groups and gid come before setuid, because a process that has given up root may no
            // longer change them. A refusal ends the child with 126 before the program runs.
            if (::setgroups(0, nullptr) != 0 || ::setgid(as.gid) != 0 || ::setuid(as.uid) != 0) ::_exit(126);
        });
    }
    process_->start();
    if (!process_->waitForStarted(kLineWaitMs)) qFatal("the station program did not start: %s", qPrintable(process_->errorString()));
}

StationProgram::~StationProgram() {
    if (process_->state() != QProcess::NotRunning) kill();
}

QString StationProgram::next_line() {
    // Waiting for more ends once the program has ended (or after a bound, should it hang).
    while (!process_->canReadLine() && process_->waitForReadyRead(kLineWaitMs)) {
    }
    // A whole line loses its newline here; last words without one are picked up below, and nothing
    // at all gives an empty string.
    if (process_->canReadLine()) return QString::fromUtf8(process_->readLine()).chopped(1);
    return QString::fromUtf8(process_->readAll()).trimmed();
}

void StationProgram::say(const QString& line) {
    process_->write((line + QLatin1Char('\n')).toUtf8());
    process_->waitForBytesWritten(kLineWaitMs);
}

int StationProgram::finish() {
    // End of input releases a program that still waits for a line, which would otherwise keep the
    // wait below going to its bound.
    process_->closeWriteChannel();
    if (!process_->waitForFinished(kLineWaitMs)) qFatal("the station program did not end");
    // A crash or a kill has no exit code of its own and comes back as -1.
    return process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
}

void StationProgram::kill() {
    process_->kill();
    process_->waitForFinished(kLineWaitMs);
}

void share_with_group(const QString& folder, gid_t group) {
    const auto share = [group](const QString& path, mode_t mode) {
        const QByteArray name = QFile::encodeName(path);
        // uid_t(-1) leaves the owner as it is; only the group changes.
        if (::chown(name.constData(), uid_t(-1), group) != 0 || ::chmod(name.constData(), mode) != 0)
            qFatal("cannot share %s", name.constData());
    };
    share(folder, 02775);
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        share(QDir(folder).filePath(name), 0664);
}

QStringList locks_seen_from_another_process(const QString& database) {
    StationProgram reader({QStringLiteral("locks"), QString::number(::getpid()), QStringLiteral("db=") + database,
                           QStringLiteral("shm=") + database + QStringLiteral("-shm")});
    QStringList locks;
    // The first line without the prefix "lock ", an empty one included, ends the list.
    for (QString line = reader.next_line(); line.startsWith(QStringLiteral("lock ")); line = reader.next_line())
        locks << line.mid(5);
    reader.finish();
    return locks;
}

}  // namespace vellidor::test
