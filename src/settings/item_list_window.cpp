#include "settings/item_list_window.h"

#include "common/ranges.h"
#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vellidor::settings {

ItemListWindow::ItemListWindow(const ItemListSpec& spec, const QList<ButtonSpec>& buttons, QWidget* parent)
    : WorkWindow(parent), spec_(spec) {
    setObjectName(spec.window);
    setWindowTitle(spec.caption);
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (spec.dialog_frame) flags |= Qt::Dialog;
    setWindowFlags(flags);

    data_ = new DataControl(this);
    data_->setObjectName(spec.data_control);
    data_->set_batch_mode(true);

    auto* layout = new QVBoxLayout(this);
    grid_ = new grid::Grid(this);
    grid_->setObjectName(QStringLiteral("TDBGrid1"));
    grid_->set_columns(spec.columns);
    grid_->set_caption(spec.grid_caption);
    grid_->set_data_control(data_);
    grid_->set_wrap_cell_pointer(spec.wrap_cell_pointer);
    layout->addWidget(grid_, 1);

    auto* row = new QHBoxLayout;
    QFont font = this->font();
    if (!spec.default_button_font) {
        font.setFamily(QString::fromUtf8("宋体"));
        font.setPointSizeF(11.25);
    }
    buttons_ = make_button_row(this, row, buttons, {0, -1, font});
    layout->addLayout(row);
}

void ItemListWindow::make_editor(RecordForm& form, const RecordEditorOptions& options) {
    editor_ = new RecordEditor(this, buttons_, data_, form, options);
    editor_->edit_in_grid({.grid = grid_, .first_field = QStringLiteral("jyxm")});
}

bool ItemListWindow::can_edit() { return session::shared().can_edit; }
bool ItemListWindow::can_delete() { return session::shared().can_delete; }
QString ItemListWindow::conn_str() { return session::shared().conn_str; }

void ItemListWindow::place() {
    windows::place_in_work_area(this, spec_.height_cut_twips);
    setFixedSize(size());
}

void ItemListWindow::write_pending() {
    if (data_->is_open()) data_->recordset().update_batch();
}

void ItemListWindow::set_basis_and_numbers(bool basis, bool renumber) {
    db::Recordset& rs = data_->recordset();
    if (rs.record_count() <= 0) return;
    const int xc = rs.field_index(QStringLiteral("xc"));
    for (int row = 0; row < rs.record_count(); ++row) {
        if (basis) set_range_basis(rs, row);
        if (renumber) rs.set_value_at(row, xc, row + 1);
    }
    rs.update_batch();
}

void ItemListWindow::closeEvent(QCloseEvent* event) {
    WorkWindow::closeEvent(event);
    editor_->window_closed(event);
}

}  // namespace vellidor::settings
