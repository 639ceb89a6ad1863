// The tests' station program: another station's program, in a process of its own (see
// tests/support/station_program.h), working on the files the test names. It says what it does, a
// line at a time, on its standard output, and where told to pause it says "paused <moment>" and
// waits for a line on its standard input. Its exit code tells how the work ended: 0 done, 3
// refused, 4 failed.
//
//   guard <database> [--hold]              takes the restore's lock ("held"), holding it until told
//   restore <database> <file> [--pause-at question|kept|locked|replaced]
//                                          restores the database from file ("restored <kept>")
//   backup <database> <target> [--pause-at copied]
//                                          backs the database up to target ("done")
//   write-lock <database>                  holds the database's write lock ("held") until told
//   window-backup <database> <target>      backs up to target from the backup window, as its user
//                                          does ("said <the message shown>")
//   window-restore <database> <file>      restores the database from file from the backup window,
//                                          answering its question yes ("said <the last message>")
//   commit <database> <rows>               adds rows to the table t of the database, one commit
//                                          each, and closes it ("done")
//   exit-holding <database> session|own [in-transaction]
//                                          opens the database on a connection a static object
//                                          holds (the session's shared state, or one of its own,
//                                          made before Qt's SQL module makes its statics, as the
//                                          program's are), commits a row 1 into a table t (made
//                                          where missing), with in-transaction writes a row 2 in a
//                                          transaction left open, says "exiting" and calls exit(5)
//   make-empty <file>                      makes the file, empty, where nothing lies under its name
//                                          ("made", or "there" where something does)
//   read <database> <query>                says the first value the query gives ("value <it>")
//   short-of-descriptors <database> <free> [opening|statement]
//                                          opens the database (once opened and closed before, as a
//                                          station's first window does) with exactly free
//                                          descriptors left to the process, or with statement
//                                          opens a handle first and runs its first statement so;
//                                          then, its descriptors given back, reads in it ("reading
//                                          <its pid>", paused), opens and closes the database and
//                                          its index with QFile (paused "looked"), and ends its
//                                          read ("done")
//   locks <pid> <label>=<file>...          says each lock the process pid holds on the files, as
//                                          another process finds them ("lock <label> <type>
//                                          <first>-<last>" a line each, then "done")
//   save-sheet <database> <patient>        starts as the program does, opens the liver sheet
//                                          window, enters a sheet of the patient, confirms it and
//                                          ends ("saved <number>", or "said <the message shown>")
//   keep-saving <database>                 opens the liver sheet window ("ready") and works on in it,
//                                          a line of the test's at a time: "save <patient>" enters
//                                          and confirms a sheet ("saved <number>", or "said <the
//                                          message shown>" and "typed <the name still in the window>"
//                                          where refused, the window then given up with 取消);
//                                          "close" closes every window and the database as a person
//                                          quits ("said <the message shown>" for each message the
//                                          closing shows); "exit" calls exit(0) with the window open
//   enter-record <database> <window> <patient>
//                                          the same in any window of records listed by day, as its
//                                          user enters one (tests/support/new_records.h)
//   delete-record <database> <window> <number>
//                                          opens the window, finds the number with 查询 and deletes
//                                          it with 删除, answering its question yes ("deleted", or
//                                          "said <the last message shown>")
//   start <database> [--pause-at short-write]
//                                          opens the database as the program's start does
//                                          ("started"); paused between the first two short write
//                                          transactions that bring an older file forward; with
//                                          --tell-waits says "waiting" where its look at the name
//                                          first waits for another station's opening or closing of
//                                          the file
//   copy <database> [--pause-at run]       opens the database as the program does and brings both
//                                          consolidated tables up to date, as a window opening
//                                          does ("copied <rows>"); paused after the first run of
//                                          the sweep of sources set down to be compared whole
//
// --busy-ms <ms> sets how long it waits for another's lock; --clock <yyyy-MM-ddTHH:mm:ss> sets
// the program's clock to that moment. --pause-at index pauses any command just before its first
// opening of the database's log index (the last station may close then), and "--pause-at 'index
// rights'" there and again as the opening next asks whether it may write the database's folder;
// --pause-at log pauses any command just before its first opening of the database's log (the
// file read, and its shared lock taken);
// --pause-at begin pauses any command before it begins, once the program is loaded.
// --program-folder <folder> stands for the program's own folder where a copy of a database that
// has no name left goes when its own folder refuses it.

#include "analysis/consolidation.h"
#include "app/startup.h"
#include "failing_disk.h"
#include "common/session.h"
#include "file_locks.h"
#include "new_records.h"
#include "station_at_work.h"
#include "platform/db/connection.h"
#include "platform/db/raw_database.h"
#include "platform/db/saved_copy.h"
#include "platform/dbfiles/empty_file.h"
#include "platform/dbfiles/name_guard.h"
#include "platform/dbfiles/side_files.h"
#include "platform/dialogs/dialogs.h"
#include "platform/system/clock.h"
#include "platform/windows/windows.h"
#include "sheets/window_registration.h"
#include "ui_driver.h"
#include "upkeep/backup.h"
#include "upkeep/backup_restore_window.h"
#include "upkeep/restore.h"
#include "upkeep/restore_guard.h"
#include "upkeep/restore_seam.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace vellidor;

namespace {

void say(const QString& line) {
    std::printf("%s\n", QString(line).replace(QLatin1Char('\n'), QStringLiteral("\\n")).toUtf8().constData());
    std::fflush(stdout);
}

// Opens the database and the window named window as a user with every right to enter, correct
// and delete records, every dialog answered by the program's test seam.
QWidget* open_record_window(const QString& database, const QString& window) {
    session::open_database(database);
    session::shared().can_edit = true;
    session::shared().can_delete = true;
    dialogs::seam::activate();
    windows::set_modal_blocking(false);
    sheets::register_sheet_windows();
    return test::open(window);
}

// Leaves the process exactly free descriptors: its limit brought down to a few hundred above the
// highest in use, and all but free of the rest opened on /dev/null, which are returned.
std::vector<int> use_up_descriptors(int free) {
    int highest = 2;
    for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System))
        highest = std::max(highest, name.toInt());
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, rlim_t(highest) + 256);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    std::vector<int> taken;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
    for (; free > 0 && !taken.empty(); --free) {
        ::close(taken.back());
        taken.pop_back();
    }
    return taken;
}

// Says that it stands at moment, and waits until told to go on.
void pause(const QString& moment) {
    say(QStringLiteral("paused ") + moment);
    std::string line;
    std::getline(std::cin, line);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString pause_at;
    bool hold = false;
    for (int i = 0; i < args.size();) {
        if (args[i] == QLatin1String("--pause-at") && i + 1 < args.size()) {
            pause_at = args[i + 1];
            args.remove(i, 2);
        } else if (args[i] == QLatin1String("--busy-ms") && i + 1 < args.size()) {
            db::set_busy_timeout(args[i + 1].toInt());
            args.remove(i, 2);
        } else if (args[i] == QLatin1String("--clock") && i + 1 < args.size()) {
            const QDateTime at = QDateTime::fromString(args[i + 1], Qt::ISODate);
            system::seam::set_clock([at] { return at; });
            args.remove(i, 2);
        } else if (args[i] == QLatin1String("--program-folder") && i + 1 < args.size()) {
            db::test_seam::set_program_folder(args[i + 1]);
            args.remove(i, 2);
        } else if (args[i] == QLatin1String("--tell-waits")) {
            db::test_seam::set_mark_waited([] { say(QStringLiteral("waiting")); });
            args.remove(i);
        } else if (args[i] == QLatin1String("--hold")) {
            hold = true;
            args.remove(i);
        } else {
            ++i;
        }
    }
    const QString command = args.value(0);
    const QString database = args.value(1);
    if (pause_at == QLatin1String("index") || pause_at == QLatin1String("index rights"))
        test::FailingDisk::instance().when_opening_index(database, [&pause_at, &database] {
            pause(QStringLiteral("index"));
            if (pause_at == QLatin1String("index rights"))
                test::FailingDisk::instance().when_asked(QFileInfo(database).absolutePath(),
                                                         [] { pause(QStringLiteral("rights")); });
        });
    if (pause_at == QLatin1String("log"))
        test::FailingDisk::instance().when_opening(db::log_of(database), [] { pause(QStringLiteral("log")); });
    // Started and ready: several stations told to go on at once begin within a moment.
    if (pause_at == QLatin1String("begin")) pause(pause_at);
    try {
        if (command == QLatin1String("guard")) {
            const upkeep::RestoreGuard guard(database);
            say(QStringLiteral("held"));
            if (hold) pause(QStringLiteral("holding"));
            return 0;
        }
        if (command == QLatin1String("restore")) {
            upkeep::test_seam::set_unlocked([&pause_at](upkeep::test_seam::Unlocked at) {
                if (at == upkeep::test_seam::Unlocked::Kept && pause_at == QLatin1String("kept")) pause(pause_at);
                if (at == upkeep::test_seam::Unlocked::Replaced && pause_at == QLatin1String("replaced")) pause(pause_at);
            });
            upkeep::test_seam::set_between_copies([&pause_at](const QString&) {
                if (pause_at == QLatin1String("locked")) pause(pause_at);
            });
            upkeep::WorkingFile checked = upkeep::prepare_restore(database, args.value(2));
            if (pause_at == QLatin1String("question")) pause(pause_at);
            say(QStringLiteral("restored ") + upkeep::replace_database(database, std::move(checked)));
            return 0;
        }
        if (command == QLatin1String("write-lock")) {
            db::Connection conn(database);
            conn.exec(QStringLiteral("BEGIN IMMEDIATE"));
            say(QStringLiteral("held"));
            pause(QStringLiteral("holding"));
            conn.exec(QStringLiteral("ROLLBACK"));
            return 0;
        }
        if (command == QLatin1String("window-backup")) {
            session::open_database(database);
            dialogs::seam::activate();
            dialogs::seam::answer_file(args.value(2));
            upkeep::BackupRestoreWindow window;
            window.findChild<QPushButton*>(QStringLiteral("cmdback"))->click();
            say(QStringLiteral("said ") + dialogs::seam::last_text());
            // The shared connection goes before the application does.
            session::reset_shared_state();
            return 0;
        }
        if (command == QLatin1String("commit")) {
            db::Connection conn(database);
            for (int row = 0; row < args.value(2).toInt(); ++row)
                conn.exec(QStringLiteral("INSERT INTO t (x) VALUES (?)"), {row});
            say(QStringLiteral("done"));
            return 0;
        }
        if (command == QLatin1String("short-of-descriptors")) {
            { const db::Connection first(database); }
            const QString read = QStringLiteral("SELECT x FROM t UNION ALL SELECT 0");
            // A handle of SQLite's own opens the file without reading it: its first statement
            // takes the first lock.
            std::optional<db::RawDatabase> handle;
            if (args.value(3) == QLatin1String("statement")) handle.emplace(database, SQLITE_OPEN_READWRITE, QStringLiteral("读取"));
            // The sanitizers' check of an error's type reads its memory through a pipe of their
            // own, which a process with no descriptor left cannot make: an error met before leaves
            // the answer in their cache.
            try {
                throw db::DbError(QString(), QString(), QString());
            } catch (const db::DbError& e) {
                (void)e.description();
            }
            std::vector<int> taken = use_up_descriptors(args.value(2).toInt());
            const auto give_back = [&taken] {
                for (const int fd : std::exchange(taken, {})) ::close(fd);
            };
            const auto while_reading = [&] {
                give_back();
                say(QStringLiteral("reading %1").arg(::getpid()));
                pause(QStringLiteral("reading"));
                for (const QString& file : {database, database + QStringLiteral("-shm")}) {
                    QFile looked(file);
                    if (looked.open(QIODevice::ReadOnly)) looked.read(16);
                }
                pause(QStringLiteral("looked"));
            };
            try {
                if (handle) {
                    bool first_row = true;
                    handle->each_row(read, {}, [&](sqlite3_stmt*) {
                        if (std::exchange(first_row, false)) while_reading();
                    });
                } else {
                    db::Connection conn(database);
                    QSqlQuery reading = conn.query(read);
                    reading.next();
                    while_reading();
                }
            } catch (const db::DbError&) {
                give_back();
                throw;
            }
            say(QStringLiteral("done"));
            return 0;
        }
        if (command == QLatin1String("exit-holding")) {
            static db::Connection own;
            db::Connection* held = &own;
            if (args.value(2) == QLatin1String("session")) {
                session::shared();
                session::open_database(database);
                held = &session::conn();
            } else {
                own.open(database);
            }
            held->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS t (x INTEGER)"));
            held->exec(QStringLiteral("INSERT INTO t (x) VALUES (?)"), {1});
            std::optional<db::Transaction> open;
            if (args.value(3) == QLatin1String("in-transaction")) {
                open.emplace(*held);
                held->exec(QStringLiteral("INSERT INTO t (x) VALUES (?)"), {2});
            }
            say(QStringLiteral("exiting"));
            std::exit(5);
        }
        if (command == QLatin1String("make-empty")) {
            const bool made = db::make_empty_file(database, QFileDevice::ReadOwner | QFileDevice::WriteOwner, QStringLiteral("test"))
                                  .has_value();
            say(made ? QStringLiteral("made") : QStringLiteral("there"));
            return 0;
        }
        if (command == QLatin1String("read")) {
            db::Connection conn(database);
            say(QStringLiteral("value ") + conn.scalar(args.value(2)).toString());
            return 0;
        }
        if (command == QLatin1String("locks")) {
            QList<std::pair<QString, QString>> files;
            for (const QString& named : args.mid(2)) files.append({named.section(QLatin1Char('='), 0, 0), named.section(QLatin1Char('='), 1)});
            for (const QString& lock : test::locks_held(pid_t(args.value(1).toLongLong()), files)) say(QStringLiteral("lock ") + lock);
            say(QStringLiteral("done"));
            return 0;
        }
        if (command == QLatin1String("save-sheet")) {
            QWidget* sheet = open_record_window(database, QStringLiteral("SH_GGJY_DJb"));
            const QString number = test::save_new_sheet(sheet, args.value(2));
            const QString said = test::last_message();
            say(said.isEmpty() ? QStringLiteral("saved ") + number : QStringLiteral("said ") + said);
            windows::close_all_by_program();
            session::reset_shared_state();
            return 0;
        }
        if (command == QLatin1String("keep-saving")) {
            QWidget* sheet = open_record_window(database, QStringLiteral("SH_GGJY_DJb"));
            say(QStringLiteral("ready"));
            for (std::string line; std::getline(std::cin, line);) {
                const QString asked = QString::fromStdString(line);
                if (asked.startsWith(QLatin1String("save "))) {
                    const qsizetype said = dialogs::seam::shown().size();
                    const QString number = test::save_new_sheet(sheet, asked.mid(5));
                    if (dialogs::seam::shown().size() == said) {
                        say(QStringLiteral("saved ") + number);
                        continue;
                    }
                    say(QStringLiteral("said ") + test::last_message());
                    say(QStringLiteral("typed ") + test::find<QLineEdit>(sheet, QStringLiteral("Text1_1"))->text());
                    test::click(sheet, QStringLiteral("Cmdcancel"));
                } else if (asked == QLatin1String("close")) {
                    // As the program's quit ends: what the closing learned is told.
                    const qsizetype said = dialogs::seam::shown().size();
                    app::close_and_tell();
                    for (qsizetype i = said; i < dialogs::seam::shown().size(); ++i)
                        say(QStringLiteral("said ") + dialogs::seam::shown().at(i).text);
                    return 0;
                } else if (asked == QLatin1String("exit")) {
                    std::exit(0);
                }
            }
            return 0;
        }
        if (command == QLatin1String("enter-record")) {
            QWidget* window = open_record_window(database, args.value(2));
            test::begin_new_record(window, args.value(2), args.value(3));
            const QString number = test::find<QLineEdit>(window, QStringLiteral("Text1_0"))->text();
            const qsizetype said = dialogs::seam::shown().size();
            test::click(window, QStringLiteral("CmdOK"));
            say(dialogs::seam::shown().size() == said ? QStringLiteral("saved ") + number
                                                      : QStringLiteral("said ") + test::last_message());
            windows::close_all_by_program();
            session::reset_shared_state();
            return 0;
        }
        if (command == QLatin1String("delete-record")) {
            QWidget* window = open_record_window(database, args.value(2));
            test::answer_next_input(args.value(3));
            test::click(window, QStringLiteral("CmdFind"));
            const qsizetype said = dialogs::seam::shown().size();
            test::answer_next_message(dialogs::Answer::Yes);
            test::click(window, QStringLiteral("Cmddelete"));
            // The question alone, and the number gone from the window.
            const bool deleted = dialogs::seam::shown().size() == said + 1 &&
                                 test::find<QLineEdit>(window, QStringLiteral("Text1_0"))->text() != args.value(3);
            say(deleted ? QStringLiteral("deleted") : QStringLiteral("said ") + test::last_message());
            windows::close_all_by_program();
            session::reset_shared_state();
            return 0;
        }
        if (command == QLatin1String("start")) {
            bool paused = false;
            db::test_seam::set_between_short_writes([&pause_at, &paused] {
                if (pause_at == QLatin1String("short-write") && !std::exchange(paused, true)) pause(pause_at);
            });
            session::open_database(database);
            session::read_hospital_header();
            say(QStringLiteral("started"));
            session::reset_shared_state();
            return 0;
        }
        if (command == QLatin1String("copy")) {
            session::open_database(database);
            bool paused = false;
            analysis::test_seam::set_after_sweep_run([&pause_at, &paused] {
                if (pause_at == QLatin1String("run") && !std::exchange(paused, true)) pause(pause_at);
            });
            int copied = 0;
            for (const Consolidated which : {Consolidated::General, Consolidated::Microbiology})
                copied += analysis::refresh_consolidated_records(session::conn(), which);
            say(QStringLiteral("copied %1").arg(copied));
            session::reset_shared_state();
            return 0;
        }
        if (command == QLatin1String("window-restore")) {
            session::open_database(database);
            dialogs::seam::activate();
            dialogs::seam::answer_file(args.value(2));
            dialogs::seam::answer(dialogs::Answer::Yes);
            upkeep::BackupRestoreWindow window;
            window.findChild<QPushButton*>(QStringLiteral("cmdrestore"))->click();
            say(QStringLiteral("said ") + dialogs::seam::last_text());
            session::reset_shared_state();
            return 0;
        }
        if (command == QLatin1String("backup")) {
            db::Connection conn(database);
            upkeep::test_seam::set_backup_at([&pause_at](upkeep::test_seam::Backup at, const QString&) {
                if (at == upkeep::test_seam::Backup::Copied && pause_at == QLatin1String("copied")) pause(pause_at);
            });
            upkeep::backup_database(conn, args.value(2));
            say(QStringLiteral("done"));
            return 0;
        }
    } catch (const upkeep::RestoreRefused& e) {
        say(QStringLiteral("refused %1 %2").arg(int(e.why())).arg(e.reason()));
        return 3;
    } catch (const db::DbError& e) {
        say(QStringLiteral("failed ") + e.description());
        return 4;
    }
    say(QStringLiteral("unknown command ") + command);
    return 2;
}
