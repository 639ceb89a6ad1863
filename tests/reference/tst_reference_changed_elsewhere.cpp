#include "editor_test_util.h"
#include "other_station.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "upkeep/backup.h"
#include "upkeep/restore.h"
#include "reference/reference_data_editor.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace vellidor;
using namespace vellidor::reference;
using namespace vellidor::test;

namespace {

const QString kChangedElsewhere = QStringLiteral("记录已被其他用户修改或删除，已重新读取。");

// A member of the reference editors with two stored rows; the window stands on the second (末端),
// which another station changes or deletes, perhaps storing a new row under its rowid.
struct Member {
    ReferenceEditor editor;
    QString table;
    QStringList seed;       // statements that store the two rows, the second last
    int typed_box = 0;      // the box 编辑 types into
    QString first_shown;    // what that box shows of the first row
    QString second_shown;   // and of the second
    QStringList replace;    // another station's new row under the second's rowid (and what it holds)
    QString new_node;       // the tree's node of the new row; empty without a tree
    QString change;         // another station changes a column of the second row the user leaves alone
    int changed_box = 0;    // the box showing that column
    QString changed_text;
    QString stored_sql;     // the second row, as 确认 stores it after the change
};

QMap<QString, Member> members() {
    QMap<QString, Member> all;
    all["staff"] = {ReferenceEditor::Staff, "sys_gzry",
                    {"INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0001', '内科', '无'), ('B0002', '检验科', '内科')",
                     "INSERT INTO sys_gzry (bmmc, name, zhwu, ZGBH, bmbh) VALUES "
                     "('内科', '王医', '主任', 'G0001', 'B0001'), ('检验科', '李检', '检验师', 'G0002', 'B0002')"},
                    1, "王医", "李检",
                    {"INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0003', '外科', '无')",
                     "INSERT INTO sys_gzry (bmmc, name, zhwu, ZGBH, bmbh) VALUES ('外科', '赵六', '医师', 'G0003', 'B0003')"},
                    "赵六|G0003",
                    "UPDATE sys_gzry SET zhwu = '主任' WHERE ZGBH = 'G0002'", 2, "主任",
                    "SELECT name || '|' || zhwu FROM sys_gzry WHERE ZGBH = 'G0002'"};
    all["departments"] = {ReferenceEditor::Department, "sys_bmsz",
                          {"INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0001', '内科', '无'), ('B0002', '检验科', '内科')"},
                          1, "内科", "检验科",
                          // The new department has staff: 删除 must not speak of them.
                          {"INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0003', '外科', '无')",
                           "INSERT INTO sys_gzry (bmmc, name, zhwu, ZGBH) VALUES ('外科', '赵六', '医师', 'G0003')"},
                          "外科|B0003",
                          "UPDATE sys_bmsz SET sjbm = '无' WHERE bmbh = 'B0002'", 2, "无",
                          "SELECT bmmc || '|' || sjbm FROM sys_bmsz WHERE bmbh = 'B0002'"};
    all["doctors"] = {ReferenceEditor::Doctor, "sys_sjys",
                      {"INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0001', '内科', '无')",
                       "INSERT INTO sys_sjys (bmmc, ysbh, ysmc) VALUES ('内科', 'D0001', '王医生'), ('内科', 'D0002', '李医生')"},
                      2, "王医生", "李医生",
                      {"INSERT INTO sys_sjys (bmmc, ysbh, ysmc) VALUES ('内科', 'D0003', '赵医生')"},
                      "",
                      "UPDATE sys_sjys SET bmmc = '外科' WHERE ysbh = 'D0002'", 0, "外科",
                      "SELECT ysmc || '|' || bmmc FROM sys_sjys WHERE ysbh = 'D0002'"};
    all["materials"] = {ReferenceEditor::Material, "SYS_CLSZ",
                        {"INSERT INTO SYS_CLSZ (clbh, clmc) VALUES ('CL0001', '血清'), ('CL0002', '尿液')"},
                        1, "血清", "尿液",
                        {"INSERT INTO SYS_CLSZ (clbh, clmc) VALUES ('CL0003', '胸水')"},
                        "",
                        "UPDATE SYS_CLSZ SET clbh = 'CL0009' WHERE clbh = 'CL0002'", 0, "CL0009",
                        "SELECT clmc || '|' || clbh FROM SYS_CLSZ WHERE clbh = 'CL0009'"};
    all["hospital header"] = {ReferenceEditor::Header, "sys_gsmc",
                              {"INSERT INTO sys_gsmc (yymc, jybm) VALUES ('一院', '检验科'), ('二院', '检验科')"},
                              0, "一院", "二院",
                              {"INSERT INTO sys_gsmc (yymc, jybm) VALUES ('三院', '化验室')"},
                              "",
                              "UPDATE sys_gsmc SET jybm = '化验室' WHERE yymc = '二院'", 1, "化验室",
                              "SELECT yymc || '|' || jybm FROM sys_gsmc WHERE jybm = '化验室'"};
    return all;
}

const QString kTyped = QStringLiteral("改过");


}  // namespace

// The reference editors when another station changed or deleted the row shown, perhaps storing a
// new row under its rowid: 确认 and 删除 say so and read the rows again; neither writes into nor
// deletes nor judges another row; a change elsewhere keeps what was typed into the other columns.
class TstReferenceChangedElsewhere : public EditorFixture<ReferenceDataEditor> {
    Q_OBJECT

    Member m_;

    // With a gap, the second row stands under a rowid above the first's next one, as after a
    // deletion between them.
    ReferenceDataEditor* open_on_second(const QString& name, bool gap = false) {
        m_ = members().value(name);
        for (const QString& sql : m_.seed) session_.exec(sql);
        if (gap) session_.exec(QString("UPDATE %1 SET rowid = rowid + 10 WHERE rowid = (SELECT max(rowid) FROM %1)").arg(m_.table));
        EditorFixture::open(reference_editor_config(m_.editor));
        click(w_, "cmdmd");
        if (box(w_, m_.typed_box)->text() != m_.second_shown) return nullptr;
        return w_;
    }
    // The second row deleted elsewhere; with replaced, a new row stored in its place takes its rowid.
    void delete_second(OtherStation& other, bool replaced) {
        const QString rowid = other.rows(QString("SELECT max(rowid) FROM %1").arg(m_.table)).value(0);
        other.exec(QString("DELETE FROM %1 WHERE rowid = ?").arg(m_.table), {rowid});
        if (!replaced) return;
        for (const QString& sql : m_.replace) other.exec(sql);
        QCOMPARE(other.rows(QString("SELECT max(rowid) FROM %1").arg(m_.table)), QStringList{rowid});
    }
    // 确认 of the row edited, which is gone: said once, edit mode ends and no row shows in its
    // place.
    void confirm_finds_the_row_gone() {
        const int said = messages().size();
        click(w_, "CmdOK");
        QCOMPARE(messages().size(), said + 1);
        QVERIFY2(last_message().contains(kChangedElsewhere), qPrintable(last_message()));
        QVERIFY(!editing());
        shows_no_row();
    }
    void shows_no_row() {
        QCOMPARE(box(w_, m_.typed_box)->text(), QString());
        QVERIFY(!w_->findChild<DataControl*>()->recordset().has_current());
    }
    // The window then shows the first row, and edits and saves it as usual, without a word.
    void edit_and_confirm_the_row_shown() {
        const int said = messages().size();
        click(w_, "cmdqd_0");
        QCOMPARE(box(w_, m_.typed_box)->text(), m_.first_shown);
        click(w_, "Cmdedit");
        click(w_, "CmdOK");
        QVERIFY2(!editing(), qPrintable(last_message()));
        QCOMPARE(messages().size(), said);
    }
    // For members with a tree: whether the new row's node shows, and the deleted row's does not.
    void tree_shows_what_is_stored(bool replaced) {
        auto* tree = w_->findChild<QTreeWidget*>("TreeView1");
        if (!tree || m_.new_node.isEmpty()) return;
        QCOMPARE(find_item(tree, m_.new_node) != nullptr, replaced);
        for (QTreeWidgetItem* item : tree->findItems(m_.second_shown, Qt::MatchStartsWith | Qt::MatchRecursive))
            QFAIL(qPrintable("still shown: " + item->text(0)));
    }

    // A backup of the file at another page size than the database's that holds the member's
    // rows as the database does, each under its rowid: the program's backup, its page size
    // changed by VACUUM (which renumbers the rows), the member's rows then written back under
    // the rowids they have in the database.
    QString backup_at_another_page_size() {
        const QString file = dir_.filePath(QString("page-size-%1.db").arg(++backups_));
        upkeep::backup_database(session_.conn(), file);
        db::Connection c(file);
        const int size = c.scalar("PRAGMA page_size").toInt() == 4096 ? 8192 : 4096;
        c.exec("PRAGMA journal_mode=DELETE");
        c.exec(QString("PRAGMA page_size=%1").arg(size));
        c.exec("VACUUM");
        QStringList columns;
        QSqlQuery q = c.query("SELECT name FROM pragma_table_info(?)", {m_.table});
        while (q.next()) columns << q.value(0).toString();
        const QString list = "rowid, " + columns.join(", ");
        c.exec("ATTACH ? AS live", {session_.database_path()});
        c.exec(QString("DELETE FROM main.%1").arg(m_.table));
        c.exec(QString("INSERT INTO main.%1 (%2) SELECT %2 FROM live.%1").arg(m_.table, list));
        c.exec("DETACH live");
        if (c.scalar("PRAGMA page_size").toInt() != size) return {};
        return file;
    }

    QTemporaryDir dir_;
    int backups_ = 0;

private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    void confirm_of_a_row_deleted_elsewhere_reads_again_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("replaced");
        for (const QString& name : members().keys()) {
            QTest::addRow("%s, deleted", qPrintable(name)) << name << false;
            QTest::addRow("%s, deleted, a new row under its rowid", qPrintable(name)) << name << true;
        }
    }
    // 确认 says so once, leaves edit mode and reads the rows as stored, showing none in place of
    // the row edited, which is gone; the file is as the other station left it. The window then
    // edits and saves the first row as usual.
    void confirm_of_a_row_deleted_elsewhere_reads_again() {
        QFETCH(QString, member);
        QFETCH(bool, replaced);
        QVERIFY(open_on_second(member));
        click(w_, "Cmdedit");
        QVERIFY(editing());
        type(box(w_, m_.typed_box), kTyped);
        OtherStation other(session_.database_path());
        delete_second(other, replaced);
        const QStringList file = other.whole_file();

        confirm_finds_the_row_gone();
        QCOMPARE(other.whole_file(), file);
        tree_shows_what_is_stored(replaced);
        edit_and_confirm_the_row_shown();
    }

    void with_no_row_shown_edit_and_delete_say_so_at_once_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("refused");
        for (const QString& name : members().keys())
            for (const char* refused : {"Cmddelete", "CmdOK"})
                QTest::addRow("%s, after a refused %s", qPrintable(name), refused) << name << QString(refused);
    }
    // The row shown deleted elsewhere and a 删除 or a 确认 of it refused: no row shows. 编辑 and 删除
    // then say so at once, and neither opens a box nor asks anything nor changes the file; 首端
    // brings the first row back, which 编辑 and 确认 then edit as usual.
    void with_no_row_shown_edit_and_delete_say_so_at_once() {
        QFETCH(QString, member);
        QFETCH(QString, refused);
        QVERIFY(open_on_second(member));
        OtherStation other(session_.database_path());
        if (refused == "CmdOK") {
            click(w_, "Cmdedit");
            type(box(w_, m_.typed_box), kTyped);
            delete_second(other, false);
            confirm_finds_the_row_gone();
        } else {
            delete_second(other, false);
            answer_next_message(dialogs::Answer::Yes);  // where the member asks first
            click(w_, "Cmddelete");
            QVERIFY2(last_message().contains(kChangedElsewhere), qPrintable(last_message()));
            shows_no_row();
        }
        const QStringList file = other.whole_file();
        edit_and_delete_say_there_is_no_row(box(w_, m_.typed_box));
        shows_no_row();
        QCOMPARE(other.whole_file(), file);
        edit_and_confirm_the_row_shown();
    }

    // 确认 of a row another station changed: said once, the row read again keeps what was typed,
    // with the other station's column as it left it; the next 确认 stores both.
    void confirm_of_a_row_changed_elsewhere_keeps_the_typing_data() {
        QTest::addColumn<QString>("member");
        for (const QString& name : members().keys()) QTest::newRow(qPrintable(name)) << name;
    }
    void confirm_of_a_row_changed_elsewhere_keeps_the_typing() {
        QFETCH(QString, member);
        QVERIFY(open_on_second(member));
        click(w_, "Cmdedit");
        type(box(w_, m_.typed_box), kTyped);
        OtherStation other(session_.database_path());
        other.exec(m_.change);
        const QStringList file = other.whole_file();
        const int said = messages().size();

        click(w_, "CmdOK");
        QCOMPARE(messages().size(), said + 1);
        QVERIFY2(last_message().contains(kChangedElsewhere), qPrintable(last_message()));
        QVERIFY(editing());
        QCOMPARE(box(w_, m_.typed_box)->text(), kTyped);
        QCOMPARE(box(w_, m_.changed_box)->text(), m_.changed_text);
        QCOMPARE(other.whole_file(), file);

        click(w_, "CmdOK");
        QVERIFY2(!editing(), qPrintable(last_message()));
        QCOMPARE(messages().size(), said + 1);
        QCOMPARE(other.rows(m_.stored_sql), QStringList{kTyped + "|" + m_.changed_text});
    }

    // This station's open could not make the file's log (another station held the write lock past
    // the wait) as it opened the editor on the second row; another station, running a program that
    // keeps no log, changes that row, or deletes it and stores a new row under its rowid. With no
    // log to tell, a row that differs from what was read is gone: 确认 says so once, leaves edit
    // mode and reads the rows as stored, showing none in its place; the other station's row stays
    // as it left it, also through the next 编辑 and 确认 of the first row.
    void without_the_log_a_row_that_differs_is_gone_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("replaced");
        for (const QString& name : members().keys()) {
            QTest::addRow("%s, changed", qPrintable(name)) << name << false;
            QTest::addRow("%s, a new row under its rowid", qPrintable(name)) << name << true;
        }
    }
    void without_the_log_a_row_that_differs_is_gone() {
        QFETCH(QString, member);
        QFETCH(bool, replaced);
        m_ = members().value(member);
        for (const QString& sql : m_.seed) session_.exec(sql);
        remove_deletion_log(session_.conn());
        test::StationWithoutTheLog other(session_.database_path());
        {
            const test::OpenedWithoutTheLog without([&] { QVERIFY(other.exec("BEGIN IMMEDIATE")); });
            EditorFixture::open(reference_editor_config(m_.editor));
        }
        QVERIFY(other.exec("ROLLBACK"));
        click(w_, "cmdmd");
        QCOMPARE(box(w_, m_.typed_box)->text(), m_.second_shown);
        click(w_, "Cmdedit");
        type(box(w_, m_.typed_box), kTyped);
        if (replaced) {
            const QString rowid = other.column(QString("SELECT max(rowid) FROM %1").arg(m_.table)).value(0);
            QVERIFY(other.exec(QString("DELETE FROM %1 WHERE rowid = %2").arg(m_.table, rowid)));
            for (const QString& sql : m_.replace) QVERIFY(other.exec(sql));
            QCOMPARE(other.column(QString("SELECT max(rowid) FROM %1").arg(m_.table)), QStringList{rowid});
        } else {
            QVERIFY(other.exec(m_.change));
        }
        const QStringList stored = other.rows(m_.table);

        confirm_finds_the_row_gone();
        QCOMPARE(other.rows(m_.table), stored);
        edit_and_confirm_the_row_shown();
        // The first row is the one the window shows and saved; the other station's stays.
        QCOMPARE(other.rows(m_.table).mid(1), stored.mid(1));
        QCOMPARE(other.column("SELECT count(*) FROM sqlite_master WHERE name = 'sys_row_deletions'"), QStringList{"0"});
    }

    // 删除 of a row changed or deleted elsewhere deletes nothing, judges nothing of a row that took
    // over its rowid (a new department's staff), says the row changed and reads the rows as stored:
    // the row changed shows as it now is, and none shows in place of a row deleted.
    void delete_of_a_row_changed_or_deleted_elsewhere_reads_again_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("elsewhere");
        for (const QString& name : members().keys())
            for (const char* elsewhere : {"deleted", "deleted, a new row under its rowid", "changed"})
                QTest::addRow("%s, %s", qPrintable(name), elsewhere) << name << QString(elsewhere);
    }
    void delete_of_a_row_changed_or_deleted_elsewhere_reads_again() {
        QFETCH(QString, member);
        QFETCH(QString, elsewhere);
        QVERIFY(open_on_second(member));
        OtherStation other(session_.database_path());
        const bool changed = elsewhere == "changed";
        if (changed) other.exec(m_.change);
        else delete_second(other, elsewhere != "deleted");
        const QStringList file = other.whole_file();
        const int said = messages().size();

        answer_next_message(dialogs::Answer::Yes);  // where the member asks first
        click(w_, "Cmddelete");
        QCOMPARE(messages().size(), said + 1);
        QVERIFY2(last_message().contains(kChangedElsewhere), qPrintable(last_message()));
        QVERIFY2(!last_message().contains("不能删除"), qPrintable(last_message()));
        QCOMPARE(other.whole_file(), file);
        QVERIFY(!editing());
        if (changed) {
            QCOMPARE(box(w_, m_.typed_box)->text(), m_.second_shown);
            QCOMPARE(box(w_, m_.changed_box)->text(), m_.changed_text);
        } else {
            shows_no_row();
            tree_shows_what_is_stored(elsewhere != "deleted");
        }
    }

    // A third station restores a backup at another page size that holds the row shown exactly as
    // it was read: the row read is still the row, and 确认 stores what was typed into it, 删除
    // deletes it, as with no restore.
    void a_row_put_back_as_read_at_another_page_size_is_corrected_and_deleted_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("confirm");
        for (const QString& name : members().keys()) {
            QTest::addRow("%s, 确认", qPrintable(name)) << name << true;
            QTest::addRow("%s, 删除", qPrintable(name)) << name << false;
        }
    }
    void a_row_put_back_as_read_at_another_page_size_is_corrected_and_deleted() {
        QFETCH(QString, member);
        QFETCH(bool, confirm);
        QVERIFY(open_on_second(member, true));
        const QString rowid = session_.scalar(QString("SELECT max(rowid) FROM %1").arg(m_.table));
        if (confirm) {
            click(w_, "Cmdedit");
            type(box(w_, m_.typed_box), kTyped);
        }
        const QString file = backup_at_another_page_size();
        QVERIFY(!file.isEmpty());
        upkeep::replace_database(session_.database_path(),
                                    upkeep::prepare_restore(session_.database_path(), file));
        OtherStation other(session_.database_path());
        const QString row = QString("SELECT * FROM %1 WHERE rowid = ?").arg(m_.table);
        const int said = messages().size();

        if (confirm) {
            click(w_, "CmdOK");
            QVERIFY2(!editing(), qPrintable(last_message()));
            QCOMPARE(messages().size(), said);
            QVERIFY2(other.rows(row, {rowid}).value(0).contains(kTyped), qPrintable(other.rows(row, {rowid}).value(0)));
            return;
        }
        answer_next_message(dialogs::Answer::Yes);  // where the member asks first
        click(w_, "Cmddelete");
        QVERIFY2(!last_message().contains(kChangedElsewhere), qPrintable(last_message()));
        QCOMPARE(other.rows(row, {rowid}), QStringList());
        QCOMPARE(box(w_, m_.typed_box)->text(), m_.first_shown);
    }
};

QTEST_MAIN(TstReferenceChangedElsewhere)
#include "tst_reference_changed_elsewhere.moc"
