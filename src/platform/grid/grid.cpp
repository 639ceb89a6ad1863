#include "platform/grid/grid.h"

#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid_delegate.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/recordset_model.h"
#include "platform/windows/windows.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <algorithm>

namespace vellidor::grid {

Grid::Grid(QWidget* parent)
    : QWidget(parent),
      caption_bar_(new QLabel(this)),
      view_(new GridView(this)),
      model_(new RecordsetModel(this)),
      delegate_(new GridDelegate(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    caption_bar_->setObjectName(QStringLiteral("caption_bar"));
    caption_bar_->setAlignment(Qt::AlignCenter);
    caption_bar_->setFrameShape(QFrame::Panel);
    caption_bar_->setFrameShadow(QFrame::Raised);
    caption_bar_->hide();
    layout->addWidget(caption_bar_);
    layout->addWidget(view_, 1);

    view_->setModel(model_);
    view_->set_grid_delegate(delegate_);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // No editing on a click of the current cell: Qt delays that editor and meanwhile drops the
    // keys typed into the cell.
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                           QAbstractItemView::EditKeyPressed);
    // Rows as high as the font's lines (Chinese among them) and a little air: a panel or an
    // antibiotic list of thirty is read whole in a window over the work area.
    const QFontMetrics metrics = view_->fontMetrics();
    view_->verticalHeader()->setDefaultSectionSize(
        std::max(metrics.height(), metrics.boundingRect(QStringLiteral("检验")).height()) + 2);
    view_->verticalHeader()->setMinimumWidth(18);
    view_->key_hook = [this](QKeyEvent* e) { return on_key(e); };
    view_->viewport()->installEventFilter(this);

    connect(view_, &GridView::current_cell_changed, this, &Grid::on_current_cell_changed);
    // A record selector clicked selects its whole row, which the Delete key then deletes.
    connect(view_->verticalHeader(), &QHeaderView::sectionClicked, this, [this](int row) {
        const QModelIndex at = model_->index(row, first_visible_column());
        if (!at.isValid()) return;
        view_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
        if (view_->currentIndex() != at) return;  // the open editor's text was refused
        view_->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
    connect(model_, &RecordsetModel::recordset_attached, this, &Grid::watch_recordset);
    connect(model_, &QAbstractItemModel::modelReset, this, &Grid::sync_view_to_recordset);
    connect(model_, &QAbstractItemModel::modelReset, this, &Grid::fit_columns_to_text);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &Grid::sync_view_to_recordset);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &Grid::sync_view_to_recordset);
    connect(model_, &RecordsetModel::cell_updating, this, &Grid::cell_updating);
    connect(model_, &RecordsetModel::cell_updated, this, &Grid::cell_updated);
    connect(model_, &RecordsetModel::write_failed, this, &Grid::show_failure);
    connect(delegate_, &GridDelegate::text_changed, this, &Grid::cell_text_changed);
    connect(delegate_, &GridDelegate::key_down, this, &Grid::grid_key_down);
    connect(delegate_, &GridDelegate::pick_started, this, [this](int column, int list_row) {
        DataControl* list = drop_down(column);
        if (!list || !list->is_open()) return;
        try {
            list->recordset().move_to(list_row);
        } catch (const db::DbError& e) {
            show_failure(e.description());
        }
    });
    connect(delegate_, &GridDelegate::picked, this, &Grid::row_picked);
}

Grid::~Grid() {
    // Nothing a user typed or moved reaches the rows or the handlers while the grid is being
    // taken apart.
    view_->discard_open_editor();
    disconnect(view_, nullptr, this, nullptr);
    disconnect(model_, nullptr, this, nullptr);
    disconnect(delegate_, nullptr, this, nullptr);
}

void Grid::set_data_control(DataControl* data) {
    data_ = data;
    model_->set_data_control(data);
}

db::Recordset* Grid::recordset() const { return model_->recordset(); }

void Grid::watch_recordset(db::Recordset* rs) {
    disconnect(rs_watch_);
    if (rs) rs_watch_ = connect(rs, &db::Recordset::current_changed, this, &Grid::sync_view_to_recordset);
    sync_view_to_recordset();
}

void Grid::set_columns(const QList<GridColumn>& columns) {
    model_->set_columns(columns);
    for (int i = 0; i < columns.size(); ++i) apply_column_view(i);
    sync_view_to_recordset();
}

const QList<GridColumn>& Grid::columns() const { return model_->columns(); }

int Grid::column_count() const { return model_->columns().size(); }

// Column widths: the layout's widths, spread in proportion over a wider table (the window's
// resize control keeps a layout's proportions), and never narrower than the column's caption
// or the texts of its rows at the grid's font.
void Grid::apply_column_view(int column) {
    const GridColumn& c = model_->columns().at(column);
    view_->setColumnHidden(column, c.hidden);
    if (c.hidden) return;
    if (c.width_twips <= 0) designed_.insert(column, view_->columnWidth(column));
    else designed_.remove(column);
    needed_.insert(column, view_->horizontalHeader()->sectionSizeHint(column));
    spread_columns();
}

// Rows read in: a column whose texts are wider than it grows to show them whole.
void Grid::fit_columns_to_text() {
    for (int column = 0; column < column_count(); ++column) {
        if (view_->isColumnHidden(column)) continue;
        // Through the base, where it is public; the table measures its shown rows.
        const int text = static_cast<const QAbstractItemView*>(view_)->sizeHintForColumn(column);
        needed_.insert(column, std::max(view_->horizontalHeader()->sectionSizeHint(column), text));
    }
    spread_columns();
}

void Grid::spread_columns() {
    int designed_total = 0;
    QHash<int, int> designed;
    for (int column = 0; column < column_count(); ++column) {
        if (view_->isColumnHidden(column)) continue;
        const int twips = columns().at(column).width_twips;
        const int width = twips > 0 ? windows::twips_to_pixels(twips) : designed_.value(column, view_->columnWidth(column));
        designed.insert(column, width);
        designed_total += width;
    }
    if (designed_total <= 0) return;
    const double scale = std::max(1.0, double(view_->viewport()->width()) / designed_total);
    for (auto it = designed.constBegin(); it != designed.constEnd(); ++it)
        view_->setColumnWidth(it.key(), std::max(int(it.value() * scale), needed_.value(it.key())));
}

bool Grid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport() && event->type() == QEvent::Resize) spread_columns();
    return QWidget::eventFilter(watched, event);
}

void Grid::set_column(int column, const GridColumn& config) {
    if (column < 0 || column >= column_count()) return;
    model_->set_column(column, config);
    apply_column_view(column);
}

int Grid::column_of_field(const QString& field) const { return model_->column_of_field(field); }

void Grid::set_caption(const QString& caption) {
    caption_bar_->setText(caption);
    caption_bar_->setVisible(!caption.isEmpty());
    view_->setAccessibleName(caption);
}

QString Grid::caption() const { return caption_bar_->text(); }

void Grid::set_allow_add_new(bool on) {
    model_->set_allow_add_new(on);
    // The new-row line may have gone with the grid's current cell on it (the recordset after its
    // last row): the table then leaves no cell current, rather than the row Qt moves it to.
    sync_view_to_recordset();
}
void Grid::set_enter_column(int column) { view_->set_enter_column(column); }
void Grid::set_enter_walks_cells(bool on) { view_->set_enter_walks_cells(on); }
void Grid::set_click_opens_list(bool on) { view_->set_click_opens_list(on); }
void Grid::set_allow_delete(bool on) { allow_delete_ = on; }
void Grid::set_allow_update(bool on) { model_->set_allow_update(on); }
bool Grid::allow_add_new() const { return model_->allow_add_new(); }
bool Grid::allow_update() const { return model_->allow_update(); }

int Grid::current_row() const {
    const db::Recordset* rs = recordset();
    return rs && rs->has_current() ? rs->position() : -1;
}

int Grid::current_column() const {
    const QModelIndex cur = view_->currentIndex();
    return cur.isValid() ? cur.column() : -1;
}

void Grid::set_current_cell(int row, int column) {
    if (row < 0 || row >= model_->record_rows() || column < 0 || column >= column_count() || view_->isColumnHidden(column))
        return;
    view_->setCurrentIndex(model_->index(row, column));
}

QVariant Grid::value(int column) const {
    const db::Recordset* rs = recordset();
    const int field = model_->field_index(column);
    if (!rs || field < 0 || !rs->has_current()) return {};
    return rs->value_at(rs->position(), field);
}

QString Grid::text(int column) const { return value(column).toString(); }

void Grid::set_value(int column, const QVariant& value) {
    db::Recordset* rs = recordset();
    const int field = model_->field_index(column);
    if (!rs || field < 0) throw db::DbError(QStringLiteral("写入单元格"), {}, QStringLiteral("没有第 %1 列").arg(column));
    if (!rs->has_current()) throw db::DbError(QStringLiteral("写入单元格"), rs->sql(), QStringLiteral("没有当前记录"));
    rs->set_value_at(rs->position(), field, value);
}

QString Grid::display_text(int row, int column) const { return model_->index(row, column).data().toString(); }

bool Grid::delete_current_row() {
    db::Recordset* rs = recordset();
    if (!rs || !rs->has_current()) return false;
    ++delete_requests_;
    // Asked before anything changes: a refused delete leaves the row, and any text being typed
    // into it, as they were.
    if (delete_guard_ && !delete_guard_()) return false;
    view_->discard_open_editor();
    rs->delete_current();
    // The grid's current row stays the recordset's: the row now shown in the deleted one's
    // place, or the last row when it was the last, becomes current.
    if (rs->record_count() > 0) rs->move_to(std::min(rs->position(), rs->record_count() - 1));
    return true;
}

bool Grid::is_editing() const { return view_->is_editing(); }
bool Grid::commit_edit(Refusal said) { return view_->commit_open_editor(said); }
void Grid::cancel_edit() { view_->discard_open_editor(); }
void Grid::refresh_display() { view_->viewport()->update(); }

void Grid::focus_cell(int column) {
    const db::Recordset* rs = recordset();
    if (!rs || !rs->is_open() || column < 0 || column >= column_count()) return;
    const int row = rs->has_current() ? rs->position() : model_->new_row();
    if (row < 0) return;
    view_->setCurrentIndex(model_->index(row, column));
    view_->setFocus(Qt::OtherFocusReason);
}

void Grid::set_drop_down(int column, DataControl* list, const QString& field, const QList<GridColumn>& list_columns,
                         const QString& name) {
    clear_drop_down(column);
    if (!list) return;
    QList<GridColumn> shown = list_columns;
    if (shown.isEmpty()) {
        GridColumn c;
        c.caption = column >= 0 && column < column_count() ? columns().at(column).caption : field;
        c.field = field;
        shown << c;
    }
    int text_column = 0;
    for (int i = 0; i < shown.size(); ++i)
        if (shown[i].field.compare(field, Qt::CaseInsensitive) == 0) text_column = i;
    auto* list_model = new RecordsetModel(this);
    list_model->set_columns(shown);
    list_model->set_data_control(list);
    drop_down_models_.insert(column, list_model);
    drop_down_sources_.insert(column, list);
    delegate_->set_drop_down(column, list_model, text_column, name);
}

void Grid::clear_drop_down(int column) {
    delegate_->clear_drop_down(column);
    drop_down_sources_.remove(column);
    if (RecordsetModel* m = drop_down_models_.take(column)) m->deleteLater();
}

DataControl* Grid::drop_down(int column) const { return drop_down_sources_.value(column).data(); }

int Grid::first_visible_column() const {
    for (int i = 0; i < column_count(); ++i)
        if (!view_->isColumnHidden(i)) return i;
    return 0;
}

void Grid::sync_view_to_recordset() {
    if (syncing_ || model_->structure_changing()) return;
    QScopedValueRollback<bool> guard(syncing_, true);
    const db::Recordset* rs = recordset();
    int target = -1;
    if (rs && rs->is_open()) {
        const int pos = rs->position();
        if (rs->has_current()) target = pos;
        else if (pos >= model_->record_rows()) target = model_->new_row();
        else if (pos >= 0) target = pos;  // the gap a deleted row left: the row now in its place
    }
    const QModelIndex cur = view_->currentIndex();
    if (target < 0) {
        if (cur.isValid()) {
            view_->discard_open_editor();
            view_->selectionModel()->clearCurrentIndex();
            view_->selectionModel()->clearSelection();
        }
        return;
    }
    if (cur.isValid() && cur.row() == target) return;
    view_->discard_open_editor();
    const int column = cur.isValid() ? cur.column() : first_visible_column();
    view_->selectionModel()->setCurrentIndex(model_->index(target, column), QItemSelectionModel::ClearAndSelect);
}

void Grid::on_current_cell_changed(const QModelIndex& current, const QModelIndex& previous) {
    if (model_->structure_changing()) return;  // the rows are being re-told; the recordset leads
    db::Recordset* rs = recordset();
    if (!syncing_ && rs && rs->is_open() && current.isValid()) {
        const int target = current.row() == model_->new_row() ? rs->record_count() : current.row();
        const bool there = target == rs->record_count() ? rs->eof() : rs->has_current() && rs->position() == target;
        if (!there) {
            try {
                rs->move_to(target);
            } catch (const db::DbError& e) {
                show_failure(e.description());
                sync_view_to_recordset();
                return;
            }
        }
    }
    if (current.isValid() && (current.row() != previous.row() || current.column() != previous.column()))
        emit current_row_event(current.row());
}

bool Grid::on_key(QKeyEvent* event) {
    // A key an editor left unused comes up to the table; the editor has reported it already.
    if (view_->is_editing()) return false;
    const int deletes_before = delete_requests_;
    emit grid_key_down(event->key(), event->modifiers());
    db::Recordset* rs = recordset();
    if (!rs) return false;
    const QModelIndex cur = view_->currentIndex();
    // A handler of the key that deleted a row, or was refused, has dealt with the Delete key.
    if (event->key() == Qt::Key_Delete && deletes_before != delete_requests_) return true;
    if (event->key() == Qt::Key_Delete && allow_delete_ && cur.isValid() && cur.row() != model_->new_row() &&
        view_->selectionModel()->isRowSelected(cur.row(), {})) {
        try {
            delete_current_row();
        } catch (const db::DbError& e) {
            show_failure(e.description());
        }
        return true;
    }
    if (wrap_cell_pointer_ && cur.isValid() && event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Right || event->key() == Qt::Key_Left)) {
        QList<int> shown;
        for (int c = 0; c < column_count(); ++c)
            if (!view_->isColumnHidden(c)) shown << c;
        const bool right = event->key() == Qt::Key_Right;
        if (!shown.isEmpty() && cur.column() == (right ? shown.last() : shown.first())) {
            const int row = cur.row() + (right ? 1 : -1);
            if (row >= 0 && row < model_->rowCount())
                view_->setCurrentIndex(model_->index(row, right ? shown.first() : shown.last()));
            return true;
        }
    }
    if (event->key() == Qt::Key_Escape && !view_->is_editing() && rs->has_current() && rs->is_pending(rs->position())) {
        rs->cancel_update();  // the row's unwritten change is dropped; an unwritten new row goes
        return true;
    }
    return false;
}

void Grid::show_failure(const QString& description) { dialogs::show_error_description(description, window()); }

}  // namespace vellidor::grid
