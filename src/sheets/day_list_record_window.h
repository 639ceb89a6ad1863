#pragma once

#include "common/editing.h"
#include "common/record_editing.h"
#include "common/record_print.h"
#include "platform/db/bookmark.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid_column.h"
#include "platform/windows/windows.h"
#include "sheets/header_boxes.h"

#include <QDateTime>
#include <QList>
#include <QVector>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QDateEdit;
class QFrame;
class QLayout;

namespace vellidor {
class DataControl;
class HeaderChecks;
namespace db {
class Connection;
class Recordset;
}  // namespace db
namespace grid {
class Grid;
}
}  // namespace vellidor

namespace vellidor::sheets {

class DayListStore;

// A window of records listed by day: the day list TDBGrid3 over the main data control, the day
// picker DTPicker1 under it, the header boxes Text1 and Combo bound to the same control on the
// window's one connection in batch mode, and the button row run by a RecordEditor. The result
// sheets and the registers are its members; what they share is written here once: the day list
// and its picker (closed while a record is edited), the renewal of a new record's hold while it
// is entered, the close guard, the number and printed mark of the current record, the inputs
// with Enter and the arrow keys, 确认's checks of the number, the name and the submission time,
// and the 确认 / 取消 / 删除 / 查询 moves of the day list.
//
// A member window supplies, from its constructor through build(frame):
//  - build_record_side(): the header boxes into boxes_ (Text1(0) the number, Text1(1) the name,
//    Text1(6) the submission time, Text1(7) the printed mark), the button row through
//    make_button_frame(), the rest of its record side, all bound to data(); the layout it returns
//    takes the width the day list leaves;
//  - arrow_boxes(), and where its layout asks order_inputs() and number_typed();
//  - open_store(), fill_pick_lists() and loaded() for load();
//  - fill_new_record(), delete_current() and the editor's steps that differ (save, discard_edit,
//    print, ...), which RecordForm describes.
//
// The flows differ where the members' records do, and those moments stay the member's steps. A
// result sheet stores its number and rows at 新增, before the window enters adding (may_add),
// since its results are typed into stored rows under the header, and shows them as its record
// moves (show_record, current_changed). A register's record is one row, stored whole by 确认: it
// holds only its number from 新增 (fill_new_record); a pathology register's number is typed, so
// 确认 may refuse a taken one and leave the record open (number_typed, save_refused); and since
// such numbers may repeat, 打印, its mark and 删除 act on the one row, not on a number.
class DayListRecordWindow : public windows::WorkWindow, private RecordForm {
    Q_OBJECT
public:
    ~DayListRecordWindow() override;

    // Places the window, fills the pick lists and lists today's records. Throws db::DbError when
    // they cannot be read.
    void load();

    grid::Grid* day_list() const { return day_grid_; }
    bool in_edit_mode() const;
    bool adding() const;
    // The number jydh of the current record; empty when no record is current.
    QString current_number() const;

protected:
    // What the member's catalogue row gives the frame.
    struct Frame {
        QString data_control;                      // control name of the main data control
        QList<grid::GridColumn> day_list_columns;  // TDBGrid3's
        int day_list_share = 25;                   // percent of the width the day list takes
        dialogs::Icon bad_date_icon = dialogs::Icon::Critical;  // beside a refused submission time
    };

    DayListRecordWindow(const QString& window, const QString& caption, QWidget* parent);
    // Builds the window; the member's constructor calls it once it can answer its steps.
    void build(const Frame& frame);

    // ---- What a member window supplies
    // What the window's placement takes off the work area's height.
    virtual int height_cut_twips() const { return 400; }
    // The right side of the window, as the class comment says.
    virtual QLayout* build_record_side() = 0;
    // Whether the number Text1(0) is typed by the user; else 新增 chooses it.
    virtual bool number_typed() const { return false; }
    // The inputs Enter walks, in the table's order; the member reorders them (and Tab) where its
    // layout asks.
    virtual void order_inputs(QList<QWidget*>& /*inputs*/) {}
    // The text boxes Up and Down walk.
    virtual QList<QWidget*> arrow_boxes() const = 0;
    // load(): the member's store on the window's connection (and whatever else of the member
    // reads on it), kept by the member; fills the pick lists; the end of the load. Throw
    // db::DbError.
    virtual DayListStore& open_store(const std::shared_ptr<db::Connection>& conn) = 0;
    virtual void fill_pick_lists() = 0;
    virtual void loaded() {}
    // 新增: the new row after the day's last, begun in rs, gets its number and defaults. Throws.
    virtual void fill_new_record(db::Recordset& rs) = 0;
    // 删除 of the current record of rs, after the user confirmed it. Throws.
    virtual void delete_current(db::Recordset& rs) = 0;

    // Runs a statement of the member's own on the current record; when it fails (the record
    // changed or deleted elsewhere, its rowid perhaps given to a new record), the day's records
    // are read again, so the list shows what the file holds, the record shown current by itself,
    // none where it is gone (db::Recordset::requery), and the failure goes on to be reported.
    // Throws db::DbError.
    void reading_again_on_failure(const std::function<void()>& step);
    // The record being edited, as the boxes show it, begun again as a new record after the day's
    // records as the file now holds them, and remembered as 新增's is; the window is then adding.
    // Gives the moment it was first added (its report time bgrq). Throws db::DbError.
    QDateTime begin_again_as_new();
    // 确认 of a stored record, before anything is written: whether another station deleted it
    // meanwhile (db::Recordset::Standing: even where another record took over its rowid or its
    // number), remembered for save_refused. Throws db::DbError.
    bool deleted_elsewhere();
    // 打印 of the current record (common/record_print.h): its read for the preview, then, once the
    // preview has closed, its printed mark. 打印 rests while a record is edited, so the window
    // prints only while browsing. rows: the record's rows where the window prints them (a sheet's).
    RecordPrint record_print(db::Recordset* rows = nullptr);
    // save_refused: where the last 确认 found its record deleted elsewhere, keep makes what the
    // window shows a new record (begin_again_as_new) and the user is told, whole, for the next
    // 确认 to store or 取消 to give up; false, with nothing done, for any other refusal.
    bool keep_if_deleted_elsewhere(const std::function<void()>& keep);

    // The pieces the frame made.
    QFrame* make_button_frame();  // the frame of the button row, whose buttons go into buttons_
    DataControl* data() const { return data_; }
    const std::shared_ptr<db::Connection>& conn() const { return conn_; }  // once loaded
    RecordEditor* editor() const { return editor_; }
    QDateEdit* picker() const { return picker_; }

    // ---- The steps every member takes alike; a member that overrides one calls it too.
    bool has_current() const override;
    bool printed() const override;
    void begin_adding() override;
    void editing_begun(EditMode mode) override;
    void editing_changed(bool editing) override;
    bool check_before_saving() override;
    void saved(bool was_adding) override;
    void after_cancel() override;
    void remove() override;
    bool find() override;
    // The record moved to is read again as the file holds it now (another station, or the record
    // query, may have corrected it since the day's list was read); a member showing more under
    // it calls this first. Throws db::DbError.
    void current_changed() override;

    bool refuses_user_close() const override;
    void closeEvent(QCloseEvent* event) override;
    // The window activated shows its record as the file holds it now.
    void changeEvent(QEvent* event) override;

    HeaderBoxes boxes_;  // Text1(index), Combo(index), built by build_record_side()
    ButtonRow buttons_;
    db::Bookmark remembered_;  // the record the window's last 新增 created
    QString renumbered_from_;  // the number the last 确认 found taken and replaced: saved() says so

private:
    void show_day(const db::Query& source);
    void on_day_picked();
    // The values of the current row, by field index.
    QVector<QVariant> shown_values() const;
    // A new row holding values, appended after the list's last record and remembered as 新增's.
    void append_new_row(const QVector<QVariant>& values);
    // While browsing: the current record, and what shows under it, read again from the file.
    // While a record is edited nothing is read again under the user.
    void show_as_stored();

    DataControl* data_ = nullptr;  // AdoprimaryRs, AdoprimaryRS
    std::shared_ptr<db::Connection> conn_;
    DayListStore* store_ = nullptr;  // the member's, once loaded
    grid::Grid* day_grid_ = nullptr;  // TDBGrid3
    QDateEdit* picker_ = nullptr;     // DTPicker1
    RecordEditor* editor_ = nullptr;
    HeaderChecks* checks_ = nullptr;
    bool activated_before_ = false;
    bool deleted_elsewhere_ = false;  // the last refused 确认 found its record deleted elsewhere
};

}  // namespace vellidor::sheets
