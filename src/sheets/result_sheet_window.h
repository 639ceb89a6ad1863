#pragma once

#include "common/editing.h"
#include "common/record_editing.h"
#include "platform/db/query.h"
#include "platform/windows/windows.h"
#include "sheets/header_boxes.h"
#include "sheets/sheet_behaviour.h"
#include "sheets/sheet_catalogue.h"

#include <QDateTime>
#include <QList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace vellidor {
class DataControl;
class HeaderChecks;
namespace db {
class Connection;
}
namespace grid {
class Grid;
}
}  // namespace vellidor

namespace vellidor::sheets {

class SheetStore;
using RecordSource = db::Query;

// The one window of the result-sheet family, configured by its member's catalogue row: the day
// list TDBGrid3 and the header boxes on the header data control AdoprimaryRs, the result grid
// TDBGrid1 on the body data control Adodc_Body_General, both in batch mode on the window's one
// connection, so that 确认 writes a sheet's header, its rows and its fee total as one unit.
//
// A new sheet's number and result rows are stored by 新增 (the store's one write transaction);
// its header only by 确认. The number stays held for the new sheet, the hold renewed while it is
// entered, until 确认, 取消 or the window's closing. 取消 drops the new sheet's rows, or puts
// an edited sheet back as it was stored, since nothing of it was written while it was edited.
//
// What differs between members is the behaviour of the member's kind (SheetBehaviour), made from
// the catalogue row; the window offers it the SheetSurface and calls it at each of its moments.
class ResultSheetWindow : public windows::WorkWindow, public SheetSurface, private RecordForm {
    Q_OBJECT
public:
    // The behaviour of the member's kind.
    explicit ResultSheetWindow(const SheetSpec& spec, QWidget* parent = nullptr);
    // A given behaviour, in place of the kind's.
    ResultSheetWindow(const SheetSpec& spec, std::unique_ptr<SheetBehaviour> behaviour, QWidget* parent = nullptr);
    ~ResultSheetWindow() override;

    // Places the window, fills the pick lists and lists today's sheets. Throws db::DbError when
    // they cannot be read.
    void load();

    grid::Grid* day_list() const { return day_grid_; }

    // SheetSurface
    const SheetSpec& spec() const override { return spec_; }
    QWidget* host() override { return this; }
    db::Connection& connection() const override;
    std::shared_ptr<db::Connection> shared_connection() const override { return conn_; }
    SheetStore& store() const override { return *store_; }
    grid::Grid* result_grid() const override { return result_grid_; }
    QComboBox* extra_box() const override { return extra_box_; }
    PatientHeader patient() const override;
    bool in_edit_mode() const override;
    bool adding() const override;
    QString current_number() const override;
    QVariant header_value(const QString& field) const override;
    void set_header_value(const QString& field, const QVariant& value) override;
    bool replace_new_sheet_rows(const std::function<void(const QString& number)>& insert) override;
    void cancel() override;
    void set_header_overlay(QWidget* overlay) override;
    void show_header_overlay(bool on) override;

protected:
    bool refuses_user_close() const override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void build_header(const SheetHeader& layout);

    void fill_pick_lists();  // throws db::DbError
    void show_day(const RecordSource& source);
    void load_rows();
    void set_editing_ui(bool editing);
    void on_day_picked();
    void on_ward_picked();
    void mark_printed(const QString& number);  // throws db::DbError

    // The sheet's steps, run by the editor.
    bool has_current() const override;
    bool printed() const override;
    bool may_add() override;
    void begin_adding() override;
    void adding_failed() override;
    void editing_begun(EditMode mode) override;
    void editing_changed(bool editing) override { set_editing_ui(editing); }
    bool check_before_saving() override;
    bool save(bool adding) override;
    void saved(bool was_adding) override;
    void cancel(bool adding) override;
    void after_cancel() override;
    void remove() override;
    bool find() override;
    bool print() override;
    void show() override { load_rows(); }
    void current_changed() override { load_rows(); }
    void abandon() override;

    const SheetSpec& spec_;
    std::unique_ptr<SheetBehaviour> behaviour_;
    DataControl* header_ = nullptr;  // AdoprimaryRs
    DataControl* body_ = nullptr;    // Adodc_Body_General
    std::shared_ptr<db::Connection> conn_;
    std::unique_ptr<SheetStore> store_;
    grid::Grid* day_grid_ = nullptr;     // TDBGrid3
    grid::Grid* result_grid_ = nullptr;  // TDBGrid1
    QDateEdit* picker_ = nullptr;        // DTPicker1
    QStackedWidget* header_stack_ = nullptr;  // the header boxes, or the overlay laid over them
    QList<HeaderBox> table_;             // the header's boxes: Text1(0) .. Text1(7), Combo(0) .. Combo(7)
    HeaderBoxes boxes_;
    QComboBox* extra_box_ = nullptr;     // Combo(7), where the behaviour asks for it
    ButtonRow buttons_;
    RecordEditor* editor_ = nullptr;
    HeaderChecks* checks_ = nullptr;
    std::optional<NewSheet> new_sheet_;  // what the 新增 under way stored
    QVariant remembered_;  // bookmark of the sheet the window's last 新增 created
    QDateTime added_at_;   // the moment of the last 新增: the day whose numbers it draws from
    // The last 新增 stored the new sheet's rows under its number; without, none of the number's
    // stored rows are its own.
    bool rows_stored_ = false;
    QString renumbered_from_;  // the number the last 确认 found taken and replaced
};

}  // namespace vellidor::sheets
