#pragma once

#include "analysis/record_query_store.h"
#include "analysis/register_query_catalogue.h"
#include "analysis/window_registration.h"
#include "common/record_editing.h"
#include "platform/windows/windows.h"
#include "sheets/derived_rows.h"

#include <QMap>
#include <QVariant>
#include <functional>
#include <memory>

class QComboBox;

namespace vellidor {
class DataControl;
class EditSession;
class RecordEditor;
namespace db {
class Connection;
class Recordset;
}
namespace grid {
class Grid;
}
}  // namespace vellidor

namespace vellidor::analysis {

class ListedSheets;
class SearchFrame;
class StatisticsStore;

// The cross-section record query: finds copied sheets in hz_sftj_rpt, opens the picked sheet's
// header and result rows in its own tables, and corrects, deletes and reprints it. Correcting
// and deleting are checked against the user's rights when the button is pressed, the refusal
// said; the record editor then runs 修改, 确认 (one transaction, one failure report) and 删除.
// may_open tells which sheet windows the user may open: a correction of a sheet deleted elsewhere
// is stored as a new sheet only for a user who may enter that kind of sheet.
class RecordQueryForm : public windows::WorkWindow, private RecordForm {
    Q_OBJECT
public:
    explicit RecordQueryForm(MayOpen may_open, QWidget* parent = nullptr);
    ~RecordQueryForm() override;

    // Places the window, sets the period and fills the pick lists. Throws db::DbError.
    void load();

protected:
    bool refuses_user_close() const override;

private:
    void build();
    void combo_load();
    void bring_copies_up_to_date();

    void on_search();
    // The list read again with the search it holds, the sheets its entries name first
    // (ListedSheets), after a refusal: the entry shown stays current by itself, as the file now
    // holds it, or none is where its copy is gone (db::Recordset::requery). Throws db::DbError.
    void read_list_again();
    // Shows the sheet of the entry picked, the one its number named when the list was read; where
    // that sheet was deleted elsewhere (another sheet perhaps under its number, its report time
    // and its rowid since), nothing shows, the entry's copy goes with it, the list is read again
    // and DbError says so. Throws.
    void on_pick();
    void drop_copy_of_sheet_gone();
    bool sheet_still_stored() const;  // throws db::DbError
    // A correction of a sheet deleted elsewhere: kept, whole, for the next 确认 to store as a new
    // sheet (store_kept_sheet); closing the window gives it up.
    void keep_as_new_sheet();
    void store_kept_sheet();
    // Whether the user may enter sheets of the type in its own window (the right of the tool that
    // opens one), and so store a new one.
    bool may_enter(const TestType& type) const;
    // A correction of a sheet deleted elsewhere that the user may not store as a new sheet: said,
    // and kept on screen as typed, in edit mode, until the window is left.
    void keep_on_screen();

    // The record editor's steps over the sheet shown. There is no 新增 or 取消: a correction
    // ends only through 确认.
    bool has_current() const override;
    bool printed() const override;
    void begin_adding() override {}
    bool check_before_saving() override;
    bool save(bool adding) override;
    void save_refused() override;
    void save_failed() override;
    void saved(bool was_adding) override;
    void discard_edit(bool) override;
    void remove() override;
    void on_print();

    // The sheet whose header row head reads, with its result rows, or nothing (no pick yet, a kind
    // the window opens nothing of, or deleted).
    void show_sheet(const TestType* type, const db::Query& head);
    // The sheet shown, kept by itself, as the file now holds it, its rows with it; none where it is
    // gone (deleted elsewhere, even where another sheet took its rowid or number since). Throws
    // db::DbError.
    void show_sheet_as_stored();
    void clear_sheet();

    // The recomputation while results are corrected.
    void on_result_updated(int column);
    void apply_every_derived_row();
    void compute_derived_items();
    static void write_derived_value(db::Recordset& rows, int row, double value);

    MayOpen may_open_;
    std::shared_ptr<db::Connection> conn_;
    std::unique_ptr<StatisticsStore> lists_;
    RecordSearch searched_;                 // what the list holds
    std::unique_ptr<ListedSheets> listed_;  // the sheets the list names
    RecordEditor* editor_ = nullptr;
    EditSession* session_ = nullptr;  // the editor's
    DataControl* list_ = nullptr;    // Ado_Hz
    DataControl* header_ = nullptr;  // AdoprimaryRs
    DataControl* rows_ = nullptr;    // Adodc_Body_General
    grid::Grid* list_grid_ = nullptr;     // TDBGrid3
    grid::Grid* numeric_grid_ = nullptr;  // TDBGrid1
    grid::Grid* qualitative_grid_ = nullptr;  // TDBGrid2
    QMap<PanelField::List, QComboBox*> panel_lists_;  // the header frame's pick lists
    SearchFrame* search_ = nullptr;                   // FR1

    const TestType* shown_ = nullptr;  // the sheet's type while one is shown
    QString shown_jydh_;
    bool rereading_list_ = false;  // the list is read again after a pick of a deleted sheet
    bool removing_ = false;  // 删除 is under way: the list moves without a pick
    bool kept_as_new_ = false;  // the sheet shown was deleted elsewhere and is kept to be stored anew
    bool kept_on_screen_ = false;  // deleted elsewhere, and kept only to be seen (keep_on_screen)
    QString renumbered_from_;   // the number the kept sheet found taken, once it is stored
    sheets::DerivedRows derived_rows_;
};

}  // namespace vellidor::analysis
