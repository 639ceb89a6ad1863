#pragma once

#include "sheets/day_list_record_window.h"
#include "sheets/header_boxes.h"
#include "sheets/sheet_behaviour.h"
#include "sheets/sheet_catalogue.h"

#include <QDateTime>
#include <QList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QStackedWidget;

namespace vellidor::sheets {

class SheetStore;

// The one window of the result-sheet family, configured by its member's catalogue row: the day
// list TDBGrid3 and the header boxes on the header data control AdoprimaryRs, the result grid
// TDBGrid1 on the body data control Adodc_Body_General, both in batch mode on the window's one
// connection, so that 确认 writes a sheet's header, its rows and its fee total as one unit.
//
// A new sheet's number and result rows are stored by 新增 (the store's one write transaction);
// its header only by 确认. The number stays held for the new sheet, the hold renewed while it is
// entered, until 确认, 取消 or the window's closing. 取消 drops the new sheet's rows, or puts
// an edited sheet back as it was stored, since nothing of it was written while it was edited.
// A sheet deleted at another station while it is edited loses nothing typed: 确认 says so and
// keeps it, header and rows, as a new sheet, for the next 确认 to store whole or 取消 to give up.
// 删除 deletes the sheet shown only while its header is stored as it was read.
//
// What differs between members is the behaviour of the member's kind (SheetBehaviour), made from
// the catalogue row; the window offers it the SheetSurface and calls it at each of its moments.
class ResultSheetWindow : public DayListRecordWindow, public SheetSurface {
    Q_OBJECT
public:
    // The behaviour of the member's kind.
    explicit ResultSheetWindow(const SheetSpec& spec, QWidget* parent = nullptr);
    // A given behaviour, in place of the kind's.
    ResultSheetWindow(const SheetSpec& spec, std::unique_ptr<SheetBehaviour> behaviour, QWidget* parent = nullptr);
    ~ResultSheetWindow() override;

    // SheetSurface
    const SheetSpec& spec() const override { return spec_; }
    QWidget* host() override { return this; }
    db::Connection& connection() const override;
    std::shared_ptr<db::Connection> shared_connection() const override { return conn(); }
    SheetStore& store() const override { return *store_; }
    grid::Grid* result_grid() const override { return result_grid_; }
    QComboBox* extra_box() const override { return extra_box_; }
    PatientHeader patient() const override;
    bool in_edit_mode() const override { return DayListRecordWindow::in_edit_mode(); }
    bool adding() const override { return DayListRecordWindow::adding(); }
    QString current_number() const override { return DayListRecordWindow::current_number(); }
    QVariant header_value(const QString& field) const override;
    void set_header_value(const QString& field, const QVariant& value) override;
    bool replace_new_sheet_rows(const std::function<void(const QString& number)>& insert) override;
    void cancel_sheet() override;
    void set_header_overlay(QWidget* overlay) override;
    void show_header_overlay(bool on) override;

private:
    // The window's frame
    int height_cut_twips() const override { return spec_.height_cut_twips; }
    QLayout* build_record_side() override;
    void order_inputs(QList<QWidget*>& inputs) override;
    QList<QWidget*> arrow_boxes() const override;
    DayListStore& open_store(const std::shared_ptr<db::Connection>& conn) override;
    void fill_pick_lists() override;  // throws db::DbError
    void loaded() override { behaviour_->loaded(); }
    void fill_new_record(db::Recordset& rs) override;
    void delete_current(db::Recordset& rs) override;

    void build_header(const SheetHeader& layout);
    void load_rows();
    void on_ward_picked();

    // The sheet's steps, run by the editor.
    bool may_add() override;
    void adding_failed() override;
    void editing_begun(EditMode mode) override;
    void editing_changed(bool editing) override;
    bool check_before_saving() override;
    bool save(bool adding) override;
    void save_failed() override;
    void save_refused() override;
    void keep_as_new_sheet();  // throws db::DbError
    QString settle_new_sheet(const QString& number);
    bool new_sheet_rows_as_read();
    void store_rows_whole(const QString& number, const QString& free);
    void renumber_new_sheet(const QString& number, const QString& free);
    void write_sheet(const QString& number);
    void discard_edit(bool adding) override;
    bool print() override;
    void show_record() override { load_rows(); }
    void current_changed() override;
    void abandon() override;

    const SheetSpec& spec_;
    std::unique_ptr<SheetBehaviour> behaviour_;
    DataControl* body_ = nullptr;  // Adodc_Body_General
    QString rows_number_;          // the sheet whose rows body_ read when the current record changed
    std::unique_ptr<SheetStore> store_;
    grid::Grid* result_grid_ = nullptr;  // TDBGrid1
    QStackedWidget* header_stack_ = nullptr;  // the header boxes, or the overlay laid over them
    QList<HeaderBox> table_;             // the header's boxes: Text1(0) .. Text1(7), Combo(0) .. Combo(7)
    QComboBox* extra_box_ = nullptr;     // Combo(7), where the behaviour asks for it
    bool bed_number_after_ = false;      // Enter reaches the bed number after the extra box
    std::optional<NewSheet> new_sheet_;  // what the 新增 under way stored
    QDateTime added_at_;   // the moment of the last 新增: the day whose numbers it draws from
    // The last 新增 stored the new sheet's rows under its number; without, none of the number's
    // stored rows are its own.
    bool rows_stored_ = false;
};

}  // namespace vellidor::sheets
