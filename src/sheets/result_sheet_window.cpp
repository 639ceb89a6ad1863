#include "sheets/result_sheet_window.h"

#include "common/date_text.h"
#include "common/session.h"
#include "common/text.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/system/clock.h"
#include "sheets/result_entry.h"
#include "sheets/sheet_as_read.h"
#include "sheets/sheet_kinds.h"
#include "sheets/sheet_store.h"
#include "sheets/sheet_widgets.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vellidor::sheets {

namespace {



// The fourteen boxes every member has, the member's own box on a row under them, and the
// printed mark, which the window lays by its buttons. In this order Tab and Enter walk them.
QList<HeaderBox> sheet_boxes(const SheetHeader& layout) {
    QList<HeaderBox> boxes = patient_header_boxes(layout.diagnosis_field, layout.submission_caption);
    if (layout.extra) {
        HeaderBox extra = combo_box(7, "", "", 4, 0);
        extra.column = layout.extra->field;
        extra.caption = layout.extra->caption;
        extra.label_columns = layout.extra->caption_columns;
        extra.span = (layout.extra->caption_columns + layout.extra->box_columns) / 2;
        boxes << extra;
    }
    HeaderBox mark = holder_box(7, "prt", "印否");
    mark.points = 9.75;
    return boxes << mark;
}

}  // namespace

ResultSheetWindow::ResultSheetWindow(const SheetSpec& spec, QWidget* parent)
    : ResultSheetWindow(spec, make_sheet_behaviour(spec.kind), parent) {}

ResultSheetWindow::ResultSheetWindow(const SheetSpec& spec, std::unique_ptr<SheetBehaviour> behaviour, QWidget* parent)
    : DayListRecordWindow(spec.window, spec.caption, parent), spec_(spec), behaviour_(std::move(behaviour)) {
    behaviour_->attach(*this);
    build({.data_control = QStringLiteral("AdoprimaryRs"),
           .day_list_columns = spec_.day_list_columns,
           .day_list_share = 24,
           .bad_date_icon = spec_.bad_date_icon});

    // Deleting a stored row while the sheet is corrected needs the right to delete.
    editor()->guard_row_deletes(result_grid_);
    if (extra_box_) connect(extra_box_, &QComboBox::activated, this, [this] { behaviour_->extra_box_picked(); });
    connect(boxes_.combo.value(2), &QComboBox::activated, this, &ResultSheetWindow::on_ward_picked);
    // The result grid's events go to the member's behaviour.
    connect(result_grid_, &grid::Grid::cell_updating, this,
            [this](int column, const QString& text, bool*) { behaviour_->cell_updating(column, text); });
    connect(result_grid_, &grid::Grid::cell_updated, this, [this](int column) { behaviour_->cell_updated(column); });
    connect(result_grid_, &grid::Grid::current_row_event, this, [this](int row) { behaviour_->current_row(row); });
    connect(result_grid_, &grid::Grid::grid_key_down, this,
            [this](int key, Qt::KeyboardModifiers) { behaviour_->key_down(key); });
    connect(result_grid_, &grid::Grid::cell_text_changed, this,
            [this](int column, const QString& text) { behaviour_->cell_text_changed(column, text); });
    behaviour_->built();
}

ResultSheetWindow::~ResultSheetWindow() = default;

// Header boxes, printed mark, result grid, buttons.
QLayout* ResultSheetWindow::build_record_side() {
    body_ = new DataControl(this);
    body_->setObjectName(QStringLiteral("Adodc_Body_General"));
    body_->set_batch_mode(true);

    auto* right = new QVBoxLayout;
    const SheetHeader layout = behaviour_->header();
    build_header(layout);
    bed_number_after_ = layout.extra && layout.extra->bed_number_after;
    header_stack_ = new QStackedWidget(this);
    header_stack_->addWidget(boxes_.frame);
    right->addWidget(header_stack_);
    if (QWidget* over_grid = behaviour_->make_over_result_grid(this)) right->addWidget(over_grid);

    result_grid_ = new grid::Grid(this);
    result_grid_->setObjectName(QStringLiteral("TDBGrid1"));
    result_grid_->setAccessibleName(spec_.grid_caption);
    result_grid_->set_columns(spec_.result_grid_columns);
    result_grid_->set_caption(spec_.grid_caption);
    result_grid_->set_data_control(body_);
    enter_types_down_results(result_grid_);
    right->addWidget(result_grid_, 1);

    QFrame* button_frame = make_button_frame();
    // The printed mark at the end of the button row, so that the result grid keeps the height.
    QLineEdit* mark = boxes_.line(7);
    if (auto* row = qobject_cast<QBoxLayout*>(button_frame->layout())) row->addWidget(mark);
    else right->addWidget(mark, 0, Qt::AlignRight);
    right->addWidget(button_frame);

    boxes_.bind(data(), table_);
    return right;
}

// Enter walks the table's order, but reaches the bed number after the extra box where the
// member says so.
void ResultSheetWindow::order_inputs(QList<QWidget*>& inputs) {
    if (!extra_box_ || !bed_number_after_) return;
    inputs.removeOne(boxes_.text.value(4));
    inputs << boxes_.text.value(4);
    QWidget::setTabOrder(extra_box_, boxes_.text.value(4));
}

QList<QWidget*> ResultSheetWindow::arrow_boxes() const {
    QList<QWidget*> texts;
    for (int i = 0; i < 8; ++i) texts << boxes_.text.value(i);
    return texts;
}

void ResultSheetWindow::build_header(const SheetHeader& layout) {
    table_ = sheet_boxes(layout);
    // Lines close together, as designed: the height goes to the result grid. A whole number
    // shows, however narrow the window.
    boxes_ = build_header_boxes(this, table_,
                                {.number_sample = QStringLiteral("SB000000000000"),
                                 .vertical_spacing = 2,
                                 .margins = QMargins(6, 4, 6, 4)});
    extra_box_ = boxes_.combo.value(7);
    // The printed mark sits by the result grid, without a label.
    QWidget* mark = boxes_.text.value(7);
    mark->setFixedWidth(windows::twips_to_pixels(1575));
    // Only 打印 writes it: Enter and Tab pass it by on their way into the result grid.
    mark->setFocusPolicy(Qt::ClickFocus);
}

// ---- Loading and showing

DayListStore& ResultSheetWindow::open_store(const std::shared_ptr<db::Connection>& conn) {
    body_->set_connection(conn);
    store_ = std::make_unique<SheetStore>(*conn, spec_, behaviour_->header_columns());
    return *store_;
}

void ResultSheetWindow::fill_pick_lists() {
    set_entries(boxes_.combo.value(5), store_->checkers());
    set_entries(boxes_.combo.value(4), store_->testers());
    set_entries(boxes_.combo.value(2), store_->wards());
    set_entries(boxes_.combo.value(6), store_->specimens());
}

void ResultSheetWindow::load_rows() {
    if (!store_) return;
    db::Query rows = store_->sheet_rows(current_number());
    // No sheet is current: no rows at all, not those of an empty number. A new sheet that stored
    // no rows has none to read: whatever the table holds under its number is another sheet's.
    if (!has_current() || (editor()->adding() && !rows_stored_)) rows.params = {QVariant()};
    behaviour_->reset();  // before the grid raises its first events on these rows
    guarded(this, [&] {
        body_->set_record_source(rows);
        body_->refresh();
    });
}

// The header as the file holds it now, and its rows. The sheet shown read again (the window
// activated, its day-list entry clicked) keeps the result cell the user stood on, its row and
// its column.
void ResultSheetWindow::current_changed() {
    const QString shown = body_->is_open() ? rows_number_ : QString();
    const int row = body_->is_open() ? body_->recordset().position() : -1;
    const int column = result_grid_->current_column();
    DayListRecordWindow::current_changed();
    load_rows();
    rows_number_ = has_current() ? current_number() : QString();
    if (rows_number_.isEmpty() || rows_number_ != shown || row < 0 || column < 0 || !body_->is_open()) return;
    result_grid_->set_current_cell(row, column);
}

// The day list closes while a sheet is edited; the result grid takes what the member allows.
void ResultSheetWindow::editing_changed(bool editing) {
    DayListRecordWindow::editing_changed(editing);
    const GridPermissions& p = editing ? spec_.result_grid_editing : spec_.result_grid_stored;
    result_grid_->set_allow_add_new(p.add_new);
    result_grid_->set_allow_delete(p.del);
    result_grid_->set_allow_update(p.update);
}

void ResultSheetWindow::on_ward_picked() {
    guarded(this, [&] { set_entries(boxes_.combo.value(3), store_->doctors_of_ward(boxes_.combo.value(2)->currentText())); });
}

// ---- 新增, 修改, 确认, 取消, 删除

// The member stores the new sheet (its number, its rows) before the window enters adding.
bool ResultSheetWindow::may_add() {
    // One moment for the number's date and the report time.
    added_at_ = system::now();
    AddOutcome added;
    if (!guarded(this, [&] { added = behaviour_->add_sheet(added_at_); })) return false;
    new_sheet_ = added.sheet;
    if (!added.sheet) {
        // Nothing was stored; the window ends where a new sheet would have begun.
        dialogs::system_message(added.refusal, added.refusal_icon, dialogs::Buttons::Ok, this);
        guarded(this, [this] {
            db::Recordset& rs = data()->recordset();
            if (rs.record_count() > 0) rs.move_last();
        });
        return false;
    }
    // Rows stored now hold the number; a sheet whose rows wait for 确认 has it checked there.
    rows_stored_ = added.rows_stored;
    return true;
}

// The new sheet's header row, with its number and the member's defaults.
void ResultSheetWindow::fill_new_record(db::Recordset& rs) {
    rs.set_value(QStringLiteral("jydh"), new_sheet_->number);
    rs.set_value(QStringLiteral("bgrq"), new_sheet_->report_time);
    rs.set_value(QStringLiteral("jyxm_ms"), spec_.display_name);
    rs.set_value(QStringLiteral("sjcl"), spec_.defaults.specimen);
    rs.set_value(QStringLiteral("sy"), spec_.defaults.age_unit);
    if (!spec_.defaults.sex.isEmpty()) rs.set_value(QStringLiteral("xb"), spec_.defaults.sex);
    rs.set_value(QStringLiteral("sjrq"), typed_date_text(added_at_.date(), spec_.defaults.submission_form));
    behaviour_->new_header(rs);
}

// The row could not be begun: the stored rows go again, and the window stays as it was.
void ResultSheetWindow::adding_failed() {
    data()->recordset().cancel_batch();
    store_->give_up_new_sheet(new_sheet_->number);
}

void ResultSheetWindow::editing_begun(EditMode mode) {
    DayListRecordWindow::editing_begun(mode);
    if (mode == EditMode::Adding) behaviour_->sheet_added();
    else behaviour_->editing_began();
}

bool ResultSheetWindow::check_before_saving() {
    behaviour_->edit_closing();
    if (!result_grid_->commit_edit(grid::Refusal::SaidEveryTime)) return false;  // the cell refused its text and stays open
    return DayListRecordWindow::check_before_saving() && behaviour_->checks_passed();
}

// A failure rolls back: every row is pending again, and the sheet stays open to be saved or
// cancelled.
bool ResultSheetWindow::save(bool adding) {
    renumbered_from_.clear();
    data()->commit_bound();
    // Deleted at another station while it was edited: nothing can be written over it.
    if (!adding && deleted_elsewhere()) return false;
    db::Recordset& header = data()->recordset();
    db::Recordset& rows = body_->recordset();
    // Nothing another station stored in the sheet since it was read is written over: where it
    // changed, the save stops here, that part read again.
    if (!adding) check_sheet_as_read(header, rows);
    // First, while every row is still the table's row it was read as.
    if (rows.is_open()) behaviour_->saving(rows);
    QString number = current_number();
    if (adding) number = settle_new_sheet(number);
    write_sheet(number);
    if (adding) store_->release_number(number);
    // The header as the file now holds it (the rows are read again once the edit has ended), so
    // the next 确认 compares with what was stored; a new header was read back as it was added.
    if (!adding) header.read_current_again();
    return true;
}

// Rows read again at the refusal: the derived rows follow the inputs as they now stand.
void ResultSheetWindow::save_failed() {
    if (body_->is_open()) behaviour_->save_failed(body_->recordset());
}

void ResultSheetWindow::save_refused() { keep_if_deleted_elsewhere([this] { keep_as_new_sheet(); }); }

// What the window shows of a sheet deleted elsewhere becomes a new sheet, whole: its header a new
// row after the day's records as the file now holds them, its rows new rows. The next 确认
// stores it as it stores one 新增 began, its number checked again on the day it was first added
// (none of the rows under it are its own), and 取消 leaves it deleted.
void ResultSheetWindow::keep_as_new_sheet() {
    if (body_->is_open()) body_->recordset().make_rows_new();
    rows_stored_ = false;
    added_at_ = begin_again_as_new();
    behaviour_->kept_as_new_sheet();
}

// The number a new sheet is stored under, its rows made ready to be written there.
QString ResultSheetWindow::settle_new_sheet(const QString& number) {
    // The number is held for the new sheet, but where the hold lapsed (the program stalled for
    // minutes) or went with a file restored from a backup, another station may have saved or
    // begun a sheet under it meanwhile: this one then takes the next.
    const QString free = store_->number_for_saving(number, added_at_, rows_stored_);
    if (free != number || !new_sheet_rows_as_read()) store_rows_whole(number, free);
    if (free != number) renumber_new_sheet(number, free);
    return free;
}

// The rows 新增 stored are written in place while the table holds them as they were read.
bool ResultSheetWindow::new_sheet_rows_as_read() {
    db::Recordset& rows = body_->recordset();
    return !rows.is_open() || rows.table_holds_rows_as_read();
}

// Where the table does not hold the rows as read (a file restored from a backup without them,
// another station removing them), or the sheet takes another number, every row is written again
// as the window shows it, in this same transaction: the sheet is stored whole or not at all, with
// nothing typed lost.
void ResultSheetWindow::store_rows_whole(const QString& number, const QString& free) {
    db::Recordset& rows = body_->recordset();
    if (!rows.is_open()) return;
    if (rows_stored_ && free == number) store_->drop_new_sheet_rows(number);
    rows.make_rows_new();
}

void ResultSheetWindow::renumber_new_sheet(const QString& number, const QString& free) {
    renumbered_from_ = number;
    data()->recordset().set_value(QStringLiteral("jydh"), free);
    db::Recordset& rows = body_->recordset();
    const int jydh = rows.is_open() ? rows.field_index(QStringLiteral("jydh")) : -1;
    for (int r = 0; jydh >= 0 && r < rows.record_count(); ++r) rows.set_value_at(r, jydh, free);
}

// The rows, then what the member stores beside them, then the header with its fee total.
void ResultSheetWindow::write_sheet(const QString& number) {
    db::Recordset& rows = body_->recordset();
    if (rows.is_open()) rows.update_batch();
    behaviour_->rows_saved(number);
    db::Recordset& rs = data()->recordset();
    behaviour_->write_fee(rs, number);
    rs.update_batch();
}

void ResultSheetWindow::cancel_sheet() { editor()->cancel(); }

void ResultSheetWindow::discard_edit(bool adding) {
    behaviour_->edit_closing();
    result_grid_->cancel_edit();
    const QString number = current_number();
    guarded(this, [&] {
        // Dropped before the header moves, which would otherwise write them.
        if (body_->is_open()) body_->recordset().cancel_batch();
        if (adding) store_->give_up_new_sheet(number);
    });
    // A new header row goes; an edited one gets its stored values back. Nothing was written
    // while the sheet was edited, so the stored sheet is as it was when the edit began.
    data()->recordset().cancel_batch();
}

// The sheet shown, not one that took over its number or its rowid after another station deleted
// it; its printed mark may have been set elsewhere meanwhile.
void ResultSheetWindow::delete_current(db::Recordset& rs) { store_->delete_sheet(rs); }

// ---- 打印

bool ResultSheetWindow::print() {
    // The member tests its number box or its patient-name box; with no sheet current both are
    // empty, and the refusal is said all the same.
    const int guarded_box = spec_.print_guard == PrintGuard::TestNumber ? 0 : 1;
    if (trim_blanks(boxes_.line(guarded_box)->text()).isEmpty() || !has_current()) {
        dialogs::system_message(spec_.print_refusal, dialogs::Icon::Critical, dialogs::Buttons::Ok, this);
        return false;
    }
    if (spec_.print_needs_rows && (!body_->is_open() || body_->recordset().record_count() == 0)) {
        if (!spec_.no_rows_message.isEmpty())
            dialogs::system_message(spec_.no_rows_message, dialogs::Icon::Information, dialogs::Buttons::Ok, this);
        return false;
    }
    bool printed_it = false;
    // The sheet read, or nothing: another sheet under its number or rowid is not printed. Its
    // mark needs its rows as printed too.
    RecordPrint print = record_print(body_->is_open() ? &body_->recordset() : nullptr);
    if (!guarded(this, [&] { printed_it = behaviour_->print(print); }) || !printed_it) return false;
    // Printed once the preview has closed, whether or not the user printed from it.
    guarded(this, [&] { print.mark_printed(); });
    return true;
}

// ---- Closing, entry rules

// Closed by the program while a new sheet was entered: its rows are not left without a header,
// nor its number held.
void ResultSheetWindow::abandon() {
    if (store_) store_->give_up_new_sheet(current_number());
}

// The age Text1(2), its unit Combo(0) and the sex Combo(1), as shown at this moment.
PatientHeader ResultSheetWindow::patient() const {
    return {.sex = boxes_.combo.value(1)->currentText(),
            .age = boxes_.line(2)->text(),
            .age_unit = boxes_.combo.value(0)->currentText()};
}
db::Connection& ResultSheetWindow::connection() const { return *conn(); }

QVariant ResultSheetWindow::header_value(const QString& field) const {
    return has_current() ? data()->recordset().value(field) : QVariant();
}

void ResultSheetWindow::set_header_value(const QString& field, const QVariant& value) {
    if (has_current()) data()->recordset().set_value(field, value);
}

bool ResultSheetWindow::replace_new_sheet_rows(const std::function<void(const QString& number)>& insert) {
    if (!editor()->adding() || !has_current()) return false;
    result_grid_->cancel_edit();
    const QString was = current_number();
    QString number = was;
    const bool replaced = guarded(this, [&] {
        number = store_->replace_new_sheet_rows(number, rows_stored_, added_at_, insert);
        data()->commit_bound();
        if (number != was) data()->recordset().set_value(QStringLiteral("jydh"), number);
    });
    // Not stored (another station writing past the busy timeout, a full disk): the rows shown
    // are still the sheet's, with what was typed into them.
    if (!replaced) return false;
    rows_stored_ = true;
    // What was typed into the rows replaced goes with them.
    if (body_->is_open()) body_->recordset().cancel_batch();
    data()->show_current();
    load_rows();
    if (number != was)
        dialogs::system_message(QStringLiteral("检验单号 %1 已被其他检验单使用，本单改用 %2。").arg(was, number),
                                dialogs::Icon::Information, dialogs::Buttons::Ok, this);
    return true;
}

void ResultSheetWindow::set_header_overlay(QWidget* overlay) {
    while (header_stack_->count() > 1) header_stack_->removeWidget(header_stack_->widget(1));
    if (overlay) header_stack_->addWidget(overlay);
}

void ResultSheetWindow::show_header_overlay(bool on) {
    header_stack_->setCurrentIndex(on && header_stack_->count() > 1 ? 1 : 0);
}

}  // namespace vellidor::sheets
