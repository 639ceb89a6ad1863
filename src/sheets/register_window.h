#pragma once

#include "sheets/day_list_record_window.h"
#include "sheets/header_boxes.h"
#include "sheets/register_catalogue.h"

#include <QDateTime>
#include <QString>
#include <memory>

class QComboBox;

namespace vellidor::db {
class Connection;
class Recordset;
}  // namespace vellidor::db

namespace vellidor::sheets {

class RegisterStore;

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
// record alone, even where another record shares its number, and with 删除 only while it is
// stored as read. A record deleted elsewhere while it is edited loses nothing typed: 确认 says
// so and keeps it as a new record, for the next 确认 to store whole or 取消 to give up.
class RegisterWindow : public DayListRecordWindow {
    Q_OBJECT
public:
    explicit RegisterWindow(const RegisterSpec& spec, QWidget* parent = nullptr);
    ~RegisterWindow() override;

    const RegisterSpec& spec() const { return spec_; }

private:
    // The window's frame
    QLayout* build_record_side() override;
    bool number_typed() const override { return !spec_.taken_number_message.isEmpty(); }
    void order_inputs(QList<QWidget*>& inputs) override;
    QList<QWidget*> arrow_boxes() const override;
    DayListStore& open_store(const std::shared_ptr<db::Connection>& conn) override;
    void fill_pick_lists() override;  // throws db::DbError
    void fill_new_record(db::Recordset& rs) override;
    void delete_current(db::Recordset& rs) override;

    QComboBox* combo_with(PickList list) const;
    QString box_text(int index) const;  // Text1(index) as it shows
    void on_picked(const RegisterBox& b);

    // The record's steps, run by the editor.
    void adding_failed() override;
    void begin_editing() override;
    bool save(bool adding) override;
    void save_refused() override;
    void discard_edit(bool adding) override;
    bool print() override;
    void abandon() override;
    void keep_as_new_record();  // throws db::DbError

    const RegisterSpec& spec_;
    std::unique_ptr<RegisterStore> store_;
    QDateTime added_at_;       // the moment of the last 新增
    bool number_held_ = false; // the 新增 under way holds a number
    QString number_at_edit_;   // the stored number of the record being edited; empty while adding
    QString refused_number_;   // the number the last refused 确认 found taken
};

}  // namespace vellidor::sheets
