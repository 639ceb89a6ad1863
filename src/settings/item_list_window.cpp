/*
 * Builds the window the item-list forms share, with grid, data control and buttons set up from one
 * ItemListSpec. The constructor reads no rows: the derived form gives the data control its
 * connection and query in load. On 确认 a form calls write_pending before set_basis_and_numbers, so
 * that the second pass also covers the rows just typed.
 */
#include "settings/item_list_window.h"

#include "common/ranges.h"
#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vellidor::settings {

ItemListWindow::ItemListWindow(const ItemListSpec& spec, const QList<ButtonSpec>& buttons, QWidget* parent)
    : SettingsListWindow(parent), spec_(spec) {
    setObjectName(spec.window);
    setWindowTitle(spec.caption);
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (spec.dialog_frame) flags |= Qt::Dialog;
    setWindowFlags(flags);

    data_ = new DataControl(this);
    data_->setObjectName(spec.data_control);
    // Set before any rows are loaded, so that no edit is written on its own when the cursor leaves
    // a row.
    data_->set_batch_mode(true);

    grid()->set_columns(spec.columns);
    grid()->set_caption(spec.grid_caption);
    grid()->set_data_control(data_);
    grid()->set_wrap_cell_pointer(spec.wrap_cell_pointer);

    auto* row = new QHBoxLayout;
    QFont font = this->font();
    if (!spec.default_button_font) {
        font.setFamily(QString::fromUtf8("宋体"));
        font.setPointSizeF(11.25);
    }
    set_buttons(make_button_row(this, row, buttons, {{}, -1, font}));
    outer_layout()->addLayout(row);
}

void ItemListWindow::make_editor(const RecordEditorOptions& options) {
    SettingsListWindow::make_editor(data_, options, {.first_field = QStringLiteral("jyxm")});
}

QString ItemListWindow::conn_str() { return session::shared().conn_str; }

void ItemListWindow::write_pending() {
    if (data_->is_open()) data_->recordset().update_batch();
}

void ItemListWindow::set_basis_and_numbers(db::Recordset& rows, bool basis, bool renumber) {
    // An empty list ends here, before the field lookup and the write.
    if (rows.record_count() <= 0) return;
    const int xc = rows.field_index(QStringLiteral("xc"));
    for (int row = 0; row < rows.record_count(); ++row) {
        if (basis) set_range_basis(rows, row);
        // Rows count from 0 and numbers from 1, so three rows numbered 2, 2 and 7 become 1, 2 and
        // 3.
        if (renumber) rows.set_value_at(row, xc, row + 1);
    }
    rows.update_batch();
}

}  // namespace vellidor::settings
