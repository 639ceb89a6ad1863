#pragma once

// What the tests of the backup and the restore share: the departments a file holds (a row the
// tests change and read back), a window holding rows of the database, the restore done as a user
// does it, and what it leaves beside the database.

#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/windows.h"
#include "ui_driver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSqlQuery>
#include <QtTest>

namespace vellidor::restore_test {

// While it lives, a station waits this long for another's lock, as a test shortens the wait.
class BusyTimeout {
public:
    explicit BusyTimeout(int ms) : before_(db::busy_timeout()) { db::set_busy_timeout(ms); }
    ~BusyTimeout() { db::set_busy_timeout(before_); }
    BusyTimeout(const BusyTimeout&) = delete;
    BusyTimeout& operator=(const BusyTimeout&) = delete;

private:
    int before_;
};

// A work window holding rows of the database through its own data control, as every work
// window does.
class DepartmentWindow : public windows::WorkWindow {
public:
    DepartmentWindow() {
        box = new QLineEdit(this);
        data.setParent(this);
        data.set_connection_string(session::shared().conn_str);
        data.set_record_source({"SELECT * FROM sys_bmsz ORDER BY rowid", {}, "sys_bmsz"});
        data.bind(box, "bmmc");
        data.refresh();
    }
    QLineEdit* box = nullptr;
    DataControl data;
};

// The departments of the shared connection, and of the file at path on a connection of its own.
inline QStringList departments() {
    QStringList names;
    QSqlQuery q = session::conn().query("SELECT bmmc FROM sys_bmsz ORDER BY rowid");
    while (q.next()) names << q.value(0).toString();
    return names;
}

inline QStringList departments_in(const QString& path) {
    db::Connection c(path);
    QStringList names;
    QSqlQuery q = c.query("SELECT bmmc FROM sys_bmsz ORDER BY rowid");
    while (q.next()) names << q.value(0).toString();
    return names;
}

inline QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

inline QWidget* open_backup_window() { return test::open("sYS_ReS_BaK"); }

inline QStringList leftovers(const QString& dir) {
    return QDir(dir).entryList({"*.part-*", "*.restore-*", "*.keep-*"}, QDir::Files);
}

inline QStringList kept_copies(const QString& database) {
    const QFileInfo db(database);
    return QDir(db.path()).entryList({db.fileName() + ".bak-*"}, QDir::Files);
}

inline void write_file(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Restores from file as a user does: chooses it, and answers the question before the database is
// replaced.
inline void restore_from(QWidget* w, const QString& file, dialogs::Answer answer = dialogs::Answer::Yes) {
    test::answer_file_dialog(file);
    test::answer_next_message(answer);
    test::click(w, "cmdrestore");
}

inline const char* const kRestoreQuestion = "恢复数据库将用所选文件替换当前数据库，并关闭所有打开的窗口。\n是否真的恢复数据库？";

// The message of a restore that went through: it names the file the replaced contents were kept in.
inline QString restored_message(const QString& database) {
    const QStringList kept = kept_copies(database);
    return kept.size() == 1 ? "数据库恢复完毕！\n恢复前的数据库保存在：" +
                                  QDir::toNativeSeparators(QFileInfo(database).dir().filePath(kept.first()))
                            : QString("(%1 kept copies)").arg(kept.size());
}

}  // namespace vellidor::restore_test
