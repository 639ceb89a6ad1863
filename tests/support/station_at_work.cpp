/*
 * Works the windows as a person would and checks the outcome from outside, through the station
 * program or a connection opened afresh. The checks use QtTest's macros, which on a failure return
 * from the helper alone, so the calling test runs on unless it looks for the failure itself. The
 * sheet given to another_station_saves_and_leaves has to stay open throughout, since this station
 * saves in it after the other program has ended.
 */
#include "station_at_work.h"

#include "app/main_frm.h"
#include "common/session.h"
#include "platform/db/connection.h"
#include "platform/bar/bar.h"
#include "platform/windows/windows.h"
#include "station_program.h"
#include "ui_driver.h"

#include <QFileInfo>
#include <unistd.h>

#include <QLineEdit>
#include <QTest>
#include <QtTest>
#include <QToolBox>

namespace vellidor::test {

QWidget* open_from_side_bar(app::MainFrm& main, const QString& tool, const QString& window) {
    bar::Bar& b = main.bar();
    auto* box = qobject_cast<QToolBox*>(b.side_bar());
    // The button lies on a page of the tool box that is hidden until its section is the current
    // one.
    box->setCurrentWidget(b.section(b.band_of(tool)));
    QTest::mouseClick(b.widget(tool), Qt::LeftButton);
    QWidget* w = windows::instance(window);
    if (!w) qFatal("window %s did not open", qPrintable(window));
    return w;
}

QString save_new_sheet(QWidget* sheet, const QString& patient) {
    click(sheet, QStringLiteral("Cmdadd"));
    const QString number = find<QLineEdit>(sheet, QStringLiteral("Text1_0"))->text();
    type(find<QLineEdit>(sheet, QStringLiteral("Text1_1")), patient);
    click(sheet, QStringLiteral("CmdOK"));
    return number;
}

void every_lock_still_held(const QStringList& before, const QString& database) {
    const QStringList now = locks_seen_from_another_process(database);
    // Looks only for locks that have gone; locks added since do not fail it.
    for (const QString& lock : before)
        QVERIFY2(now.contains(lock), qPrintable(lock + QStringLiteral(" let go; before: ") + before.join(QStringLiteral("; ")) +
                                                QStringLiteral("; after: ") + now.join(QStringLiteral("; "))));
}

void another_station_saves_and_leaves(QWidget* sheet, const QString& database, const QStringList& saved_before) {
    StationProgram other({QStringLiteral("save-sheet"), database, QStringLiteral("李四")});
    const QString theirs = other.next_line();
    QVERIFY2(theirs.startsWith(QStringLiteral("saved ")), qPrintable(theirs));
    QCOMPARE(other.finish(), 0);
    QVERIFY(QFileInfo::exists(database + QStringLiteral("-wal")));
    const QString ours = save_new_sheet(sheet, QStringLiteral("张三"));
    // mid(6) drops the prefix "saved ", so "saved 12" is compared as "12".
    QVERIFY(ours != theirs.mid(6));
    // The inner SELECT puts the names in the order of jydh, so the comparison also demands that
    // the two new numbers sort after the earlier ones, 李四 before 张三.
    StationProgram third({QStringLiteral("read"), database,
                          QStringLiteral("SELECT group_concat(hzxm, '|') FROM (SELECT hzxm FROM sh_ggjy_h ORDER BY jydh)")});
    QCOMPARE(third.next_line(), QStringLiteral("value ") + (saved_before + QStringList{QStringLiteral("李四"), QStringLiteral("张三")}).join(QLatin1Char('|')));
    QCOMPARE(third.finish(), 0);
}

void station_closed_file_holds(std::unique_ptr<app::MainFrm>& main, const QString& database, int sheets) {
    // The windows close while the shared state still exists; only after both are gone is the file
    // read by a new connection.
    main.reset();
    windows::close_all_by_program();
    const QString path = database;  // the fixture's own name of it goes with the shared state
    session::reset_shared_state();
    db::Connection after(path);
    QCOMPARE(after.scalar(QStringLiteral("SELECT count(*) FROM sh_ggjy_h")).toInt(), sheets);
    QCOMPARE(after.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

}  // namespace vellidor::test
