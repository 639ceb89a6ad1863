#pragma once

#include "common/editing.h"
#include "platform/windows/windows.h"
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
struct RecordSource;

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
class RegisterWindow : public windows::WorkWindow {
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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* build_header(QList<QWidget*>& inputs, QList<QWidget*>& memos);
    void build_buttons(QWidget* frame);
    QWidget* box(const RegisterBox& b) const;
    QComboBox* combo_with(PickList list) const;

    void fill_pick_lists();  // throws db::DbError
    void show_day(const RecordSource& source);
    void show_record();
    void update_edit_button();
    void set_editing_ui(bool editing);
    bool has_current() const;
    bool printed() const;
    QString box_text(int index) const;  // Text1(index) as it shows
    bool submission_time_readable() const;
    void check_submission_time();

    void on_day_picked();
    void on_picked(const RegisterBox& b);
    void on_add();
    void on_edit();
    void on_ok();
    void on_cancel();
    void on_delete();
    void on_find();
    void on_print();

    const RegisterSpec& spec_;
    DataControl* data_ = nullptr;  // AdoprimaryRS
    std::shared_ptr<db::Connection> conn_;
    std::unique_ptr<RegisterStore> store_;
    grid::Grid* day_grid_ = nullptr;  // TDBGrid3
    QDateEdit* picker_ = nullptr;     // DTPicker1
    QHash<int, QWidget*> text1_;      // Text1(index): a line or a memo box
    QHash<int, QComboBox*> combo_;    // Combo(index)
    ButtonRow buttons_;
    EditSession* edit_ = nullptr;
    QVariant remembered_;      // bookmark of the record the window's last 新增 created
    QDateTime added_at_;       // the moment of the last 新增
    QString number_at_edit_;   // the stored number of the record being edited; empty while adding
    bool checking_date_ = false;
};

}  // namespace vellidor::sheets
