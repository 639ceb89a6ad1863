#include "sheets/custom_kind_sheet.h"

#include "common/editing.h"
#include "common/kind_title.h"
#include "common/record_print.h"
#include "platform/dialogs/dialogs.h"
#include "reports/result_sheet_print.h"
#include "sheets/sheet_catalogue.h"
#include "sheets/sheet_store.h"

#include <QComboBox>

namespace vellidor::sheets {

CustomKindSheet::CustomKindSheet(Results results)
    : RangedSheet(results == Results::Ranged ? std::optional(DerivedItems::None) : std::nullopt) {}

CustomKindSheet::~CustomKindSheet() = default;

SheetHeader CustomKindSheet::header() const {
    // The kind, on its own row under the header boxes, names the sheet (jyxm_ms).
    SheetHeader h;
    h.extra = ExtraBox{.caption = QStringLiteral("按\"新增\"后,请选择检验项目种类:"),
                       .field = QStringLiteral("jyxm_ms"),
                       .caption_columns = 2,
                       .box_columns = 4};
    return h;
}

void CustomKindSheet::loaded() { set_entries(surface().extra_box(), surface().store().kind_names()); }

// The rows come with the kind picked after 新增: the new sheet holds its number only.
AddOutcome CustomKindSheet::add_sheet(const QDateTime& now) { return store_items(now, 0); }

void CustomKindSheet::sheet_added() { rows_kind_.clear(); }

// The rows stay those of the kind the stored sheet named.
void CustomKindSheet::kept_as_new_sheet() {
    if (QComboBox* box = surface().extra_box()) rows_kind_ = box->currentText();
}

void CustomKindSheet::extra_box_picked() {
    QComboBox* box = surface().extra_box();
    // Only a sheet being added takes its rows from a kind.
    if (!box || !surface().adding()) return;
    const QString name = box->currentText();
    SheetStore& store = surface().store();
    bool stored = false;
    guarded(host(), [&] {
        const std::optional<QString> code = store.kind_code(name);
        if (!code) {
            // Renamed or deleted since the list was read.
            dialogs::system_message(QStringLiteral("没有名为“%1”的检验项目种类，请重新选择。").arg(name),
                                    dialogs::Icon::Exclamation, dialogs::Buttons::Ok, host());
            return;
        }
        const QList<PanelItem> items = store.kind_items(*code);
        if (items.isEmpty()) {
            dialogs::system_message(spec().setup_message, dialogs::Icon::Information, dialogs::Buttons::Ok, host());
            surface().cancel_sheet();
            return;
        }
        stored = surface().replace_new_sheet_rows([&](const QString& number) { store.insert_kind_rows(number, items); });
    });
    if (stored) rows_kind_ = name;
    // Whatever stopped the pick, the rows are still those of the kind they came from, and so is
    // the name the sheet is saved under.
    else if (surface().adding()) box->setEditText(rows_kind_);
}

// However the box came to name another kind (typed over without a pick), a new sheet is never
// stored under a kind whose rows it does not have. A saved sheet's rows are not replaced by a
// pick, and its kind may be named anew.
bool CustomKindSheet::checks_passed() {
    QComboBox* box = surface().extra_box();
    if (!box || !surface().adding() || box->currentText() == rows_kind_) return true;
    const QString named = box->currentText();
    const QString message =
        rows_kind_.isEmpty()
            ? QStringLiteral("检验项目种类“%1”的项目还没有加入本单，请在列表中选择检验项目种类。").arg(named)
            : QStringLiteral("结果行是检验项目种类“%1”的项目，与“%2”不符，请在列表中重新选择检验项目种类。")
                  .arg(rows_kind_, named);
    dialogs::system_message(message, dialogs::Icon::Exclamation, dialogs::Buttons::Ok, host());
    return false;
}

std::optional<QString> CustomKindSheet::print_title(db::Connection& conn, const RecordPrint& print) {
    // The kind the sheet read for the print names, as stored then: not the kind box, which shows
    // the sheet as it was before another station's save landed.
    return kind_print_title(conn, spec().settings<CustomKindSpec>().kind_table,
                            print.printed_value(QStringLiteral("jyxm_ms")).toString());
}

}  // namespace vellidor::sheets
