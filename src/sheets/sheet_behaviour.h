#pragma once

#include "platform/dialogs/dialogs.h"
#include "sheets/sheet_catalogue.h"
#include "sheets/sheet_print.h"
#include "sheets/sheet_store.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QWidget;

namespace vellidor {
class RecordPrint;
namespace db {
class Connection;
class Recordset;
}  // namespace db
namespace grid {
class Grid;
}
namespace reports {
struct ResultSheetPrint;
}
}  // namespace vellidor

namespace vellidor::sheets {

struct PatientHeader;

// What the result-sheet window offers the behaviour of its member, and the only way a behaviour
// reaches the window: no widget is looked up by name, and the window calls the behaviour at each
// of its moments itself, so no behaviour depends on the order in which signals run.
class SheetSurface {
public:
    virtual const SheetSpec& spec() const = 0;
    // The window: the parent of the behaviour's messages and widgets.
    virtual QWidget* host() = 0;
    // The window's connection and its store on it; both exist once the window has loaded.
    virtual db::Connection& connection() const = 0;
    virtual std::shared_ptr<db::Connection> shared_connection() const = 0;
    virtual SheetStore& store() const = 0;
    // The result grid TDBGrid1 on the body data control.
    virtual grid::Grid* result_grid() const = 0;
    // The box the behaviour asked for under the header boxes (SheetHeader::extra), else nullptr.
    virtual QComboBox* extra_box() const = 0;
    // The patient as the header boxes show it at this moment (sex, age and its unit).
    virtual PatientHeader patient() const = 0;
    virtual bool in_edit_mode() const = 0;
    virtual bool adding() const = 0;
    // The test number of the current sheet; empty when no sheet is current.
    virtual QString current_number() const = 0;
    // The current header row's value of a field as it stands (pending changes included), and a
    // new value for it, shown at once.
    virtual QVariant header_value(const QString& field) const = 0;
    virtual void set_header_value(const QString& field, const QVariant& value) = 0;
    // While a new sheet is added: its rows replaced by what insert stores under the number it is
    // handed, in one write transaction. The sheet keeps its number unless, having held no stored
    // rows so far, another sheet has taken it meanwhile: it then takes the next free one (and
    // says so). Rows typed into are dropped; what the header boxes hold is kept. False, with the
    // failure shown, when nothing changed: the rows shown stay, with what was typed into them.
    virtual bool replace_new_sheet_rows(const std::function<void(const QString& number)>& insert) = 0;
    // 取消, as the button does it.
    virtual void cancel_sheet() = 0;
    // A widget laid over the header boxes (the item picker), shown there only while
    // show_header_overlay(true) holds.
    virtual void set_header_overlay(QWidget* overlay) = 0;
    virtual void show_header_overlay(bool on) = 0;

protected:
    ~SheetSurface() = default;
};

// A combo box a member adds on its own row under the header boxes, bound to a header field.
struct ExtraBox {
    QString caption;
    QString field;
    int caption_columns = 1;  // layout columns the caption spans; the box takes box_columns after it
    int box_columns = 7;
    bool bed_number_after = false;  // Enter reaches 病 床 号 last, after this box
};

// The header boxes as a member has them.
struct SheetHeader {
    QString diagnosis_field = QStringLiteral("lczd");  // the field of 临床诊断 Text1(5)
    QString submission_caption = QStringLiteral("送检时间");  // the caption of Text1(6)
    std::optional<ExtraBox> extra{};
};

// What 新增 stored for a new sheet, or why it stored nothing.
struct AddOutcome {
    std::optional<NewSheet> sheet;  // none: refused, nothing stored
    QString refusal{};              // shown when refused
    dialogs::Icon refusal_icon = dialogs::Icon::Information;
    // The new sheet's rows are stored under its number and read back; false: its rows wait for
    // 确认 (none of the number's stored rows are its own), and its number is checked there.
    bool rows_stored = false;
};

// How one kind of member differs from the family (SheetKind), with the family's way as the
// default at every point. The window attaches the behaviour, builds itself with header() and
// make_over_result_grid(), tells it built(), and then calls it at each of its moments; a call that reads or writes
// the database and says it throws lets db::DbError out to the window's step, which shows it
// (inside 确认 the save is rolled back); the others show their own failures.
class SheetBehaviour {
public:
    virtual ~SheetBehaviour();
    SheetBehaviour(const SheetBehaviour&) = delete;
    SheetBehaviour& operator=(const SheetBehaviour&) = delete;

    // ---- Building, before the window is shown
    virtual SheetHeader header() const { return {}; }
    // The header table's columns the window reads and writes: the family's, header_table_columns().
    virtual const QStringList& header_columns() const;
    // A widget between the header boxes and the result grid; nullptr for none.
    virtual QWidget* make_over_result_grid(QWidget* /*parent*/) { return nullptr; }
    // The surface it works on, handed in before the window builds itself (header() and
    // make_over_result_grid() may read the member's row).
    void attach(SheetSurface& surface) { surface_ = &surface; }
    // The window's widgets are built: the behaviour may build its own over the surface.
    virtual void built() {}

    // ---- The window's moments
    // The end of the load, once the connection and the store exist. Throws db::DbError.
    virtual void loaded() {}
    // 新增: the number and the rows of a new sheet, in the store's one write transaction.
    // Throws db::DbError. The family copies the member's items_taken items of its item table.
    virtual AddOutcome add_sheet(const QDateTime& now);
    // 新增: the new header row, once the window has given it its number and defaults. Throws.
    virtual void new_header(db::Recordset& /*header*/) {}
    // 新增 is done: the new sheet and its rows are shown.
    virtual void sheet_added() {}
    // 修改 has put the current sheet into edit mode.
    virtual void editing_began() {}
    // The sheet being corrected was deleted elsewhere and is kept, as shown, as a new sheet: its
    // rows are those it was corrected with.
    virtual void kept_as_new_sheet() {}
    // A pick from the list of the extra box.
    virtual void extra_box_picked() {}

    // ---- The result grid's events
    // A typed value is about to be taken into the cell.
    virtual void cell_updating(int /*column*/, const QString& /*new_text*/) {}
    virtual void cell_updated(int /*column*/) {}
    virtual void current_row(int /*row*/) {}
    virtual void cell_text_changed(int /*column*/, const QString& /*text*/) {}
    // The family: Delete removes the current row while the sheet is edited (not while a cell is
    // typed into, where it edits the text); 确认 writes the removal, 取消 brings the row back.
    virtual void key_down(int key);
    // The rows of another sheet (a new one included) are shown, or the edit ended: whatever was
    // remembered of typed results starts again from nothing.
    virtual void reset() {}

    // ---- 确认, 取消
    // 确认 or 取消 was clicked in edit mode, before either does anything (a refused 确认 too).
    virtual void edit_closing() {}
    // 确认, after the family's checks and before anything is written (no transaction is open):
    // false refuses it, the user told why, and the sheet stays in edit mode as it stands.
    virtual bool checks_passed() { return true; }
    // 确认, inside the save's transaction, first: the sheet's rows as the user left them, each
    // still the table's row it was read as. Throws.
    virtual void saving(db::Recordset& /*rows*/) {}
    // 确认 failed and rolled back, the window still in edit mode: the rows as they now stand, some
    // perhaps read again as another station left them. Throws.
    virtual void save_failed(db::Recordset& /*rows*/) {}
    // 确认, inside the save's transaction, once the rows are written. Throws.
    virtual void rows_saved(const QString& /*number*/) {}
    // 确认, inside the save's transaction: the header's fee total sfzj, the sum of the rows' fees
    // as now stored (none without rows, or 0 where the member says so). Throws.
    virtual void write_fee(db::Recordset& header, const QString& number);

    // ---- 打印
    // The preview of the current sheet, which may print: every question asked first, then the
    // sheet read through the window's print step (print.read hands the window's connection and
    // the sheet's header rowid) and laid out as the file then holds it. False when the print
    // stopped before the preview (the user was told why; the sheet is not marked printed).
    // Returns when the preview is closed; the window then marks the sheet through print. Throws
    // db::DbError.
    virtual bool print(RecordPrint& print);

protected:
    SheetBehaviour() = default;
    // The title the family's print sets into the designer's L_BT, decided in the print's read of
    // the sheet (print.read, on conn), from the sheet as read (print.printed_value): by default
    // its test type's (TestType::print_title); none keeps the layout's own. Throws db::DbError.
    virtual std::optional<QString> print_title(db::Connection& conn, const RecordPrint& print);

    // A print of the sheet on the member's designer and tables (see sheet_print).
    template <class Print>
    Print print_of() const {
        return sheet_print<Print>(spec().report, spec().header_table, spec().result_table);
    }

    SheetSurface& surface() const { return *surface_; }
    const SheetSpec& spec() const;
    QWidget* host() const;
    // 新增 of the family with the items taken given (see SheetStore::add_sheet).
    AddOutcome store_items(const QDateTime& now, std::optional<int> items_taken);
    static AddOutcome refused(const QString& message, dialogs::Icon icon);

private:
    SheetSurface* surface_ = nullptr;
};

}  // namespace vellidor::sheets
