#pragma once

#include "common/editing.h"
#include "platform/windows/windows.h"
#include "sheets/result_entry_hooks.h"
#include "sheets/sheet_branch_hooks.h"
#include "sheets/sheet_catalogue.h"

#include <QDateTime>
#include <QList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QStackedWidget;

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

class ItemSetOptions;
class SheetStore;
struct RecordSource;

// The one window of the result-sheet family, configured by its member's catalogue row: the day
// list TDBGrid3 and the header boxes on the header data control AdoprimaryRs, the result grid
// TDBGrid1 on the body data control Adodc_Body_General, both in batch mode on the window's one
// connection, so that 确认 writes a sheet's header, its rows and its fee total as one unit.
//
// A new sheet's number and result rows are stored by 新增 (the store's one write transaction);
// its header only by 确认. The number stays held for the new sheet, the hold renewed while it is
// entered, until 确认, 取消 or the window's closing. 取消 drops the new sheet's rows, or puts
// an edited sheet back as it was stored, since nothing of it was written while it was edited.
class ResultSheetWindow : public windows::WorkWindow {
    Q_OBJECT
public:
    explicit ResultSheetWindow(const SheetSpec& spec, QWidget* parent = nullptr);
    ~ResultSheetWindow() override;

    // Places the window, fills the pick lists and lists today's sheets. Throws db::DbError when
    // they cannot be read.
    void load();

    const SheetSpec& spec() const { return spec_; }
    bool in_edit_mode() const;
    bool adding() const;
    // The test number of the current sheet; empty when no sheet is current.
    QString current_number() const;

    // What the entry rules work on: the result grid, the header boxes they read (age Text1(2),
    // age unit Combo(0), sex Combo(1), as shown at this moment) and the window's connection.
    grid::Grid* result_grid() const { return result_grid_; }
    grid::Grid* day_list() const { return day_grid_; }
    QString age_text() const;
    QString age_unit_text() const;
    QString sex_text() const;
    db::Connection& connection() const;
    std::shared_ptr<db::Connection> shared_connection() const { return conn_; }
    // The entry rules' call points (see EntryHooks); replaces the hooks set before.
    void set_entry_hooks(EntryHooks hooks);
    // The steps a branch takes over (see BranchHooks); replaces the hooks set before.
    void set_branch_hooks(BranchHooks hooks);
    // A widget that may be laid over the header boxes (the item picker of a combination sheet),
    // shown there only while show_header_overlay(true) holds.
    void set_header_overlay(QWidget* overlay);
    void show_header_overlay(bool on);

    // The kind box Combo(7) of a custom-kind member, bound to jyxm_ms; nullptr on other members.
    QComboBox* kind_box() const { return kind_box_; }
    // The current header row's value of a field as it stands (pending changes included).
    QVariant header_value(const QString& field) const;
    // While a new sheet is added: its rows replaced by what insert stores under the number it
    // is handed, in one write transaction. The sheet keeps its number unless, having held no
    // stored rows so far, another sheet has taken it meanwhile: it then takes the next free one
    // (and says so). Rows typed into are dropped; what the header boxes hold is kept. False,
    // with the failure shown, when nothing changed.
    bool replace_new_sheet_rows(const std::function<void(const QString& number)>& insert);
    // 取消, as the button does it.
    void cancel_edit() { on_cancel(); }

signals:
    // 确认 or 取消 was clicked in edit mode, before either does anything (a refused 确认 too).
    void edit_closing();

protected:
    bool refuses_user_close() const override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* build_header();
    void build_buttons(QWidget* frame);

    void fill_pick_lists();  // throws db::DbError
    void show_day(const RecordSource& source);
    void show_sheet();
    void load_rows();
    void update_edit_button();
    void set_editing_ui(bool editing);
    bool has_current() const;
    bool printed() const;
    bool submission_time_readable() const;
    void check_submission_time();
    void reset_entry();

    void on_header_moved();
    void on_day_picked();
    void on_ward_picked();
    void on_add();
    void on_edit();
    void on_ok();
    void on_cancel();
    void on_delete();
    void on_find();
    void on_print();
    void mark_printed(const QString& number);  // throws db::DbError

    const SheetSpec& spec_;
    DataControl* header_ = nullptr;  // AdoprimaryRs
    DataControl* body_ = nullptr;    // Adodc_Body_General
    std::shared_ptr<db::Connection> conn_;
    std::unique_ptr<SheetStore> store_;
    grid::Grid* day_grid_ = nullptr;     // TDBGrid3
    grid::Grid* result_grid_ = nullptr;  // TDBGrid1
    QDateEdit* picker_ = nullptr;        // DTPicker1
    QStackedWidget* header_stack_ = nullptr;  // the header boxes, or the overlay laid over them
    QVector<QLineEdit*> text1_;          // Text1(0) .. Text1(7)
    QVector<QComboBox*> combo_;          // Combo(0) .. Combo(6); Combo(7), the organism, on a susceptibility sheet
    ButtonRow buttons_;
    EditSession* edit_ = nullptr;
    EntryHooks hooks_;
    QVariant remembered_;  // bookmark of the sheet the window's last 新增 created
    QDateTime added_at_;   // the moment of the last 新增: the day whose numbers it draws from
    bool checking_date_ = false;
    ItemSetOptions* item_sets_ = nullptr;  // the member's item sets over the result grid, if any
    bool added_without_rows_ = false;      // the last 新增 stored no rows: none of the number's are its own
    BranchHooks branch_;
    QComboBox* kind_box_ = nullptr;    // Combo(7) of a custom-kind member
};

}  // namespace vellidor::sheets
