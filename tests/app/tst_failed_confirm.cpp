/*
 * Types a record into a window, makes 确认 fail in one chosen way, and compares the message, the
 * edit state, the values shown and the file before trying 确认 again. cases() describes each
 * window's work as a set of functions with the expected values beside them, and refusals() builds
 * on some of those entries. The test slots look a case up by name and run its seed, opening,
 * prepare and type steps in that order. OtherStation opens the same database file beside the
 * program: it holds the write lock, changes rows and reads back what was stored.
 */
#include "analysis/consolidation.h"
#include "app/main_frm.h"
#include "app/tool_dispatch.h"
#include "app/window_catalogue.h"
#include "common/date_text.h"
#include "common/password.h"
#include "common/session.h"
#include "common/examination_types.h"
#include "failing_disk.h"
#include "other_station.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "platform/windows/windows.h"
#include "reports/register_reports.h"
#include "session_fixture.h"
#include "sheets/sheet_catalogue.h"
#include "ui_driver.h"
#include "waits.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>
#include <functional>
#include <memory>
#include <sqlite3.h>

using namespace vellidor;
using test::click;

namespace {

// The sentences a refusal is to show. kBusy and kChangedElsewhere are looked for inside the
// message, while kWriteFailed and kNotPermitted are compared with the whole of it, so a word added
// round those two fails the test.
const QString kBusy = QStringLiteral("数据库正忙（其他工作站正在写入或恢复数据库），请稍后再试。");
const QString kWriteFailed = QStringLiteral("数据写入失败（磁盘已满或读写错误），本次没有保存，输入的内容仍在。");
const QString kNotPermitted = QStringLiteral("数据写入失败（没有写入数据库的权限），本次没有保存，输入的内容仍在。");
const QString kChangedElsewhere = QStringLiteral("记录已被其他用户修改或删除，已重新读取。");

QString today_at(int hour) { return stored_date_time_text(QDateTime(QDate::currentDate(), QTime(hour, 0))); }

QLineEdit* line(QWidget* w, const QString& name) { return test::find<QLineEdit>(w, name); }
QComboBox* combo(QWidget* w, const QString& name) { return test::find<QComboBox>(w, name); }
grid::Grid* grid_of(QWidget* w, const QString& name = QStringLiteral("TDBGrid1")) {
    return test::find<grid::Grid>(w, name);
}
// A missing column ends the run with qFatal: QVERIFY leaves a function by a plain return and so
// cannot be used in one that returns a value, and -1 passed on as a column would fail later and
// less plainly.
int column(QWidget* w, const QString& field, const QString& grid = QStringLiteral("TDBGrid1")) {
    const int c = grid_of(w, grid)->column_of_field(field);
    if (c < 0) qFatal("%s has no column %s", qPrintable(grid), qPrintable(field));
    return c;
}
QString cell(QWidget* w, int row, const QString& field, const QString& grid = QStringLiteral("TDBGrid1")) {
    return test::cell_text(grid_of(w, grid), row, column(w, field, grid));
}
// The column's texts on every line of the grid, the new-row line among them.
QStringList texts(QWidget* w, const QString& field, const QString& grid = QStringLiteral("TDBGrid1")) {
    QStringList out;
    // The length of the result is part of what is compared, so a row too many or too few in the
    // grid fails a case even where its text is empty.
    for (int r = 0; r < test::row_count(grid_of(w, grid)); ++r) out << cell(w, r, field, grid);
    return out;
}
// Takes the row out as a user does: its record selector clicked, then the Delete key.
void delete_row(QWidget* w, int row) {
    test::select_row(grid_of(w), row);
    test::press(grid_of(w)->view(), Qt::Key_Delete);
}
void type_cell(QWidget* w, int row, const QString& field, const QString& text) {
    test::type_cell(grid_of(w), row, column(w, field), text);
}
// Types into the cell the cursor is in, as a user goes on typing after 新增 put it there.
void type_here(QWidget* w, const QString& text) { test::type_in_cell(grid_of(w), text); }
// The last line of the grid, which is the new-row line only while the grid offers one. With three
// stored rows the lines are 0 to 3 and this gives 3; after one of them is deleted it gives 2, so
// it must be asked again after each change.
int new_row(QWidget* w) { return test::row_count(grid_of(w)) - 1; }

// A query over a sheet member's header (%1, as h) and result rows (%2, as b).
QString over_sheet(const QString& window, const QString& sql) {
    // Takes the table names from the sheet catalogue, so a case names only its window. Both names
    // go in through one arg call, which does not search the first name for a %2.
    const sheets::SheetSpec* s = sheets::find_sheet(window);
    if (!s) qFatal("no sheet %s", qPrintable(window));
    return sql.arg(s->header_table.text(), s->result_table.text());
}
// The join has no condition on one sheet, so the rows of any further sheet in the file would
// appear too: a sheet stored twice fails the comparison. Ordering by xc makes the rows come in
// item order. It ends the statement, so a LIMIT can be added after it.
const QString kSheetRows = QStringLiteral("FROM %1 h JOIN %2 b ON b.jydh = h.jydh ORDER BY b.xc");

// Types the item number into the grid's line for a new row and picks that item from the list.
void pick_item(QWidget* w, const QString& xc) {
    // Typed with Commit::None, so the entry is still open when the item is clicked in the list,
    // and the click is what settles the row.
    test::type_cell(grid_of(w), new_row(w), column(w, "xc"), xc, test::Commit::None);
    grid::Grid* picker = grid_of(w, "TDBGrid2");
    // The item is found by its number in the list's first column, not by its position, and the
    // first match ends the search.
    for (int r = 0; r < test::row_count(picker); ++r)
        if (test::cell_text(picker, r, 0) == xc) return test::click_cell(picker, r, 1);
    // QFAIL records the failure and leaves this helper alone; the case's remaining steps still
    // run, so failures reported after this one may only follow from it.
    QFAIL(qPrintable("item " + xc + " is not listed"));
}

// The program shows that it waits: the busy cursor over every window.
bool wait_cursor_shown() {
    // overrideCursor() is null while no override cursor is set, so the shape may be read only
    // after that check.
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}

// A window being edited takes 确认; one browsing does not.
bool editing(QWidget* w) { return test::find<QAbstractButton>(w, "CmdOK")->isEnabled(); }

// One window that saves through 确认, and what a user does in it.
struct Case {
    // The name under which the window is looked up both in the tool dispatch and among the open
    // windows.
    QString window;
    // What the file holds before the window opens (on the shared connection).
    std::function<void(test::SessionFixture&)> seed = [](test::SessionFixture&) {};
    // After the window opened: what a user does before typing (a search, a pick).
    std::function<void(QWidget*)> prepare = [](QWidget*) {};
    // 新增 or 修改, and the values typed.
    std::function<void(QWidget*)> type;
    // What the window shows of the values typed, and what it is to show.
    std::function<QStringList(QWidget*)> shown;
    // Must match what shown returns entry by entry, in the same order. It is compared before 确认
    // and, where the refusal changes no row, again after it.
    QStringList typed;
    // Reads what the window writes; what it is to read once 确认 wrote it.
    QString stored_sql;
    // One entry for each row, its columns joined by |, with ~ where nothing was entered, as in
    // 李四|2|白蛋白|~. The order is the one stored_sql asks for.
    QStringList stored;
    // Where a password is typed: the password the stored row is to open with (by its hash).
    QString password;

    // Where the window edits stored rows: another station changes one of the rows typed into
    // first; what the window then shows (that row as the other station left it, the rest as
    // typed) and what the next 确认 stores.
    std::function<void(test::OtherStation&)> change_elsewhere;
    // Used only where change_elsewhere is set. A case that sets the function must fill this list
    // and the next, or the conflict test compares with empty lists.
    QStringList shown_after_change;
    QStringList stored_after_change;
};

// ---- Seeds

void liver_items(test::SessionFixture& f) {
    // Three items give a new panel sheet three rows. The case types a result into the first alone,
    // so the other two show how rows without a result are stored.
    f.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, bsfh, jydj, dw, ts_yj) VALUES "
           "(1, '谷丙转氨酶', 'A', 10, 'U/L', '正常'), (2, '白蛋白', 'B', 0, 'g/L', '正常'), "
           "(3, '总蛋白', 'T', 12.5, 'g/L', '正常')");
}
// The sheet is dated today and numbered from today's date, for the case that uses it goes straight
// to 修改 without searching.
void stored_liver_sheet(test::SessionFixture& f) {
    // SB, the date as yyMMdd and a four-digit count: on 12 March 2004 this gives SB0403120001, the
    // form the query case below writes out.
    const QString jydh = "SB" + QDate::currentDate().toString("yyMMdd") + "0001";
    f.exec("INSERT INTO sh_ggjy_h (jydh, jyxm_ms, hzxm, bgrq, sfzj) VALUES (?, '肝功检验', '张三', ?, 22.5)",
           {jydh, today_at(8)});
    f.exec("INSERT INTO sh_ggjy_B (jydh, xc, jyxm, cdz, dj) VALUES (?, 1, '谷丙转氨酶', '30', 10), "
           "(?, 2, '谷草转氨酶', '20', 10), (?, 3, '碱性磷酸酶', '90', 10)",
           {jydh, jydh, jydh});
}
// The third item is numbered 100, out of sequence, so a case that picks it by number shows that
// the pick does not go by row position.
void master_items(test::SessionFixture& f) {
    f.exec("INSERT INTO sh_sf_ck_szb (xc, jyxm, bsfh, jydj, dw, zc_st, zc_en, ts_yj) VALUES "
           "(1, '谷丙转氨酶', 'A', 5, 'U/L', '10', '40', '正常'), (2, '谷草转氨酶', 'S', 5, 'U/L', '10', '40', '正常'), "
           "(100, '葡萄糖', 'G', 3, 'mmol/L', '3.9', '6.1', '正常')");
}
// The row number in the list counts from 1 and the names from 0, hence xc - 1. Item 1 becomes
// 乙肝表面抗原 with S1 and 11, item 7 丙肝抗体 with S7 and 17.
void hepatitis_items(test::SessionFixture& f) {
    const QStringList names{"乙肝表面抗原", "乙肝表面抗体", "乙肝核心抗体", "乙肝e抗原", "乙肝e抗体", "甲肝抗体", "丙肝抗体"};
    for (int xc = 1; xc <= names.size(); ++xc)
        f.exec("INSERT INTO gy_sf_ck_szb (xc, jyxm, bsfh, jydj) VALUES (?, ?, ?, ?)",
               {xc, names.at(xc - 1), QString("S%1").arg(xc), 10 + xc});
}

void departments(test::SessionFixture& f) {
    f.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0001', '内科', '无')");
}

// ---- The cases

// A record typed into named boxes after 新增: each box with what is typed into it, in order.
Case typed_into_boxes(const QString& window, const QList<std::pair<QString, QString>>& boxes) {
    // The caller still has to set seed, stored_sql and stored. The functions capture boxes by
    // value, because they run long after this function has returned.
    Case c;
    c.window = window;
    c.type = [boxes](QWidget* w) {
        click(w, "Cmdadd");
        // The boxes are filled in the order given, which need not be the order of their names: the
        // staff case fills Text_3 before Text_1.
        for (const auto& [box, text] : boxes) test::type(line(w, box), text);
    };
    // Reads back the same boxes in the same order, so that entry n of shown belongs to entry n of
    // typed.
    c.shown = [boxes](QWidget* w) {
        QStringList out;
        for (const auto& box : boxes) out << line(w, box.first)->text();
        return out;
    };
    for (const auto& box : boxes) c.typed << box.second;
    return c;
}

// A list corrected in its grid: 修改, then the field typed over in the first two rows; where
// another station changes a row first, it is the second, to theirs.
Case list_correction(const QString& window, const QString& table, const QString& field, const QStringList& typed,
                     const QString& theirs) {
    // Rests on the seed giving the second row xc 2 and on typed holding two values. With 青霉素G and
    // 红霉素E typed and 红霉素A from the other station, the window then shows 青霉素G, 红霉素A and an empty
    // new line, and the next 确认 leaves 青霉素G and 红霉素A in the table.
    Case c;
    c.window = window;
    c.type = [field, typed](QWidget* w) {
        click(w, "Cmdedit");
        for (int r = 0; r < typed.size(); ++r) type_cell(w, r, field, typed.at(r));
    };
    c.shown = [field](QWidget* w) { return texts(w, field); };
    c.typed = typed + QStringList{""};  // the line for a new row
    // Ordering by rowid keeps the rows as the seed inserted them, so stored can be the typed list
    // itself. The query takes in the whole table, so a row stored twice would show.
    c.stored_sql = QString("SELECT %1 FROM %2 ORDER BY rowid").arg(field, table);
    c.stored = typed;
    c.change_elsewhere = [table, field, theirs](test::OtherStation& o) {
        o.exec(QString("UPDATE %1 SET %2 = ? WHERE xc = 2").arg(table, field), {theirs});
    };
    // The first value typed survives the conflict and the second gives way to theirs.
    c.shown_after_change = {typed.at(0), theirs, ""};
    c.stored_after_change = {typed.at(0), theirs};
    return c;
}

// A result typed into a row of a sheet, or picked from the row's list of results.
struct Result {
    // The grid line, counted from 0.
    int row;
    QString text;
    bool picked = false;
};

// A new sheet of the patient 李四: 新增, the name, the kind where the member has one to choose
// (Combo_7), and the results; the sheet then shows the name, the kind and its column of results.
Case new_sheet(const QString& window, const QString& kind, const QList<Result>& results,
               const QStringList& results_shown) {
    // An empty kind means that the window has no kind to choose: Combo_7 is then neither touched
    // nor read. results_shown is the whole column as the grid shows it, with the rows nobody typed
    // into and, where the grid has one, the new-row line.
    Case c;
    c.window = window;
    c.type = [kind, results](QWidget* w) {
        click(w, "Cmdadd");
        test::type(line(w, "Text1_1"), "李四");
        // The kind comes before the results, because the items to fill in belong to a kind: the
        // seeds file them under its number in xmbh.
        if (!kind.isEmpty()) test::pick(combo(w, "Combo_7"), kind);
        for (const Result& r : results) {
            // Qualitative results are chosen from the cell's list and the others typed; the flag
            // keeps the two ways of entry apart for the same field.
            if (r.picked) test::pick_cell(grid_of(w), r.row, column(w, "cdz"), r.text);
            else type_cell(w, r.row, "cdz", r.text);
        }
    };
    c.shown = [kind](QWidget* w) {
        QStringList out{line(w, "Text1_1")->text()};
        if (!kind.isEmpty()) out << combo(w, "Combo_7")->currentText();
        return out + texts(w, "cdz");
    };
    // Follows the order of shown: for 微量元素 with the result 12 it is 李四, 微量元素, 12, and without a
    // kind the middle entry falls away.
    c.typed = QStringList{"李四"} + (kind.isEmpty() ? QStringList() : QStringList{kind}) + results_shown;
    return c;
}

// Builds the table anew on each call, so a test may change or copy its case without touching
// another's. The key serves both as the name of the data row and as the way back to the case, and
// must therefore stay unique: a second entry under the same key replaces the first.
QMap<QString, Case> cases() {
    QMap<QString, Case> all;

    // The result sheets, one of each kind.
    {
        // Only the first of the three items gets a result. The other two are stored as well, with
        // ~ for the result, so 确认 is expected to write a row for each item of the panel.
        Case c = new_sheet("SH_GGJY_DJb", {}, {{0, "35"}}, {"35", "", ""});
        c.seed = liver_items;
        c.stored_sql = "SELECT h.hzxm, b.xc, b.jyxm, b.cdz FROM sh_ggjy_h h JOIN sh_ggjy_B b ON b.jydh = h.jydh "
                       "ORDER BY b.xc";
        c.stored = {"李四|1|谷丙转氨酶|35", "李四|2|白蛋白|~", "李四|3|总蛋白|~"};
        all["panel sheet, new"] = c;
    }
    {
        // A correction that mixes the kinds of change one 确认 must write together: the header's
        // name, two results and a deleted row. Three expected texts, the name and two results,
        // show that the deleted row is gone from the grid.
        Case c;
        c.window = "SH_GGJY_DJb";
        c.seed = [](test::SessionFixture& f) {
            liver_items(f);
            stored_liver_sheet(f);
        };
        c.type = [](QWidget* w) {
            click(w, "Cmdedit");
            test::type(line(w, "Text1_1"), "李四");
            type_cell(w, 0, "cdz", "35");
            type_cell(w, 1, "cdz", "25");
            delete_row(w, 2);
        };
        c.shown = [](QWidget* w) { return QStringList{line(w, "Text1_1")->text()} + texts(w, "cdz"); };
        c.typed = {"李四", "35", "25"};
        c.stored_sql = "SELECT h.hzxm, b.xc, b.jyxm, b.cdz FROM sh_ggjy_h h JOIN sh_ggjy_B b ON b.jydh = h.jydh "
                       "ORDER BY b.xc";
        c.stored = {"李四|1|谷丙转氨酶|35", "李四|2|谷草转氨酶|25"};
        // The change hits a row that was typed into, so it collides with the 25 typed there. The
        // name, the 35 and the deletion of the third row are not in conflict and must survive: the
        // next 确认 stores 35 and 22 and still only two rows.
        c.change_elsewhere = [](test::OtherStation& o) { o.exec("UPDATE sh_ggjy_B SET cdz = '22' WHERE xc = 2"); };
        c.shown_after_change = {"李四", "35", "22"};
        c.stored_after_change = {"李四|1|谷丙转氨酶|35", "李四|2|谷草转氨酶|22"};
        all["panel sheet, corrected"] = c;
    }
    {
        // This sheet gets its rows one by one from the item list. Item 100 is picked into the
        // new-row line, which becomes row 0 and then takes the result.
        Case c;
        c.window = "SH_zHjY_DJB";
        c.seed = master_items;
        c.type = [](QWidget* w) {
            click(w, "Cmdadd");
            test::type(line(w, "Text1_1"), "李四");
            pick_item(w, "100");
            type_cell(w, 0, "cdz", "5.5");
        };
        c.shown = [](QWidget* w) {
            // The item's name is read too: the case never types it, so 葡萄糖 in the row shows that
            // the pick filled it in.
            return QStringList{line(w, "Text1_1")->text(), cell(w, 0, "jyxm"), cell(w, 0, "cdz")};
        };
        c.typed = {"李四", "葡萄糖", "5.5"};
        c.stored_sql = over_sheet("SH_zHjY_DJB", "SELECT h.hzxm, b.jyxm, b.cdz " + kSheetRows);
        c.stored = {"李四|葡萄糖|5.5"};
        all["combination sheet"] = c;
    }
    {
        // Only row 1 is chosen by the test. Row 0 must show 阴性（－） untouched and be stored with it,
        // so a new qualitative sheet starts from negative results and not from empty ones.
        Case c = new_sheet("QT_FSjy_DJB", {}, {{1, "阳性（＋）", true}}, {"阴性（－）", "阳性（＋）"});
        c.seed = [](test::SessionFixture& f) {
            f.exec("INSERT INTO QT_FSJY_XMSZ (xc, jyxm, bsfh, jydj) VALUES (1, '类风湿因子', 'RF', 5), "
                   "(2, '抗链O', 'ASO', 10)");
        };
        c.stored_sql = over_sheet("QT_FSjy_DJB", "SELECT h.hzxm, b.jyxm, b.cdz " + kSheetRows);
        c.stored = {"李四|类风湿因子|阴性（－）", "李四|抗链O|阳性（＋）"};
        all["qualitative sheet"] = c;
    }
    {
        // The range is 1 to 5 and the result typed is 9, above its upper end, so the stored row
        // must carry ↑ in bqts although the test never enters a flag.
        Case c = new_sheet("QT_XJMP_DJB", {}, {{0, "9"}}, {"9"});
        c.seed = [](test::SessionFixture& f) {
            f.exec("INSERT INTO QT_XJMP_XMSZ (xc, jyxm, bsfh, jydj, dw, ts_yj, zc_st, zc_en) VALUES "
                   "(1, '肌酸激酶', 'CK', 2, 'U/L', '正常', '1', '5')");
        };
        c.stored_sql = over_sheet("QT_XJMP_DJB", "SELECT h.hzxm, b.jyxm, b.cdz, b.bqts " + kSheetRows);
        c.stored = {"李四|肌酸激酶|9|↑"};
        all["flag-only sheet"] = c;
    }
    {
        // Three texts for two items: this grid ends in a line for a new row, which the panel sheet
        // above does not show. The first item keeps no result and is stored as ~.
        Case c = new_sheet("Vs_GjYm_Djb", {}, {{1, "R"}}, {"", "R", ""});
        c.seed = [](test::SessionFixture& f) {
            f.exec("INSERT INTO Vs_gjym_xmSZ (xc, kss, ksszl, pd_st, pd_en, jydj) VALUES "
                   "(1, '氨苄西林', '青霉素类', '13', '17', 4), (2, '头孢他啶', '头孢菌素类', '14', '18', 6)");
            f.exec("INSERT INTO Vs_gjym_xmSZ_H (btmc, xmmc, sfbz, xmbh) VALUES ('杆菌', '杆菌药敏', 25, 'G')");
        };
        c.stored_sql = over_sheet("Vs_GjYm_Djb", "SELECT h.hzxm, b.kss, b.cdz " + kSheetRows);
        c.stored = {"李四|氨苄西林|~", "李四|头孢他啶|R"};
        all["susceptibility sheet"] = c;
    }
    {
        // The header must store the name of the kind picked, so the query reads jyxm_ms beside the
        // patient's name.
        Case c = new_sheet("SH_ZdY_Jy_DjB", "微量元素", {{0, "12"}}, {"12"});
        c.seed = [](test::SessionFixture& f) {
            f.exec("INSERT INTO SH_ZdY_XMSZ_H (xmbh, xmmc, btmc) VALUES ('XM0001', '微量元素', '微量元素检验报告单')");
            f.exec("INSERT INTO SH_ZdY_XMSZ_B (xc, jyxm, bsfh, dw, jydj, zc_st, zc_en, ts_yj, xmbh) VALUES "
                   "(1, '锌', 'Zn', 'umol/L', 8, '10', '20', '正常', 'XM0001')");
        };
        c.stored_sql = over_sheet("SH_ZdY_Jy_DjB", "SELECT h.hzxm, h.jyxm_ms, b.jyxm, b.cdz " + kSheetRows);
        c.stored = {"李四|微量元素|锌|12"};
        all["custom kind sheet"] = c;
    }

    {
        // Row 6 is the seventh item. The expected column is six negatives with one positive added,
        // seven entries in all, one for each seeded item.
        Case c = new_sheet("GY_GYXL_jydj", {}, {{6, "阳性（＋）", true}}, QStringList(6, "阴性（－）") << "阳性（＋）");
        c.seed = hepatitis_items;
        c.prepare = [](QWidget* w) { click(w, "Op1"); };  // the set of its first seven items
        // Skips the first five rows and reads the last two, items 6 and 7: one left at its
        // negative start and the one picked as positive.
        c.stored_sql = over_sheet("GY_GYXL_jydj", "SELECT h.hzxm, b.jyxm, b.cdz " + kSheetRows + " LIMIT 2 OFFSET 5");
        c.stored = {"李四|甲肝抗体|阴性（－）", "李四|丙肝抗体|阳性（＋）"};
        all["qualitative sheet of an item set"] = c;
    }
    {
        // Item 3 is the third seeded name, 乙肝核心抗体. As in the other combination sheet it fills row
        // 0, but the result is then picked from the cell's list and not typed.
        Case c;
        c.window = "GY_ZHJY_DJB";
        c.seed = hepatitis_items;
        c.type = [](QWidget* w) {
            click(w, "Cmdadd");
            test::type(line(w, "Text1_1"), "李四");
            pick_item(w, "3");
            test::pick_cell(grid_of(w), 0, column(w, "cdz"), "弱阳（±）");
        };
        c.shown = [](QWidget* w) { return QStringList{line(w, "Text1_1")->text(), cell(w, 0, "jyxm"), cell(w, 0, "cdz")}; };
        c.typed = {"李四", "乙肝核心抗体", "弱阳（±）"};
        c.stored_sql = over_sheet("GY_ZHJY_DJB", "SELECT h.hzxm, b.jyxm, b.cdz " + kSheetRows);
        c.stored = {"李四|乙肝核心抗体|弱阳（±）"};
        all["qualitative combination sheet"] = c;
    }
    {
        // The sheet has a kind and qualitative results together, so the expected values are the
        // name, the kind and the single picked result.
        Case c = new_sheet("MY_XDY_JY_DJB", "过敏原", {{0, "阳性（＋）", true}}, {"阳性（＋）"});
        c.seed = [](test::SessionFixture& f) {
            f.exec("INSERT INTO MY_Zdy_XmSZ_H (xmbh, xmmc, btmc) VALUES ('XM0001', '过敏原', '过敏原检测报告单')");
            f.exec("INSERT INTO MY_Zdy_XmSZ_B (xc, jyxm, bsfh, jydj, xmbh) VALUES (1, '尘螨', 'D1', 20, 'XM0001')");
        };
        c.stored_sql = over_sheet("MY_XDY_JY_DJB", "SELECT h.hzxm, h.jyxm_ms, b.jyxm, b.cdz " + kSheetRows);
        c.stored = {"李四|过敏原|尘螨|阳性（＋）"};
        all["qualitative custom kind sheet"] = c;
    }
    {
        // The name of the organism is what Combo_7 offers, and it must come back from the header
        // column jm. The item left without a result is stored as ~.
        Case c = new_sheet("Vs_QtYm_DjB", "甲菌", {{0, "S"}}, {"S", "", ""});
        c.seed = [](test::SessionFixture& f) {
            f.exec("INSERT INTO Vs_QTym_xmSZ_H (xmbh, btmc, xmmc, sfbz, jm) VALUES ('XM0001', '报告', '甲菌', 30, '甲菌')");
            f.exec("INSERT INTO Vs_QTym_xmSZ (xc, kss, ksszl, pd_st, pd_en, jydj, xmbh) VALUES "
                   "(1, '青霉素', '青霉素类', '15', '20', 3, 'XM0001'), (2, '红霉素', '大环内酯类', '13', '23', 3, 'XM0001')");
        };
        c.stored_sql = over_sheet("Vs_QtYm_DjB", "SELECT h.hzxm, h.jm, b.kss, b.cdz " + kSheetRows);
        c.stored = {"李四|甲菌|青霉素|S", "李四|甲菌|红霉素|~"};
        all["susceptibility sheet of an organism"] = c;
    }

    // The registers.
    {
        // A register keeps the whole record in one row of one table, so nothing is joined. The
        // query has no condition, so a record written twice would give two rows.
        Case c;
        c.window = "VS_ZJPY_DjB";
        c.seed = [](test::SessionFixture& f) {
            f.exec("INSERT INTO QT_Zdy_XmSz_B (xc, btmc, jyxm, jydj, xmbh) VALUES (1, '真菌培养报告单', '真菌培养', 35, 'Z1')");
        };
        c.type = [](QWidget* w) {
            click(w, "Cmdadd");
            test::type(line(w, "Text1_1"), "李四");
            test::pick(combo(w, "Combo_7"), "真菌培养");
            // The result text is a multi-line box, read back with toPlainText, and so cannot go
            // through the helpers for single-line boxes.
            test::type(test::find<QPlainTextEdit>(w, "Text1_8"), "白色念珠菌生长");
        };
        c.shown = [](QWidget* w) {
            return QStringList{line(w, "Text1_1")->text(), combo(w, "Combo_7")->currentText(),
                               test::find<QPlainTextEdit>(w, "Text1_8")->toPlainText()};
        };
        c.typed = {"李四", "真菌培养", "白色念珠菌生长"};
        c.stored_sql = "SELECT hzxm, jyxm_ms, jyjg FROM qt_Zdy_JyH";
        c.stored = {"李四|真菌培养|白色念珠菌生长"};
        all["culture register"] = c;
    }
    {
        Case c;
        c.window = "QT_BlZd_DjB";
        c.type = [](QWidget* w) {
            click(w, "Cmdadd");
            test::type(line(w, "Text1_1"), "李四");
            test::type(test::find<QPlainTextEdit>(w, "Text1_8"), "慢性炎症");
        };
        c.shown = [](QWidget* w) {
            return QStringList{line(w, "Text1_1")->text(), test::find<QPlainTextEdit>(w, "Text1_8")->toPlainText()};
        };
        c.typed = {"李四", "慢性炎症"};
        c.stored_sql = "SELECT hzxm, jyjg FROM Qt_BLZD_DjB";
        c.stored = {"李四|慢性炎症"};
        all["pathology register"] = c;
    }

    // The reference editors.
    {
        // The number has five characters because 确认 turns down any other length; the refusal of
        // the same window starts from this case with a shorter one.
        Case c = typed_into_boxes("sys_gzry", {{"Text_0", "内科"}, {"Text_3", "G0003"}, {"Text_1", "赵新"}, {"Text_2", "检验师"}});
        c.seed = departments;
        c.stored_sql = "SELECT bmmc, ZGBH, name, zhwu FROM sys_gzry";
        c.stored = {"内科|G0003|赵新|检验师"};
        all["staff"] = c;
    }
    {
        // The number proposed is the one after the stored department's.
        Case c = typed_into_boxes("sys_bmsz", {{"Text_0", "B0002"}, {"Text_1", "呼吸内科"}});
        c.seed = departments;
        c.stored_sql = "SELECT bmbh, bmmc, sjbm FROM sys_bmsz ORDER BY bmbh";
        // The third column is never typed: 无 for the new department has to come from the window
        // itself.
        c.stored = {"B0001|内科|无", "B0002|呼吸内科|无"};
        all["departments"] = c;
    }
    {
        Case c = typed_into_boxes("SyS_SjYs", {{"Text_0", "内科"}, {"Text_1", "D0003"}, {"Text_2", "郑医生"}});
        c.seed = departments;
        c.stored_sql = "SELECT bmmc, ysbh, ysmc FROM sys_sjys";
        c.stored = {"内科|D0003|郑医生"};
        all["doctors"] = c;
    }
    {
        Case c = typed_into_boxes("sys_ylmc", {{"Text_1", "胸水"}});
        // The condition keeps other rows of the table out of the comparison, while a second 胸水
        // would still show as a second row.
        c.stored_sql = "SELECT clmc FROM SYS_CLSZ WHERE clmc = '胸水'";
        c.stored = {"胸水"};
        all["materials"] = c;
    }
    {
        Case c = typed_into_boxes("Sys_YYsz", {{"Text_0", "市人民医院"}, {"Text_1", "检验科"}, {"Text_3", "0551-1234567"}});
        c.stored_sql = "SELECT yymc, jybm, phone FROM sys_gsmc WHERE yymc = '市人民医院'";
        c.stored = {"市人民医院|检验科|0551-1234567"};
        all["hospital header"] = c;
    }
    {
        // The boxes count from 0 and the columns from 1: ticking Check1_5 must set t6, and t7
        // beside it must stay False. That guards against a right being stored one column off.
        Case c;
        c.window = "sys_QXSZ";
        c.type = [](QWidget* w) {
            click(w, "Cmdadd");
            test::type(line(w, "Text1_0"), "bob");
            test::type(line(w, "Text1_1"), "s3cret");
            test::tick(test::find<QCheckBox>(w, "Check1_5"), true);
        };
        c.shown = [](QWidget* w) {
            return QStringList{line(w, "Text1_0")->text(), line(w, "Text1_1")->text(),
                               test::find<QCheckBox>(w, "Check1_5")->isChecked() ? "ticked" : "not ticked"};
        };
        c.typed = {"bob", "s3cret", "ticked"};
        c.stored_sql = "SELECT name, t6, t7 FROM wq_pass WHERE name = 'bob'";
        c.stored = {"bob|True|False"};
        // The password is left out of stored_sql, since the row holds a hash. The test of the
        // failing disk checks that hash against this text.
        c.password = "s3cret";
        all["users and rights"] = c;
    }

    // The grid lists.
    {
        Case c;
        c.window = "SH_qxjy_XMsz";
        c.seed = master_items;
        c.type = [](QWidget* w) {
            click(w, "Cmdadd");
            type_here(w, "ALP");
        };
        c.shown = [](QWidget* w) { return QStringList{cell(w, 3, "jyxm")}; };
        c.typed = {"ALP"};
        c.stored_sql = "SELECT jyxm FROM sh_sf_ck_szb ORDER BY rowid";
        c.stored = {"谷丙转氨酶", "谷草转氨酶", "葡萄糖", "ALP"};
        all["master item list, new row"] = c;
    }
    {
        Case c;
        c.window = "SH_qxjy_XMsz";
        c.seed = master_items;
        c.type = [](QWidget* w) {
            click(w, "Cmdedit");
            type_cell(w, 0, "dw", "IU/L");
            type_cell(w, 1, "dw", "IU/L");
            delete_row(w, 2);
            type_cell(w, new_row(w), "jyxm", "ALP");
        };
        c.shown = [](QWidget* w) { return texts(w, "jyxm") + texts(w, "dw"); };
        // Two columns one after the other, four entries each: three names and the empty new-row
        // line, then the three units, of which ALP has none, and the new-row line again.
        c.typed = {"谷丙转氨酶", "谷草转氨酶", "ALP", "", "IU/L", "IU/L", "", ""};
        c.stored_sql = "SELECT jyxm, dw FROM sh_sf_ck_szb ORDER BY rowid";
        c.stored = {"谷丙转氨酶|IU/L", "谷草转氨酶|IU/L", "ALP|~"};
        c.change_elsewhere = [](test::OtherStation& o) { o.exec("UPDATE sh_sf_ck_szb SET dw = 'U' WHERE xc = 2"); };
        // Only the sixth entry, the unit of the second row, differs from typed. The new row and
        // the deletion are still waiting to be stored.
        c.shown_after_change = {"谷丙转氨酶", "谷草转氨酶", "ALP", "", "IU/L", "U", "", ""};
        c.stored_after_change = {"谷丙转氨酶|IU/L", "谷草转氨酶|U", "ALP|~"};
        all["master item list, corrected"] = c;
    }
    {
        Case c;
        c.window = "SH_GGJY_XMSz";
        c.seed = [](test::SessionFixture& f) {
            master_items(f);
            f.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, dw) VALUES (1, '谷丙转氨酶', 'U/L'), (2, '谷草转氨酶', 'U/L'), "
                   "(3, '葡萄糖', 'mmol/L')");
        };
        c.type = [](QWidget* w) {
            click(w, "Cmdedit");
            type_cell(w, 0, "dw", "IU/L");
            type_cell(w, 1, "dw", "IU/L");
            delete_row(w, 2);
        };
        c.shown = [](QWidget* w) { return texts(w, "jyxm") + texts(w, "dw"); };
        // Two rows and the new-row line, read once for the names and once for the units.
        c.typed = {"谷丙转氨酶", "谷草转氨酶", "", "IU/L", "IU/L", ""};
        c.stored_sql = "SELECT jyxm, dw FROM sh_ggjy_xmsz ORDER BY rowid";
        c.stored = {"谷丙转氨酶|IU/L", "谷草转氨酶|IU/L"};
        c.change_elsewhere = [](test::OtherStation& o) { o.exec("UPDATE sh_ggjy_xmsz SET dw = 'U' WHERE xc = 2"); };
        c.shown_after_change = {"谷丙转氨酶", "谷草转氨酶", "", "IU/L", "U", ""};
        c.stored_after_change = {"谷丙转氨酶|IU/L", "谷草转氨酶|U"};
        all["panel item settings"] = c;
    }
    {
        Case c;
        c.window = "Vs_gjym_XmSz";
        c.seed = [](test::SessionFixture& f) {
            f.exec("INSERT INTO Vs_gjym_xmSZ (xc, kss, ksszl) VALUES (1, '青霉素', '青霉素类'), (2, '红霉素', '大环内酯类'), "
                   "(3, '庆大霉素', '氨基糖苷类')");
            f.exec("INSERT INTO VS_KSS_XMSZ (xc, ksszl, kss) VALUES (1, '青霉素类', '青霉素')");
        };
        c.type = [](QWidget* w) {
            click(w, "Cmdedit");
            type_cell(w, 0, "pd_st", "13");
            type_cell(w, 1, "pd_st", "14");
            delete_row(w, 2);
        };
        c.shown = [](QWidget* w) { return texts(w, "kss") + texts(w, "pd_st"); };
        c.typed = {"青霉素", "红霉素", "", "13", "14", ""};
        c.stored_sql = "SELECT kss, pd_st FROM Vs_gjym_xmSZ ORDER BY rowid";
        c.stored = {"青霉素|13", "红霉素|14"};
        // Another station deletes a row typed into: it goes from the list too.
        c.change_elsewhere = [](test::OtherStation& o) { o.exec("DELETE FROM Vs_gjym_xmSZ WHERE xc = 2"); };
        // One row is left with the new-row line, so each column gives two entries. The 14 typed
        // into the deleted row goes with it, and the next 确认 must not bring that row back.
        c.shown_after_change = {"青霉素", "", "13", ""};
        c.stored_after_change = {"青霉素|13"};
        all["antibiotic settings"] = c;
    }
    {
        // A header and its first row are entered in one go, so 确认 has to write two tables together
        // and give both the same number, by which the query joins them.
        Case c;
        c.window = "SH_ZdY_jY_XMSZ";
        c.type = [](QWidget* w) {
            click(w, "Cmdadd");
            test::type(line(w, "Text1_2"), "微量元素");
            type_cell(w, new_row(w), "jyxm", "锌");
        };
        c.shown = [](QWidget* w) { return QStringList{line(w, "Text1_2")->text(), cell(w, 0, "jyxm")}; };
        c.typed = {"微量元素", "锌"};
        // With a LEFT JOIN, a kind stored without its items still comes back as a row and fails
        // the comparison.
        c.stored_sql = "SELECT h.xmmc, b.jyxm FROM SH_ZdY_XMSZ_H h LEFT JOIN SH_ZdY_XMSZ_B b ON b.xmbh = h.xmbh";
        c.stored = {"微量元素|锌"};
        all["custom kinds, new"] = c;
    }
    {
        Case c = list_correction("SH_ZdY_jY_XMSZ", "SH_ZdY_XMSZ_B", "dw", {"mmol/L", "mmol/L"}, "g/L");
        c.seed = [](test::SessionFixture& f) {
            f.exec("INSERT INTO SH_ZdY_XMSZ_H (xmbh, xmmc, btmc) VALUES ('XM0001', '微量元素', '微量元素检验报告单')");
            f.exec("INSERT INTO SH_ZdY_XMSZ_B (xc, jyxm, dw, xmbh) VALUES (1, '锌', 'umol/L', 'XM0001'), "
                   "(2, '铁', 'umol/L', 'XM0001')");
        };
        all["custom kinds, corrected"] = c;
    }

    {
        // Here the antibiotic's name itself is corrected, the field by which the row is recognised
        // on screen, so the conflict shows in the name column.
        Case c = list_correction("Vs_YPZHSZ_RpT", "VS_KSS_XMSZ", "kss", {"青霉素G", "红霉素E"}, "红霉素A");
        c.seed = [](test::SessionFixture& f) {
            f.exec("INSERT INTO VS_KSS_XMSZ (xc, ksszl, kss) VALUES (1, '青霉素类', '青霉素'), (2, '大环内酯类', '红霉素')");
        };
        all["antibiotic master list"] = c;
    }
    {
        Case c = list_correction("VS_ZJPY_XMSZ", "QT_Zdy_XmSz_B", "jyxm", {"真菌培养鉴定", "念珠菌鉴定"}, "白念");
        c.seed = [](test::SessionFixture& f) {
            f.exec("INSERT INTO QT_Zdy_XmSz_B (xc, btmc, jyxm, jydj, xmbh) VALUES (1, '真菌培养报告单', '真菌培养', 35, 'Z1'), "
                   "(2, '念珠菌报告单', '念珠菌', 20, 'Z2')");
        };
        all["register item list"] = c;
    }

    // The corrections of the two queries.
    {
        // The sheet is corrected from the search window. The seeded date lies in March 2004, and
        // prepare therefore widens the search to that whole year.
        Case c;
        c.window = "ZH_JYjL_CXxG";
        c.seed = [](test::SessionFixture& f) {
            f.exec("INSERT INTO sh_ggjy_h (jydh, jyxm_ms, hzxm, bgrq, sfzj) "
                   "VALUES ('SB0403120001', '肝功检验', '张三', '2004-03-12 09:00:00', 20)");
            f.exec("INSERT INTO sh_ggjy_B (jydh, xc, jyxm, cdz, bz_st, bz_en, bqts) VALUES "
                   "('SB0403120001', 1, '谷丙转氨酶', '30', '10', '40', ' '), "
                   "('SB0403120001', 2, '谷草转氨酶', '20', '10', '40', ' ')");
            // Run after the inserts, so that the consolidated records take in the sheet just
            // seeded.
            analysis::refresh_consolidated_records(f.conn(), Consolidated::General);
        };
        c.prepare = [](QWidget* w) {
            test::find<QDateEdit>(w, "DTP_AS")->setDate(QDate(2004, 1, 1));
            test::find<QDateEdit>(w, "DTP_Ae")->setDate(QDate(2004, 12, 31));
            test::type(combo(w, "A_Hzxm"), "张三");
            click(w, "CMd_SEARch");
            // The search fills a list of records; clicking its first row chooses the one whose
            // results are then corrected in the other grid.
            test::click_cell(grid_of(w, "TDBGrid3"), 0, 1);
        };
        c.type = [](QWidget* w) {
            click(w, "Cmdedit");
            test::type(line(w, "Text1_1"), "李四");
            type_cell(w, 0, "cdz", "35");
            type_cell(w, 1, "cdz", "25");
        };
        c.shown = [](QWidget* w) {
            return QStringList{line(w, "Text1_1")->text(), cell(w, 0, "cdz"), cell(w, 1, "cdz")};
        };
        c.typed = {"李四", "35", "25"};
        c.stored_sql = "SELECT h.hzxm, b.jyxm, b.cdz FROM sh_ggjy_h h JOIN sh_ggjy_B b ON b.jydh = h.jydh ORDER BY b.xc";
        c.stored = {"李四|谷丙转氨酶|35", "李四|谷草转氨酶|25"};
        // Changes the results table itself, not the consolidated records the search goes through,
        // so 确认 has to compare with the sheet's own rows.
        c.change_elsewhere = [](test::OtherStation& o) { o.exec("UPDATE sh_ggjy_B SET cdz = '22' WHERE xc = 2"); };
        c.shown_after_change = {"李四", "35", "22"};
        c.stored_after_change = {"李四|谷丙转氨酶|35", "李四|谷草转氨酶|22"};
        all["record query"] = c;
    }
    {
        Case c;
        c.window = "SH_ZDyjY_CX";
        c.seed = [](test::SessionFixture& f) {
            f.exec("INSERT INTO qt_zdy_h (jydh, jyxm_ms, hzxm, bmmc, sjys, xb, bgrq) "
                   "VALUES ('ZB0403120001', '微量元素', '张三', '内科', '李医生', '男', '2004-03-12 09:00:00')");
            f.exec("INSERT INTO qt_zdy_b (jydh, xc, jyxm, cdz, bz_st, bz_en) VALUES "
                   "('ZB0403120001', 1, '锌', '5', '3', '10'), ('ZB0403120001', 2, '铁', '6', '3', '10')");
            analysis::refresh_consolidated_records(f.conn(), Consolidated::General);
        };
        c.prepare = [](QWidget* w) {
            test::find<QDateEdit>(w, "DTP_AS")->setDate(QDate(2004, 1, 1));
            test::find<QDateEdit>(w, "DTP_Ae")->setDate(QDate(2004, 12, 31));
            // No row of a list is clicked afterwards, unlike in the record query: the test goes on
            // to 修改 directly after the search.
            click(w, "CMd_SEARch");
        };
        c.type = [](QWidget* w) {
            click(w, "Cmdedit");
            test::type(line(w, "Text1_1"), "李四");
            // The result column is given by its position, 3, and not by a field name, so a column
            // added before it would send the text elsewhere. shown reads the same position.
            test::type_cell(grid_of(w), 0, 3, "7");
            test::type_cell(grid_of(w), 1, 3, "8");
        };
        c.shown = [](QWidget* w) {
            return QStringList{line(w, "Text1_1")->text(), test::cell_text(grid_of(w), 0, 3),
                               test::cell_text(grid_of(w), 1, 3)};
        };
        c.typed = {"李四", "7", "8"};
        c.stored_sql = "SELECT h.hzxm, b.jyxm, b.cdz FROM qt_zdy_h h JOIN qt_zdy_b b ON b.jydh = h.jydh ORDER BY b.xc";
        c.stored = {"李四|锌|7", "李四|铁|8"};
        c.change_elsewhere = [](test::OtherStation& o) { o.exec("UPDATE qt_zdy_b SET cdz = '9' WHERE xc = 2"); };
        c.shown_after_change = {"李四", "7", "9"};
        c.stored_after_change = {"李四|锌|7", "李四|铁|9"};
        all["register query"] = c;
    }
    return all;
}

// Windows whose 确认 checks what was typed: the check refuses one value, the rest stays typed.
struct Refusal {
    Case c;  // typed with the value refused; stored once mended
    QString message;
    // Corrects only the value refused. The other boxes are left alone, so the record stored
    // afterwards shows that they kept what was typed.
    std::function<void(QWidget*)> mend;
};

// The boxes typed with one text 确认's checks refuse; the box mended, the record is stored as in
// the case of the same window.
Refusal refusal(const Case& stored_as, const QList<std::pair<QString, QString>>& boxes, const QString& message,
                const QString& box, const QString& mended) {
    // shown and typed come from the boxes with the refused text in them. For the staff that is
    // G03; the mend replaces it with G0003, and the row must then equal the one the ordinary case
    // stores.
    Refusal r{typed_into_boxes(stored_as.window, boxes), message,
              [box, mended](QWidget* w) { test::type(line(w, box), mended); }};
    r.c.seed = stored_as.seed;
    r.c.stored_sql = stored_as.stored_sql;
    r.c.stored = stored_as.stored;
    return r;
}

// Takes its seeds and expected rows from cases(), so the keys looked up here must exist there:
// value() answers a missing key with an empty Case, without a window to open.
QMap<QString, Refusal> refusals() {
    const auto all = cases();
    QMap<QString, Refusal> out;
    out["staff"] = refusal(all.value("staff"), {{"Text_0", "内科"}, {"Text_3", "G03"}, {"Text_1", "赵新"}, {"Text_2", "检验师"}},
                           "编号必须是5位,请核对.", "Text_3", "G0003");
    // B02 is three characters long where five are required. Typing B0002 over it gives the number
    // the ordinary case stores.
    out["departments"] = refusal(all.value("departments"), {{"Text_0", "B02"}, {"Text_1", "呼吸内科"}}, "部门编号约定5位",
                                 "Text_0", "B0002");
    out["doctors"] = refusal(all.value("doctors"), {{"Text_0", "内科"}, {"Text_1", "D03"}, {"Text_2", "郑医生"}},
                             "送检医生编号是5位", "Text_1", "D0003");
    // This check is about an empty box and not a length: Text_1 is typed as empty text, and the
    // other two boxes must keep theirs.
    out["hospital header"] = refusal(all.value("hospital header"),
                                     {{"Text_0", "市人民医院"}, {"Text_1", ""}, {"Text_3", "0551-1234567"}}, "检验部门不能为空",
                                     "Text_1", "检验科");
    return out;
}

}  // namespace

// Every window that saves through 确认, worked from the main window as a user does: a 确认
// refused because another station holds the file's write lock, or because another station
// changed a row typed into, says so once, keeps the window in edit mode with everything typed
// still shown and the file as it was; the next 确认 stores what was typed, once.
class TestFailedConfirm : public QObject {
    Q_OBJECT

    const int kBusyTimeout = db::busy_timeout();

    test::SessionFixture f;
    std::unique_ptr<app::MainFrm> main_;

    // Goes through the main window's tool, as a user would. A failure here ends the run with
    // qFatal, since there is no window to give back and the steps that follow would work on a null
    // pointer.
    QWidget* open_from_tool(const QString& window) {
        const app::ToolDispatch* d = app::dispatch_for_window(window);
        if (!d) qFatal("no tool opens %s", qPrintable(window));
        main_->on_tool_clicked(QString::fromLatin1(d->tool));
        QWidget* w = windows::instance(window);
        if (!w) qFatal("%s did not open from its tool: %s", qPrintable(window), qPrintable(test::last_message()));
        w->activateWindow();
        // Waits until the window is really active, because keyboard input typed before that may
        // not reach it.
        if (!QTest::qWaitForWindowActive(w, test::kWait)) qFatal("%s did not become active", qPrintable(window));
        return w;
    }

    QWidget* typed_into(const Case& c) {
        // Seeding comes first, so that the rows are there when the window opens and reads them.
        c.seed(f);
        QWidget* w = open_from_tool(c.window);
        c.prepare(w);
        c.type(w);
        return w;
    }

    // Shared by the slots that take one data row for each case. With conflicts_only set, a case
    // whose change_elsewhere was left empty is passed over, as an empty std::function tests false.
    static void rows(bool conflicts_only) {
        QTest::addColumn<QString>("name");
        const auto all = cases();
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            if (!conflicts_only || it->change_elsewhere) QTest::newRow(qPrintable(it.key())) << it.key();
    }

private slots:
    void initTestCase() {
        // Before any connection opens: every one goes through it.
        test::FailingDisk::instance();
        app::register_all_windows();
        reports::register_report_designers();
    }
    // The session starts before the main window is made, and the rights are granted before any
    // tool is clicked.
    void init() {
        f.start();
        test::grant_every_right();
        main_ = std::make_unique<app::MainFrm>();
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get(), test::kWait));
    }
    // A failed check leaves its slot at once, so whatever a test changed for the whole process is
    // put back here and not at the end of the slot. The disk is healed first, so that the end of
    // the session meets no refused write.
    void cleanup() {
        test::FailingDisk::instance().heal();
        // The function set by the waiting test refers to variables of that slot, so it must be
        // gone before anything waits again.
        db::test_seam::set_busy_wait_turn({});
        db::set_busy_timeout(kBusyTimeout);
        f.finish();
        main_.reset();
    }

    void a_confirm_refused_while_another_station_writes_keeps_what_was_typed_data() { rows(false); }
    void a_confirm_refused_while_another_station_writes_keeps_what_was_typed() {
        QFETCH(QString, name);
        const Case c = cases().value(name);
        QWidget* w = typed_into(c);
        QCOMPARE(c.shown(w), c.typed);
        // The count of messages so far, not zero, is the base: the steps before may have shown
        // some, and the test asks for exactly one more.
        const int said = test::messages().size();

        test::OtherStation other(f.database_path());
        // Without this the refusal would come only when the busy timeout has run out.
        test::give_up_at_once_when_locked();
        other.hold_write_lock();
        const QStringList before = other.whole_file();
        click(w, "CmdOK");
        QCOMPARE(test::messages().size(), said + 1);
        QVERIFY2(test::last_message().contains(kBusy), qPrintable(test::last_message()));
        QVERIFY(editing(w));
        QCOMPARE(c.shown(w), c.typed);
        // Compares the whole file and not only the case's table, so a part of the record written
        // before the refusal would be noticed anywhere.
        QCOMPARE(other.whole_file(), before);

        other.release();
        click(w, "CmdOK");
        QVERIFY2(!editing(w), qPrintable(test::last_message()));
        // The count still stands at one more than before typing: the 确认 that succeeds says
        // nothing.
        QCOMPARE(test::messages().size(), said + 1);
        QCOMPARE(other.rows(c.stored_sql), c.stored);
    }

    // A full or failing disk refuses 确认's write, or the engine refuses it as read-only: one plain
    // sentence says why, that nothing was saved and what was typed is still there (the engine's
    // words in the details), the window stays in edit mode with everything typed, the file is as it
    // was, and the next 确认 stores it whole.
    void a_confirm_the_disk_refuses_keeps_what_was_typed_data() {
        // Three data rows for each case. A full disk and an input/output error share one sentence
        // for the user, while the read-only refusal has its own; the engine's words differ each
        // time and are looked for in the details.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("said");
        const auto all = cases();
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            QTest::newRow(qPrintable(it.key() + ", disk full"))
                << it.key() << SQLITE_FULL << "database or disk is full" << kWriteFailed;
            QTest::newRow(qPrintable(it.key() + ", input/output error"))
                << it.key() << SQLITE_IOERR_WRITE << "disk I/O error" << kWriteFailed;
            QTest::newRow(qPrintable(it.key() + ", refused as read-only"))
                << it.key() << SQLITE_READONLY << "attempt to write a readonly database" << kNotPermitted;
        }
    }
    void a_confirm_the_disk_refuses_keeps_what_was_typed() {
        QFETCH(QString, name);
        QFETCH(int, code);
        QFETCH(QString, engine);
        QFETCH(QString, said);
        const Case c = cases().value(name);
        QWidget* w = typed_into(c);
        QCOMPARE(c.shown(w), c.typed);
        const int shown = test::messages().size();

        test::OtherStation other(f.database_path());
        const QStringList before = other.whole_file();
        // The result must be above 0, or a 确认 that never came to the disk would pass unnoticed.
        // The refusal covers only the click inside the function, which is why the next click can
        // store without a heal.
        QVERIFY(test::FailingDisk::instance().refusing(test::FailingDisk::Everything, code,
                                                        [&] { click(w, "CmdOK"); }) > 0);
        QCOMPARE(test::messages().size(), shown + 1);
        QCOMPARE(test::last_message(), said);
        // The engine's words belong in the details, and the comparison of the whole message just
        // before makes sure they are not in the sentence itself.
        QVERIFY2(test::messages().last().details.contains(engine), qPrintable(test::messages().last().details));
        QVERIFY(editing(w));
        QCOMPARE(c.shown(w), c.typed);
        QCOMPARE(other.whole_file(), before);

        click(w, "CmdOK");
        QVERIFY2(!editing(w), qPrintable(test::last_message()));
        QCOMPARE(test::messages().size(), shown + 1);
        QCOMPARE(other.rows(c.stored_sql), c.stored);
        // Only the users case sets a password. The stored hash must open with the text typed
        // before the refusal, so a value spoiled between the two clicks would be found.
        if (!c.password.isEmpty())
            QVERIFY(verify_password(other.rows("SELECT pass FROM wq_pass WHERE name = 'bob'").value(0), c.password));
    }

    // A window opened while the log beside the file and the log's index are another OS user's,
    // which this user may only read: SQLite would open them for reading alone and refuse each
    // write later, so its opening refuses the file at once, as the start-up does. The window does
    // not open; the user is told so in plain words naming the two files and what to do, never the
    // engine's (they go to the details); the file is as it was, and the window opens once the
    // files may be written.
    void a_window_that_may_not_write_the_log_does_not_open_and_says_why() {
        liver_items(f);
        stored_liver_sheet(f);
        test::OtherStation other(f.database_path());
        // Read before the rights are taken away, so that this reading is not itself refused.
        const QStringList before = other.whole_file();
        test::FailingDisk& disk = test::FailingDisk::instance();
        for (const char* suffix : {"-wal", "-shm"})
            disk.deny(f.database_path() + suffix, test::FailingDisk::Right::MayOnlyRead);
        const int shown = test::messages().size();
        const app::ToolDispatch* d = app::dispatch_for_window("SH_GGJY_DJb");
        QVERIFY(d);
        main_->on_tool_clicked(QString::fromLatin1(d->tool));
        // Healed before the checks, so that the comparison of the file and the second opening
        // below work with the rights back.
        disk.heal();
        QVERIFY(!windows::instance("SH_GGJY_DJb"));
        QCOMPARE(test::messages().size(), shown + 1);
        // The message names the files by their full path in the platform's form, so the expected
        // text is built from the canonical path and not from the one the fixture gives.
        const QString file = QDir::toNativeSeparators(QFileInfo(f.database_path()).canonicalFilePath());
        QCOMPARE(test::last_message(), "不能打开数据库：日志文件 " + file + "-wal 和 " + file +
                                           "-shm 没有写入权限。\n请让系统管理员给本用户加上这些文件的读取和写入权限。");
        QVERIFY2(test::messages().last().details.contains("attempt to write a readonly database"),
                 qPrintable(test::messages().last().details));
        QCOMPARE(other.whole_file(), before);
        QVERIFY(open_from_tool("SH_GGJY_DJb"));
    }

    // While 确认 waits for another station's write lock the busy cursor shows; it is gone when
    // the busy message shows, and once a wait that got the lock ends.
    void a_confirm_waiting_for_another_station_shows_that_it_waits_data() { rows(false); }
    void a_confirm_waiting_for_another_station_shows_that_it_waits() {
        QFETCH(QString, name);
        const Case c = cases().value(name);
        QWidget* w = typed_into(c);
        const int said = test::messages().size();
        // No busy cursor may be left from the typing, or the checks below would take it for the
        // one shown while waiting.
        QVERIFY(!QGuiApplication::overrideCursor());

        test::OtherStation other(f.database_path());
        other.hold_write_lock();
        // Short, so the refusal comes soon.
        db::set_busy_timeout(100);
        QList<bool> while_waiting;
        // Called on the turns of the wait, this notes at each one whether the busy cursor is up.
        db::test_seam::set_busy_wait_turn([&](int) { while_waiting << wait_cursor_shown(); });
        // Starts as true, so the check below also fails if the message never appeared and the
        // function was never called.
        bool at_message = true;
        dialogs::seam::answer_with([&](const dialogs::seam::Shown&) {
            at_message = QGuiApplication::overrideCursor() != nullptr;
            return dialogs::Answer::Ok;
        });
        click(w, "CmdOK");
        // Needed before the next comparison, which two empty lists would pass.
        QVERIFY(!while_waiting.isEmpty());
        QCOMPARE(while_waiting, QList<bool>(while_waiting.size(), true));
        QCOMPARE(test::messages().size(), said + 1);
        QVERIFY2(test::last_message().contains(kBusy), qPrintable(test::last_message()));
        QVERIFY(!at_message);
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(editing(w));

        // The other station lets go while this one waits: the wait ends with the 确认. The wait
        // outlasts the letting go however slowly a busy machine takes the turns.
        while_waiting.clear();
        db::set_busy_timeout(test::kWait);
        // The turns count from 0. Turns 0 and 1 find the lock held, turn 2 notes the cursor and
        // then has the other station let go, so exactly three entries are expected and a fourth
        // would mean that the wait went on after the release.
        db::test_seam::set_busy_wait_turn([&](int turn) {
            while_waiting << wait_cursor_shown();
            if (turn == 2) other.release();
        });
        click(w, "CmdOK");
        QCOMPARE(while_waiting, (QList<bool>{true, true, true}));
        QVERIFY2(!editing(w), qPrintable(test::last_message()));
        QCOMPARE(test::messages().size(), said + 1);
        // The cursor must also be taken down on the way that succeeds, where no message does it.
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(other.rows(c.stored_sql), c.stored);
    }

    void a_confirm_refused_for_a_row_changed_elsewhere_keeps_the_rest_data() { rows(true); }
    void a_confirm_refused_for_a_row_changed_elsewhere_keeps_the_rest() {
        QFETCH(QString, name);
        const Case c = cases().value(name);
        QWidget* w = typed_into(c);
        const int said = test::messages().size();

        test::OtherStation other(f.database_path());
        // Comes after the typing, so the window has already read the row in its earlier state. The
        // file is then read with the change in it, as the state a refused 确认 must leave.
        c.change_elsewhere(other);
        const QStringList before = other.whole_file();
        click(w, "CmdOK");
        QCOMPARE(test::messages().size(), said + 1);
        QVERIFY2(test::last_message().contains(kChangedElsewhere), qPrintable(test::last_message()));
        QVERIFY(editing(w));
        QCOMPARE(c.shown(w), c.shown_after_change);
        // Nothing of the record may have been written, not even the rows that were not in
        // conflict.
        QCOMPARE(other.whole_file(), before);

        // The row was read again with the refusal, so this 确认 meets no conflict and stores the
        // rest of what was typed beside the other station's value.
        click(w, "CmdOK");
        QVERIFY2(!editing(w), qPrintable(test::last_message()));
        QCOMPARE(test::messages().size(), said + 1);
        QCOMPARE(other.rows(c.stored_sql), c.stored_after_change);
    }

    void a_confirm_refused_by_its_checks_keeps_what_was_typed_data() {
        QTest::addColumn<QString>("name");
        for (const QString& name : refusals().keys()) QTest::newRow(qPrintable(name)) << name;
    }
    void a_confirm_refused_by_its_checks_keeps_what_was_typed() {
        QFETCH(QString, name);
        const Refusal r = refusals().value(name);
        QWidget* w = typed_into(r.c);
        // The refused value is accepted while typing and shown like any other; only 确认 objects to
        // it.
        QCOMPARE(r.c.shown(w), r.c.typed);
        const int said = test::messages().size();

        test::OtherStation other(f.database_path());
        const QStringList before = other.whole_file();
        click(w, "CmdOK");
        QCOMPARE(test::messages().size(), said + 1);
        // The whole sentence is compared, so the message must be that of the check meant and not
        // of another one that happens to fail first.
        QCOMPARE(test::last_message(), r.message);
        QVERIFY(editing(w));
        QCOMPARE(r.c.shown(w), r.c.typed);
        QCOMPARE(other.whole_file(), before);

        r.mend(w);
        click(w, "CmdOK");
        QVERIFY2(!editing(w), qPrintable(test::last_message()));
        QCOMPARE(test::messages().size(), said + 1);
        // After the mend the file must hold the same rows as in the ordinary case of this window,
        // with nothing left over from the refused attempt.
        QCOMPARE(other.rows(r.c.stored_sql), r.c.stored);
    }
};

QTEST_MAIN(TestFailedConfirm)
#include "tst_failed_confirm.moc"
