#include "sheets/custom_kind_sheet.h"

#include "common/editing.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/db_error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "sheets/result_sheet_window.h"
#include "sheets/sheet_catalogue.h"
#include "sheets/sheet_store.h"

#include <QComboBox>

namespace vellidor::sheets {

CustomKindSheet::CustomKindSheet(ResultSheetWindow* window) : QObject(window), window_(window) {
    if (QComboBox* box = window->kind_box()) connect(box, &QComboBox::activated, this, [this] { pick_kind(); });
    connect(window->result_grid(), &grid::Grid::grid_key_down, this,
            [this](int key, Qt::KeyboardModifiers) { on_key(key); });
}

CustomKindSheet::~CustomKindSheet() = default;

SheetStore& CustomKindSheet::store() {
    if (!store_) store_ = std::make_unique<SheetStore>(window_->connection(), window_->spec());
    return *store_;
}

void CustomKindSheet::pick_kind() {
    QComboBox* box = window_->kind_box();
    // Only a sheet being added takes its rows from a kind.
    if (!box || !window_->adding()) return;
    const QString name = box->currentText();
    try {
        const std::optional<QString> code = store().kind_code(name);
        if (!code) {
            // Renamed or deleted since the list was read: the rows stay those of the kind they
            // came from, and so does the name the sheet is saved under.
            dialogs::system_message(QStringLiteral("没有名为“%1”的检验项目种类，请重新选择。").arg(name),
                                    dialogs::Icon::Exclamation, dialogs::Buttons::Ok, window_);
            box->setEditText(window_->header_value(QStringLiteral("jyxm_ms")).toString());
            return;
        }
        const QList<PanelItem> items = store().kind_items(*code);
        if (items.isEmpty()) {
            dialogs::system_message(window_->spec().setup_message, dialogs::Icon::Information, dialogs::Buttons::Ok,
                                    window_);
            window_->cancel_edit();
            return;
        }
        window_->replace_new_sheet_rows([this, &items](const QString& number) { store().insert_kind_rows(number, items); });
    } catch (const db::DbError& e) {
        report_failure(e, window_);
    }
}

void CustomKindSheet::on_key(int key) {
    // Delete inside a cell being typed into edits its text.
    if (key != Qt::Key_Delete || !window_->in_edit_mode() || window_->result_grid()->is_editing()) return;
    try {
        window_->result_grid()->delete_current_row();
    } catch (const db::DbError& e) {
        report_failure(e, window_);
    }
}

}  // namespace vellidor::sheets
