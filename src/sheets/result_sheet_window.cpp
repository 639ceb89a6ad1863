#include "sheets/result_sheet_window.h"

#include "common/date_text.h"
#include "common/header_checks.h"
#include "common/number_holds.h"
#include "common/session.h"
#include "common/text.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "sheets/result_entry.h"
#include "sheets/sheet_store.h"
#include "sheets/sheet_widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vellidor::sheets {

namespace {


const QString kPrinted = QString::fromUtf8(kPrintedMark);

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
    : WorkWindow(parent), spec_(spec), behaviour_(std::move(behaviour)) {
    setObjectName(spec_.window);
    setWindowTitle(spec_.caption);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    behaviour_->attach(*this);
    build();
    behaviour_->built();
}

ResultSheetWindow::~ResultSheetWindow() = default;

void ResultSheetWindow::build() {
    header_ = new DataControl(this);
    header_->setObjectName(QStringLiteral("AdoprimaryRs"));
    header_->set_batch_mode(true);
    body_ = new DataControl(this);
    body_->setObjectName(QStringLiteral("Adodc_Body_General"));
    body_->set_batch_mode(true);

    auto* outer = new QHBoxLayout(this);

    // Left: the day list and the day picker under it.
    const DayList day = make_day_list(this, spec_.day_list_columns, header_);
    day_grid_ = day.grid;
    picker_ = day.picker;
    outer->addLayout(day.layout, 24);

    // Right: header boxes, printed mark, result grid, buttons.
    auto* right = new QVBoxLayout;
    const SheetHeader layout = behaviour_->header();
    build_header(layout);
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
    // Results are typed down the result column, one Enter each.
    result_grid_->set_enter_column(result_grid_->column_of_field(QStringLiteral("cdz")));
    right->addWidget(result_grid_, 1);

    auto* button_frame = new QFrame(this);
    button_frame->setFrameShape(QFrame::StyledPanel);
    buttons_ = make_sheet_buttons(button_frame);
    // The printed mark at the end of the button row, so that the result grid keeps the height.
    QLineEdit* mark = boxes_.line(7);
    if (auto* row = qobject_cast<QBoxLayout*>(button_frame->layout())) row->addWidget(mark);
    else right->addWidget(mark, 0, Qt::AlignRight);
    right->addWidget(button_frame);
    outer->addLayout(right, 76);

    boxes_.bind(header_, table_);

    // Inputs in the order Enter walks them: the table's, but the number, which 新增 chooses.
    QList<QWidget*> inputs = boxes_.inputs;
    inputs.removeOne(boxes_.text.value(0));
    if (extra_box_) {
        if (layout.extra->bed_number_after) {
            inputs.removeOne(boxes_.text.value(4));
            inputs << boxes_.text.value(4);
            QWidget::setTabOrder(extra_box_, boxes_.text.value(4));
        }
        connect(extra_box_, &QComboBox::activated, this, [this] { behaviour_->extra_box_picked(); });
    }
    editor_ = new RecordEditor(this, buttons_, header_, *this);
    editor_->guard_row_deletes(result_grid_);
    EditSession* session = editor_->session();
    // A new sheet's hold on its number lives as long as the sheet is being added.
    renew_holds_while_adding(session, [this] {
        if (store_) store_->renew_holds();
    });
    session->set_inputs(inputs, EditSession::BrowseFocus::Stays);  // after binding, which opens them
    // The number is chosen by 新增, the printed mark written by 打印 alone.
    boxes_.text.value(0)->setEnabled(false);
    set_input_locked(mark, true);
    set_editing_ui(false);

    enter_to_tab(inputs);
    QList<QWidget*> texts;
    for (int i = 0; i < 8; ++i) texts << boxes_.text.value(i);
    arrow_focus(texts, ArrowVariant::StopAtEnd);
    // 确认's checks of the number, the name and the submission time, which is also checked as
    // the focus leaves it.
    checks_ = new HeaderChecks({.number = boxes_.line(0), .name = boxes_.line(1), .submitted = boxes_.line(6)},
                               session, buttons_.button(button_name::kCancel), spec_.bad_date_icon, this);

    connect(picker_, &QDateEdit::dateChanged, this, &ResultSheetWindow::on_day_picked);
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

void ResultSheetWindow::load() {
    windows::place_in_work_area(this);
    setFixedSize(size());
    header_->set_connection_string(session::shared().conn_str);
    conn_ = header_->shared_connection();
    body_->set_connection(conn_);
    store_ = std::make_unique<SheetStore>(*conn_, spec_);
    editor_->apply_rights();
    fill_pick_lists();
    behaviour_->loaded();
    const RecordSource today = store_->day_list_at_load(picker_->date());
    header_->set_record_source(today.sql, today.params);
    header_->refresh();
}

void ResultSheetWindow::fill_pick_lists() {
    set_entries(boxes_.combo.value(5), store_->checkers());
    set_entries(boxes_.combo.value(4), store_->testers());
    set_entries(boxes_.combo.value(2), store_->wards());
    set_entries(boxes_.combo.value(6), store_->specimens());
}

void ResultSheetWindow::show_day(const RecordSource& source) {
    guarded(this, [&] {
        header_->set_record_source(source.sql, source.params);
        header_->refresh();
    });
}

bool ResultSheetWindow::has_current() const {
    return header_->is_open() && header_->recordset().has_current();
}

QString ResultSheetWindow::current_number() const {
    return has_current() ? header_->recordset().text(QStringLiteral("jydh")) : QString();
}

bool ResultSheetWindow::printed() const { return has_current() && store_ && store_->printed(current_number()); }

void ResultSheetWindow::load_rows() {
    if (!store_) return;
    RecordSource rows = store_->sheet_rows(current_number());
    // No sheet is current: no rows at all, not those of an empty number. A new sheet that stored
    // no rows has none to read: whatever the table holds under its number is another sheet's.
    if (!has_current() || (editor_->adding() && !rows_stored_)) rows.params = {QVariant()};
    behaviour_->reset();  // before the grid raises its first events on these rows
    guarded(this, [&] {
        body_->set_record_source(rows.sql, rows.params);
        body_->refresh();
    });
}

void ResultSheetWindow::set_editing_ui(bool editing) {
    day_grid_->setEnabled(!editing);
    picker_->setEnabled(!editing);
    const GridPermissions& p = editing ? spec_.result_grid_editing : spec_.result_grid_stored;
    result_grid_->set_allow_add_new(p.add_new);
    result_grid_->set_allow_delete(p.del);
    result_grid_->set_allow_update(p.update);
}

void ResultSheetWindow::on_day_picked() {
    if (editor_->editing() || !store_) return;
    show_day(store_->day_list_of_picked_day(picker_->date()));
}

void ResultSheetWindow::on_ward_picked() {
    guarded(this, [&] { set_entries(boxes_.combo.value(3), store_->doctors_of_ward(boxes_.combo.value(2)->currentText())); });
}

// ---- 新增, 修改, 确认, 取消, 删除

// The member stores the new sheet (its number, its rows) before the window enters adding.
bool ResultSheetWindow::may_add() {
    // One moment for the number's date and the report time.
    added_at_ = QDateTime::currentDateTime();
    AddOutcome added;
    if (!guarded(this, [&] { added = behaviour_->add_sheet(added_at_); })) return false;
    new_sheet_ = added.sheet;
    if (!added.sheet) {
        // Nothing was stored; the window ends where a new sheet would have begun.
        dialogs::system_message(added.refusal, added.refusal_icon, dialogs::Buttons::Ok, this);
        guarded(this, [this] {
            db::Recordset& rs = header_->recordset();
            if (rs.record_count() > 0) rs.move_last();
        });
        return false;
    }
    // Rows stored now hold the number; a sheet whose rows wait for 确认 has it checked there.
    rows_stored_ = added.rows_stored;
    return true;
}

// The new sheet's header row, with its number and the member's defaults.
void ResultSheetWindow::begin_adding() {
    db::Recordset& rs = header_->recordset();
    if (rs.record_count() > 0) rs.move_last();
    rs.add_new();
    rs.set_value(QStringLiteral("jydh"), new_sheet_->number);
    rs.set_value(QStringLiteral("bgrq"), new_sheet_->report_time);
    rs.set_value(QStringLiteral("jyxm_ms"), spec_.display_name);
    rs.set_value(QStringLiteral("sjcl"), spec_.defaults.specimen);
    rs.set_value(QStringLiteral("sy"), spec_.defaults.age_unit);
    if (!spec_.defaults.sex.isEmpty()) rs.set_value(QStringLiteral("xb"), spec_.defaults.sex);
    rs.set_value(QStringLiteral("sjrq"), typed_date_text(added_at_.date(), spec_.defaults.submission_form));
    behaviour_->new_header(rs);
    remembered_ = rs.bookmark();
}

// The row could not be begun: the stored rows go again, and the window stays as it was.
void ResultSheetWindow::adding_failed() {
    header_->recordset().cancel_batch();
    store_->give_up_new_sheet(new_sheet_->number);
}

void ResultSheetWindow::editing_begun(EditMode mode) {
    boxes_.line(1)->setFocus(Qt::OtherFocusReason);
    if (mode == EditMode::Adding) behaviour_->sheet_added();
    else behaviour_->editing_began();
}

bool ResultSheetWindow::check_before_saving() {
    behaviour_->edit_closing();
    if (!result_grid_->commit_edit()) return false;  // the cell refused its text and stays open
    return checks_->passed();
}

// A failure rolls back: every row is pending again, and the sheet stays open to be saved or
// cancelled.
bool ResultSheetWindow::save(bool adding) {
    QString number = current_number();
    renumbered_from_.clear();
    db::Recordset& rows = body_->recordset();
    db::Recordset& rs = header_->recordset();
    header_->commit_bound();
    if (!rows_stored_ && adding) {
        // Nothing of a new sheet without stored rows (a combination sheet's) is stored before now;
        // its number is held, but where the hold lapsed (the program stalled for minutes)
        // another station may have saved a sheet under it meanwhile: this one then takes the
        // next, with its own rows only, the only ones the grid ever read.
        const QString free = store_->number_for_saving(number, added_at_);
        if (free != number) {
            renumbered_from_ = number;
            rs.set_value(QStringLiteral("jydh"), free);
            const int jydh = rows.is_open() ? rows.field_index(QStringLiteral("jydh")) : -1;
            for (int r = 0; jydh >= 0 && r < rows.record_count(); ++r) rows.set_value_at(r, jydh, free);
            number = free;
        }
    }
    if (rows.is_open()) {
        behaviour_->saving(rows);
        rows.update_batch();
    }
    behaviour_->rows_saved(number);
    behaviour_->write_fee(rs, number);
    rs.update_batch();
    if (adding) store_->release_number(number);
    return true;
}

void ResultSheetWindow::saved(bool was_adding) {
    // A stored row has its own bookmark, no longer the one it had while it was new.
    if (was_adding) remembered_ = header_->recordset().bookmark();
    if (!renumbered_from_.isEmpty()) tell_renumbered(renumbered_from_, current_number(), this);
}

void ResultSheetWindow::cancel() { editor_->cancel(); }

void ResultSheetWindow::cancel(bool adding) {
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
    header_->recordset().cancel_batch();
}

void ResultSheetWindow::after_cancel() { move_to_remembered(header_->recordset(), remembered_); }

void ResultSheetWindow::remove() {
    db::Recordset& rs = header_->recordset();
    const int at = rs.position();
    store_->delete_sheet(current_number());
    rs.requery();
    move_after_delete(rs, at);
}

// ---- 查询, 打印

// No match leaves no sheet current: the boxes and the grid are then empty.
bool ResultSheetWindow::find() { return find_test_number(header_->recordset(), this); }

bool ResultSheetWindow::print() {
    // The member tests its number box or its patient-name box; with no sheet current both are
    // empty, and the refusal is said all the same.
    const int guarded_box = spec_.print_guard == PrintGuard::TestNumber ? 0 : 1;
    if (trim_blanks(boxes_.line(guarded_box)->text()).isEmpty() || !has_current()) {
        dialogs::system_message(spec_.print_refusal, dialogs::Icon::Critical, dialogs::Buttons::Ok, this);
        return false;
    }
    const QString number = boxes_.line(0)->text();
    if (spec_.print_needs_rows && (!body_->is_open() || body_->recordset().record_count() == 0)) {
        if (!spec_.no_rows_message.isEmpty())
            dialogs::system_message(spec_.no_rows_message, dialogs::Icon::Information, dialogs::Buttons::Ok, this);
        return false;
    }
    bool printed_it = false;
    if (!guarded(this, [&] { printed_it = behaviour_->print(number); }) || !printed_it) return false;
    // Printed once the preview has closed, whether or not the user printed from it.
    guarded(this, [&] { mark_printed(number); });
    return true;
}

void ResultSheetWindow::mark_printed(const QString& number) {
    db::Recordset& rs = header_->recordset();
    if (spec_.mark_printed == MarkPrinted::UpdateStatement) {
        store_->mark_printed(number);
        rs.requery();  // keeps the same sheet current
        return;
    }
    try {
        rs.set_value(QStringLiteral("prt"), kPrinted);
        rs.update_batch();
    } catch (const db::DbError&) {
        rs.cancel_batch();  // the mark is not shown as stored when it is not
        throw;
    }
}

// ---- Closing, entry rules

bool ResultSheetWindow::in_edit_mode() const { return editor_->editing(); }
bool ResultSheetWindow::adding() const { return editor_->adding(); }
bool ResultSheetWindow::refuses_user_close() const { return editor_->editing(); }

void ResultSheetWindow::closeEvent(QCloseEvent* event) {
    WorkWindow::closeEvent(event);
    editor_->window_closed(event);
}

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
db::Connection& ResultSheetWindow::connection() const { return *conn_; }

QVariant ResultSheetWindow::header_value(const QString& field) const {
    return has_current() ? header_->recordset().value(field) : QVariant();
}

void ResultSheetWindow::set_header_value(const QString& field, const QVariant& value) {
    if (has_current()) header_->recordset().set_value(field, value);
}

bool ResultSheetWindow::replace_new_sheet_rows(const std::function<void(const QString& number)>& insert) {
    if (!editor_->adding() || !has_current()) return false;
    result_grid_->cancel_edit();
    const QString was = current_number();
    QString number = was;
    const bool replaced = guarded(this, [&] {
        // What was typed into the rows goes with them.
        if (body_->is_open()) body_->recordset().cancel_batch();
        db::Transaction transaction(*conn_);
        // Rows this sheet stored hold its number; without them it is held for the sheet, and
        // taken another only where that hold lapsed and was taken over.
        if (!rows_stored_) number = store_->number_for_saving(number, added_at_);
        else store_->drop_new_sheet_rows(number);
        insert(number);
        transaction.commit();
        header_->commit_bound();
        if (number != was) header_->recordset().set_value(QStringLiteral("jydh"), number);
    });
    if (!replaced) {
        load_rows();
        return false;
    }
    rows_stored_ = true;
    header_->show_current();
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
