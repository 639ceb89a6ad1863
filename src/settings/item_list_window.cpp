#include "settings/item_list_window.h"

#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "common/ranges.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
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
    for (const ButtonSpec& b : buttons) {
        if (!*b.name) {
            row->addStretch(1);
            continue;
        }
        auto* button = new QPushButton(QApplication::style()->standardIcon(QStyle::StandardPixmap(b.picture)),
                                       QString::fromUtf8(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setAutoDefault(false);
        button->setFont(font);
        row->addWidget(button);
        buttons_.insert(button->objectName(), button);
    }
    layout->addLayout(row);
}

bool ItemListWindow::can_edit() { return session::shared().can_edit; }
bool ItemListWindow::can_delete() { return session::shared().can_delete; }
QString ItemListWindow::conn_str() { return session::shared().conn_str; }

void ItemListWindow::place() {
    windows::place_in_work_area(this, spec_.height_cut_twips);
    setFixedSize(size());
}

void ItemListWindow::set_grid_permissions(bool add_new, bool update, bool del) {
    grid_->set_allow_add_new(add_new);
    grid_->set_allow_delete(del);
    grid_->set_allow_update(update);
}

void ItemListWindow::show_error(const db::DbError& error) { dialogs::show_error_description(error.description(), this); }

void ItemListWindow::write_pending() {
    grid_->commit_edit();
    if (data_->is_open()) data_->recordset().update_batch();
}

void ItemListWindow::set_basis_and_numbers(bool basis, bool renumber) {
    db::Recordset& rs = data_->recordset();
    if (rs.record_count() <= 0) return;
    const int xc = rs.field_index(QStringLiteral("xc"));
    db::Transaction transaction(data_->connection());
    for (int row = 0; row < rs.record_count(); ++row) {
        if (basis) set_range_basis(rs, row);
        if (renumber) rs.set_value_at(row, xc, row + 1);
    }
    rs.update_batch();
    transaction.commit();
}

void ItemListWindow::reread_after_failure() {
    try {
        // What the failed pass left pending is dropped, not written again by the re-read.
        data_->recordset().cancel_batch();
        data_->refresh();
    } catch (const db::DbError& e) {
        show_error(e);
    }
}

void ItemListWindow::closeEvent(QCloseEvent* event) {
    WorkWindow::closeEvent(event);
    if (!event->isAccepted()) return;
    // A row typed on the new-row line and never left is written, not silently lost.
    try {
        write_pending();
    } catch (const db::DbError& e) {
        show_error(e);
    }
}

}  // namespace vellidor::settings
