#pragma once

#include "common/editing.h"
#include "common/header_checks.h"
#include "common/record_editing.h"
#include "platform/db/query.h"
#include "platform/windows/windows.h"
#include "sheets/header_boxes.h"
#include "sheets/register_catalogue.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>

class QComboBox;
class QDateEdit;

namespace vellidor {
class DataControl;
namespace db {
class Connection;
}
namespace grid {
class Grid;
}
}  // namespace vellidor

namespace vellidor::sheets {

class RegisterStore;
using RecordSource = db::Query;

// The window of a register, configured by its member's catalogue row: the day list TDBGrid3 and
// the boxes Text1 and Combo on one data control AdoprimaryRS, in batch mode on the window's own
// connection, so a record reaches the table only through 确认 (or 删除 and the printed mark),
// and 取消 leaves the stored record as it was.
//
// 确认 checks before anything else: a refused 确认 leaves the window in edit mode with the day
// list still closed, so no other record can be picked while this one waits, and nothing is
// written without its checks. A new record's number is held for it from 新增 until 确认, 取消
// or the window's closing, and checked again inside the save: a daily number another station
// has taken meanwhile (the hold having lapsed) gives way to the next free one; a typed
// pathology number that another record or another window's hold holds is refused. 打印 and its printed mark act on the current
// record alone, even where another record shares its number.
class RegisterWindow : public windows::WorkWindow, private RecordForm {
    Q_OBJECT
public:
    explicit RegisterWindow(const RegisterSpec& spec, QWidget* parent = nullptr);
    ~RegisterWindow() override;

    // Places the window, fills the pick lists and lists today's records. Throws db::DbError when
    // they cannot be read.
    void load();

    const RegisterSpec& spec() const { return spec_; }
    bool in_edit_mode() const;
    bool adding() const;
    // The number of the current record; empty when no record is current.
    QString current_number() const;
    grid::Grid* day_list() const { return day_grid_; }

protected:
    bool refuses_user_close() const override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    QComboBox* combo_with(PickList list) const;
    QString box_text(int index) const;  // Text1(index) as it shows
    void fill_pick_lists();             // throws db::DbError
    void show_day(const RecordSource& source);
    void on_day_picked();
    void on_picked(const RegisterBox& b);

    // The record's steps, run by the editor.
    bool has_current() const override;
    bool printed() const override;
    void begin_adding() override;
    void adding_failed() override;
    void begin_editing() override;
    void editing_begun(EditMode mode) override;
    void editing_changed(bool editing) override;
    bool check_before_saving() override;
    bool save(bool adding) override;
    void save_refused() override;
    void saved(bool was_adding) override;
    void cancel(bool adding) override;
    void after_cancel() override;
    void remove() override;
    bool find() override;
    bool print() override;
    void abandon() override;

    const RegisterSpec& spec_;
    DataControl* data_ = nullptr;  // AdoprimaryRS
    std::shared_ptr<db::Connection> conn_;
    std::unique_ptr<RegisterStore> store_;
    grid::Grid* day_grid_ = nullptr;  // TDBGrid3
    QDateEdit* picker_ = nullptr;     // DTPicker1
    HeaderBoxes header_;              // Text1(index), Combo(index)
    ButtonRow buttons_;
    RecordEditor* editor_ = nullptr;
    HeaderChecks* checks_ = nullptr;
    QVariant remembered_;      // bookmark of the record the window's last 新增 created
    QDateTime added_at_;       // the moment of the last 新增
    bool number_held_ = false; // the 新增 under way holds a number
    QString number_at_edit_;   // the stored number of the record being edited; empty while adding
    QString refused_number_;   // the number the last refused 确认 found taken
    QString renumbered_from_;  // the number the last 确认 found taken and replaced
};

}  // namespace vellidor::sheets
