// The restore and the backup beside other stations' programs, each in a process of its own, and
// beside other OS users of the laboratory's shared group: one restore at a time whoever made the
// lock file, a clean-up that takes only what the program made and no program uses any more, and
// nothing shown or left waiting while the restore holds a lock.

#include "common/session.h"
#include "failing_disk.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/windows.h"
#include "restore_test_util.h"
#include "session_fixture.h"
#include "station_program.h"
#include "ui_driver.h"
#include "upkeep/backup.h"
#include "upkeep/restore.h"
#include "upkeep/upkeep_windows.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QtTest>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace vellidor;
using namespace vellidor::restore_test;
using test::messages;
using test::StationProgram;

namespace {

// Whose the file at path is and its permission bits, as "<uid> <octal mode>".
QString owned(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return QStringLiteral("missing");
    return QStringLiteral("%1 %2").arg(st.st_uid).arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
}

void set_mode(const QString& path, mode_t mode) { QVERIFY(::chmod(QFile::encodeName(path).constData(), mode) == 0); }

}  // namespace

class TestRestoreStations : public QObject {
    Q_OBJECT

    test::SessionFixture session_;
    QTemporaryDir out_;

    QString database() const { return session_.database_path(); }
    QString folder() const { return QFileInfo(session_.database_path()).path(); }
    QString lock_file() const { return database() + ".restoring"; }

    // A backup of the session's database as it stands now, under name in the tests' folder.
    QString backup_now(const QString& name) {
        const QString backup = out_.filePath(name);
        QFile::remove(backup);
        upkeep::backup_database(session::conn(), backup);
        set_mode(backup, 0644);
        return backup;
    }

    // The copy of the chosen file a restore has checked, beside the database (its last one).
    QString restores_copy() const {
        QString copy;
        for (const QString& name : leftovers(folder()))
            if (name.contains(".restore-") && !name.endsWith("-wal") && !name.endsWith("-shm")) copy = QDir(folder()).filePath(name);
        return copy;
    }

private slots:
    void initTestCase() {
        // Only root may act as the other users of the group.
        if (::geteuid() != 0) QSKIP("the other stations' users need the tests to run as root");
        test::FailingDisk::instance();
        upkeep::register_upkeep_windows();
        windows::register_window("test_departments", [] { return new DepartmentWindow; });
        // The other stations' programs read the backups the tests choose.
        set_mode(out_.path(), 0777);
    }

    void init() {
        session_.start();
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0001', '内科', '无')");
        test::share_with_group(folder(), test::kNobody.gid);
    }

    void cleanup() {
        test::FailingDisk::instance().heal();
        upkeep::test_seam::set_unlocked({});
        upkeep::test_seam::set_working_file_making({});
        db::test_seam::set_busy_wait_turn({});
        session_.finish();
    }

    // The lock file was made by another member of the group while the database could be written
    // by its owner alone, so that it took that mode, and the others may only read it: two of them
    // restoring at once are never both let in, and each is told which file it may not write. Its
    // maker still takes the lock, and the file keeps the owner and mode its maker gave it.
    void the_restore_lock_holds_whoever_made_its_file() {
        set_mode(database(), 0640);
        {
            StationProgram maker({"guard", database()}, test::kNobody);
            QCOMPARE(maker.next_line(), QString("held"));
            QCOMPARE(maker.finish(), 0);
        }
        set_mode(database(), 0664);
        const QString as_made = owned(lock_file());
        QCOMPARE(as_made, QString("65534 0640"));

        StationProgram first({"guard", database(), "--hold", "--busy-ms", "200"}, test::kSecondMember);
        const QString first_said = first.next_line();
        StationProgram second({"guard", database(), "--busy-ms", "200"}, test::kThirdMember);
        const QString second_said = second.next_line();
        first.say();
        first.finish();
        second.finish();
        QVERIFY2(first_said != "held" || second_said != "held", "both restores went ahead");
        for (const QString& said : {first_said, second_said})
            QVERIFY2(said.startsWith("failed ") && said.contains(QDir::toNativeSeparators(lock_file()) + " 没有写入权限"),
                     qPrintable(said));

        StationProgram maker_again({"guard", database(), "--busy-ms", "200"}, test::kNobody);
        QCOMPARE(maker_again.next_line(), QString("held"));
        QCOMPARE(owned(lock_file()), as_made);
    }

    // The restoring user may only read the lock file: the restore is refused before anything
    // closes, naming the file and the right, and with what to do.
    void a_lock_file_this_user_may_only_read_is_named() {
        const QString backup = backup_now("lock-read-only.db");
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '外科', '无')");
        write_file(lock_file(), {});
        test::FailingDisk::instance().deny(lock_file(), test::FailingDisk::Right::MayOnlyRead);
        QPointer<QWidget> other = test::open("test_departments");
        QWidget* w = open_backup_window();
        restore_from(w, backup);

        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().icon, dialogs::Icon::Critical);
        QCOMPARE(messages().first().text,
                 "数据库恢复失败，数据库没有改变。\n文件 " + QDir::toNativeSeparators(QFileInfo(lock_file()).canonicalFilePath()) +
                     " 没有写入权限。\n请让系统管理员给本用户加上该文件的写入权限。");
        QVERIFY(other);
        QCOMPARE(departments(), (QStringList{"内科", "外科"}));
        QCOMPARE(kept_copies(database()), QStringList());
        QCOMPARE(leftovers(folder()), QStringList());
    }

    // The lock file is removed by hand while a restore holds it, and another station's restore
    // takes a new one: the first restore, which no longer holds the lock, does not replace the
    // database beside it, and says another station is restoring.
    void a_lock_file_removed_by_hand_lets_no_second_restore_in() {
        const QString backup = backup_now("lock-removed.db");
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '外科', '无')");
        const BusyTimeout short_wait(200);
        std::unique_ptr<StationProgram> second;
        upkeep::test_seam::set_unlocked([&](upkeep::test_seam::Unlocked at) {
            if (at != upkeep::test_seam::Unlocked::Kept || second) return;
            QVERIFY(QFile::remove(lock_file()));
            second = std::make_unique<StationProgram>(QStringList{"guard", database(), "--hold"}, test::kNobody);
            QCOMPARE(second->next_line(), QString("held"));
        });
        QWidget* w = open_backup_window();
        restore_from(w, backup);
        QVERIFY(second);
        second->say();
        QCOMPARE(second->finish(), 0);

        QCOMPARE(messages().last().text,
                 QString("另一个工作站正在恢复数据库，不能同时恢复，数据库没有改变。\n请等它恢复完毕后再试。"));
        QCOMPARE(departments(), (QStringList{"内科", "外科"}));
        QCOMPARE(kept_copies(database()), QStringList());
        QCOMPARE(leftovers(folder()), QStringList());
    }

    // Whatever message the restore shows (its question, a refusal, its outcome), another
    // station's restore may begin meanwhile: a person reading a message holds no lock.
    void no_message_holds_the_restore_lock_data() {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("shown");
        QTest::newRow("the question and the outcome") << false << 2;
        QTest::newRow("a refusal of the file chosen") << true << 1;
    }
    void no_message_holds_the_restore_lock() {
        QFETCH(bool, refused);
        QFETCH(int, shown);
        QString chosen = backup_now("while-shown.db");
        if (refused) {
            chosen = out_.filePath("not-a-database.db");
            write_file(chosen, "检验科的备忘录，不是数据库。\n");
        }
        QStringList others;
        const auto another_restore_begins = [&](const dialogs::seam::Shown& message) {
            StationProgram other({"guard", database(), "--busy-ms", "100"}, test::kNobody);
            others << other.next_line();
            other.finish();
            return message.icon == dialogs::Icon::Question ? dialogs::Answer::Yes : dialogs::Answer::Ok;
        };
        for (int i = 0; i < shown; ++i) dialogs::seam::answer_with(another_restore_begins);
        QWidget* w = open_backup_window();
        test::answer_file_dialog(chosen);
        test::click(w, "cmdrestore");

        QCOMPARE(messages().size(), shown);
        QCOMPARE(others, QStringList(shown, "held"));
        if (!refused) QCOMPARE(messages().last().text, restored_message(database()));
    }

    // Files of the user's beside the database that happen to be named as the program's working
    // files were (a backup written there through 数据库备份, another copied there) are no leftovers
    // of a restore: the next restore leaves them as they are.
    void a_users_files_named_like_working_files_are_kept() {
        const QString backup = backup_now("users-files.db");
        const QString written = database() + ".keep-1";
        const QString copied = database() + ".restore-2026";
        QWidget* w = open_backup_window();
        test::answer_file_dialog(written);
        test::click(w, "cmdback");
        QCOMPARE(messages().last().text, QString("数据库备份完毕！"));
        QVERIFY(QFile::copy(backup, copied));
        const QByteArray written_before = digest(written);
        const QByteArray copied_before = digest(copied);
        QVERIFY(!written_before.isEmpty() && !copied_before.isEmpty());

        restore_from(w, backup);
        QCOMPARE(messages().last().text, restored_message(database()));
        QCOMPARE(digest(written), written_before);
        QCOMPARE(digest(copied), copied_before);
    }

    // A station's program killed (kill -9, a power cut) in the middle of a restore or a backup
    // leaves its working files: the next restore, or the next backup to that file, clears them.
    void what_a_killed_station_left_is_cleared_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("moment");
        QTest::newRow("a restore killed at its question") << "restore" << "question";
        QTest::newRow("a restore killed while it keeps the contents") << "restore" << "kept";
        QTest::newRow("a restore killed holding the database's write lock") << "restore" << "locked";
        QTest::newRow("a backup killed before its copy is named") << "backup" << "copied";
    }
    void what_a_killed_station_left_is_cleared() {
        QFETCH(QString, command);
        QFETCH(QString, moment);
        const QString backup = backup_now("killed.db");
        const QString target = out_.filePath("killed-target.db");
        QFile::remove(target);
        const QString beside = command == "backup" ? out_.path() : folder();
        {
            StationProgram killed({command, database(), command == "backup" ? target : backup, "--pause-at", moment},
                                  test::kNobody);
            QCOMPARE(killed.next_line(), "paused " + moment);
            QVERIFY(!leftovers(beside).isEmpty());
            killed.kill();
        }
        QWidget* w = open_backup_window();
        if (command == "backup") {
            test::answer_file_dialog(target);
            test::click(w, "cmdback");
            QCOMPARE(messages().last().text, QString("数据库备份完毕！"));
            QCOMPARE(departments_in(target), QStringList{"内科"});
        } else {
            restore_from(w, backup);
            // A restore killed under the lock had named its kept copy already.
            QVERIFY2(messages().last().text.startsWith("数据库恢复完毕！"), qPrintable(messages().last().text));
            QCOMPARE(departments(), QStringList{"内科"});
        }
        QCOMPARE(leftovers(beside), QStringList());
    }

    // A restore killed while it kept the database's contents left its copy of them, which the
    // user then chooses to restore from: the clean-up spares the file chosen, and it is restored.
    void a_left_working_file_chosen_to_restore_from_is_spared() {
        const QString backup = backup_now("before-the-kill.db");
        {
            StationProgram killed({"restore", database(), backup, "--pause-at", "kept"}, test::kNobody);
            QCOMPARE(killed.next_line(), QString("paused kept"));
            killed.kill();
        }
        const QFileInfo db(database());
        const QStringList keeping = db.dir().entryList({db.fileName() + ".keep-*"}, QDir::Files);
        QCOMPARE(keeping.size(), 1);
        const QString chosen = db.dir().filePath(keeping.first());
        const QByteArray before = digest(chosen);
        session::conn().exec("DELETE FROM sys_bmsz");

        QWidget* w = open_backup_window();
        restore_from(w, chosen);
        QCOMPARE(messages().last().text, restored_message(database()));
        QCOMPARE(departments(), QStringList{"内科"});
        QCOMPARE(digest(chosen), before);
    }

    // A backup killed before its copy was named left the copy, which its owner's program made
    // readable by no one else: another member of the group backing up to the same file cannot
    // tell whether it is still being written, so it stays, and the window names it.
    void a_partial_copy_this_user_may_not_read_is_left_and_named() {
        const QString target = out_.filePath("probe.db");
        QFile::remove(target);
        QString part;
        {
            StationProgram killed({"backup", database(), target, "--pause-at", "copied"}, test::kNobody);
            QCOMPARE(killed.next_line(), QString("paused copied"));
            const QStringList parts = leftovers(out_.path());
            QCOMPARE(parts.size(), 1);
            part = out_.filePath(parts.first());
            killed.kill();
        }
        set_mode(part, 0600);
        StationProgram second({"window-backup", database(), target}, test::kSecondMember);
        const QString said = second.next_line();
        QCOMPARE(second.finish(), 0);
        QVERIFY2(said.startsWith("said 数据库备份完毕！\\n不能确定以下未完成的备份文件是否仍在写入，已将其保留：\\n检查未完成的备份文件 " +
                                 QDir::toNativeSeparators(part)),
                 qPrintable(said));
        QVERIFY(QFileInfo::exists(part));
        QCOMPARE(departments_in(target), QStringList{"内科"});
        QFile::remove(part);
    }

    // Another station's restore has checked its file and waits for its user's answer when this
    // station restores: its working files stay, and once answered it restores in its turn.
    void a_waiting_restores_working_files_are_left_to_it() {
        const QString theirs = backup_now("theirs.db");
        session::conn().exec("DELETE FROM sys_bmsz");
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '外科', '无')");
        const QString ours = backup_now("ours.db");
        StationProgram other({"restore", database(), theirs, "--pause-at", "question"}, test::kNobody);
        QCOMPARE(other.next_line(), QString("paused question"));
        const QStringList working = leftovers(folder());
        QVERIFY(!working.isEmpty());

        QWidget* w = open_backup_window();
        restore_from(w, ours);
        QCOMPARE(messages().last().text, restored_message(database()));
        QCOMPARE(departments(), QStringList{"外科"});
        for (const QString& name : working) QVERIFY2(QFileInfo::exists(QDir(folder()).filePath(name)), qPrintable(name));

        other.say();
        QVERIFY2(other.next_line().startsWith("restored "), "the other station's restore failed");
        QCOMPARE(other.finish(), 0);
        QCOMPARE(departments(), QStringList{"内科"});
    }

    // Two stations back up to one file at once: the one that copied first is renaming its copy
    // when the other begins. Both are told truly, and the file is one whole backup.
    void two_backups_to_one_file_end_whole() {
        const QString target = out_.filePath("shared-target.db");
        QFile::remove(target);
        StationProgram other({"backup", database(), target, "--pause-at", "copied"}, test::kNobody);
        QCOMPARE(other.next_line(), QString("paused copied"));
        QWidget* w = open_backup_window();
        test::answer_file_dialog(target);
        test::click(w, "cmdback");
        QCOMPARE(messages().last().text, QString("数据库备份完毕！"));
        other.say();
        QCOMPARE(other.next_line(), QString("done"));
        QCOMPARE(other.finish(), 0);
        QCOMPARE(departments_in(target), QStringList{"内科"});
        QCOMPARE(db::Connection(target).scalar("PRAGMA integrity_check").toString(), QString("ok"));
        QCOMPARE(leftovers(out_.path()), QStringList());
    }

    // Another station backs up to the same file at the very moment this station's backup makes its
    // copy's working file: that station's clean-up of copies left by stopped backups never takes
    // this one's, made and held in one step, and both backups are told done, the file whole.
    void a_working_file_is_held_from_its_making() {
        const QString target = out_.filePath("made-and-held.db");
        QFile::remove(target);
        bool other_done = false;
        upkeep::test_seam::set_working_file_making([&](const QString& path) {
            if (other_done || !path.contains(".part-")) return;
            other_done = true;
            StationProgram other({"backup", database(), target}, test::kNobody);
            QCOMPARE(other.next_line(), QString("done"));
            QCOMPARE(other.finish(), 0);
        });
        QWidget* w = open_backup_window();
        test::answer_file_dialog(target);
        test::click(w, "cmdback");
        QVERIFY(other_done);
        QCOMPARE(messages().last().text, QString("数据库备份完毕！"));
        QCOMPARE(departments_in(target), QStringList{"内科"});
        QCOMPARE(leftovers(out_.path()), QStringList());
    }

    // A backup typed onto the working file of another station's restore, which waits for its user's
    // answer (the dialog hides such files, but a name can be typed): refused, naming the file; that
    // restore then puts in place the file its user chose.
    void a_backup_onto_a_restores_working_file_is_refused() {
        const QString theirs = backup_now("theirs-checked.db");
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '外科', '无')");
        StationProgram other({"restore", database(), theirs, "--pause-at", "question"}, test::kNobody);
        QCOMPARE(other.next_line(), QString("paused question"));
        const QString checked = restores_copy();
        QVERIFY(!checked.isEmpty());
        const QByteArray before = digest(checked);

        QWidget* w = open_backup_window();
        test::answer_file_dialog(checked);
        test::click(w, "cmdback");
        const QString shown = QDir::toNativeSeparators(checked);
        QCOMPARE(messages().last().text, "数据库备份失败！文件 " + shown +
                                             " 是本程序备份或恢复数据库时使用的工作文件，没有写成备份文件，数据库没有改变。\n" + checked);
        QCOMPARE(digest(checked), before);

        other.say();
        QVERIFY2(other.next_line().startsWith("restored "), "the other station's restore failed");
        QCOMPARE(other.finish(), 0);
        QCOMPARE(departments(), QStringList{"内科"});
    }

    // A restore killed at its question left its checked copy, which its owner's program made
    // readable by no one else: another member of the group restoring cannot tell whether it is
    // still in use, so it stays, and the restore's last message names it, as a backup's does.
    void a_restores_leftover_this_user_may_not_read_is_left_and_named() {
        const QString chosen = backup_now("left-by-a-restore.db");
        QString left;
        {
            StationProgram killed({"restore", database(), chosen, "--pause-at", "question"}, test::kNobody);
            QCOMPARE(killed.next_line(), QString("paused question"));
            left = restores_copy();
            killed.kill();
        }
        QVERIFY(!left.isEmpty());
        set_mode(left, 0600);
        StationProgram second({"window-restore", database(), chosen}, test::kSecondMember);
        const QString said = second.next_line();
        QCOMPARE(second.finish(), 0);
        QVERIFY2(said.startsWith("said 数据库恢复完毕！") &&
                     said.contains("\\n不能确定以下恢复数据库时留下的文件是否仍在使用，已将其保留：\\n检查恢复数据库时留下的文件 " +
                                   QDir::toNativeSeparators(left)),
                 qPrintable(said));
        QVERIFY(QFileInfo::exists(left));
        QFile::remove(left);
    }

    // Another station holds the database's write lock for the whole restore (a long write): the
    // restore waits for it once, is refused as busy with the database unchanged, and leaves this
    // station working on its connection, told once.
    void a_restore_kept_out_by_a_long_write_leaves_the_station_working() {
        const QString backup = backup_now("kept-out.db");
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '外科', '无')");
        const BusyTimeout short_wait(300);
        int waits = 0;
        db::test_seam::set_busy_wait_turn([&waits](int turn) {
            if (turn == 0) ++waits;
        });
        StationProgram writer({"write-lock", database()});
        QCOMPARE(writer.next_line(), QString("held"));
        QWidget* w = open_backup_window();
        restore_from(w, backup);
        writer.say();
        QCOMPARE(writer.finish(), 0);

        QCOMPARE(messages().size(), 2);
        QCOMPARE(messages().last().text,
                 QString("数据库恢复失败，数据库没有改变。\n数据库正忙（其他工作站正在写入或恢复数据库），请稍后再试。"));
        QCOMPARE(waits, 1);
        QCOMPARE(departments(), (QStringList{"内科", "外科"}));
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0003', '儿科', '无')");
        QCOMPARE(departments_in(database()), (QStringList{"内科", "外科", "儿科"}));
        QCOMPARE(kept_copies(database()), QStringList());
        QCOMPARE(leftovers(folder()), QStringList());
    }
};

QTEST_MAIN(TestRestoreStations)
#include "tst_restore_stations.moc"
