#include "sheets/day_list_record_window.h"

#include "common/date_text.h"
#include "common/header_checks.h"
#include "common/list_deletion.h"
#include "common/number_holds.h"
#include "common/printed_mark.h"
#include "common/record_print.h"
#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/dialogs/dialogs.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "platform/dbfiles/db_error.h"
#include "platform/system/clock.h"
#include "sheets/day_list_store.h"
#include "sheets/sheet_widgets.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <utility>

namespace vellidor::sheets {

DayListRecordWindow::DayListRecordWindow(const QString& window, const QString& caption, QWidget* parent)
    : WorkWindow(parent) {
    setObjectName(window);
    setWindowTitle(caption);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

DayListRecordWindow::~DayListRecordWindow() = default;

void DayListRecordWindow::build(const Frame& frame) {
    data_ = new DataControl(this);
    data_->setObjectName(frame.data_control);
    data_->set_batch_mode(true);

    auto* outer = new QHBoxLayout(this);
    // Left: the day list and the day picker under it.
    const DayList day = make_day_list(this, frame.day_list_columns, data_);
    day_grid_ = day.grid;
    picker_ = day.picker;
    outer->addLayout(day.layout, frame.day_list_share);
    outer->addLayout(build_record_side(), 100 - frame.day_list_share);

    // The number is an input only where it is typed; else 新增 chooses it.
    QWidget* number = boxes_.text.value(0);
    QList<QWidget*> inputs = boxes_.inputs;
    if (!number_typed()) inputs.removeOne(number);
    order_inputs(inputs);

    editor_ = new RecordEditor(this, buttons_, data_, *this);
    EditSession* session = editor_->session();
    // A new record's hold on its number lives as long as the record is being added.
    renew_holds_while_adding(session, [this] {
        if (store_) store_->renew_holds();
    });
    session->set_inputs(inputs, EditSession::BrowseFocus::Stays);  // after binding, which opens them
    // The printed mark is written by 打印 alone.
    if (!number_typed()) number->setEnabled(false);
    set_input_locked(boxes_.text.value(7), true);
    editing_changed(false);

    enter_to_tab(inputs);
    arrow_focus(arrow_boxes(), ArrowVariant::StopAtEnd);
    // 确认's checks of the number, the name and the submission time, which is also checked as
    // the focus leaves it.
    checks_ = new HeaderChecks({.number = boxes_.line(0), .name = boxes_.line(1), .submitted = boxes_.line(6)},
                               session, buttons_.button(button_name::kCancel), frame.bad_date_icon, this);

    connect(picker_, &QDateEdit::dateChanged, this, &DayListRecordWindow::on_day_picked);
    // A click on the day list's current entry moves nothing, yet the user asks to see it.
    connect(day_grid_->view(), &QAbstractItemView::clicked, this, &DayListRecordWindow::show_as_stored);
}

QFrame* DayListRecordWindow::make_button_frame() {
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    buttons_ = make_sheet_buttons(frame);
    return frame;
}

// ---- Loading and showing

void DayListRecordWindow::load() {
    windows::place_in_work_area(this, height_cut_twips(), windows::Sizing::Fixed);
    data_->set_connection_string(session::shared().conn_str);
    conn_ = data_->shared_connection();
    store_ = &open_store(conn_);
    editor_->apply_rights();
    fill_pick_lists();
    loaded();
    const db::Query today = store_->day_list_at_load(picker_->date());
    data_->set_record_source(today);
    data_->refresh();
}

void DayListRecordWindow::show_day(const db::Query& source) {
    guarded(this, [&] {
        data_->set_record_source(source);
        data_->refresh();
    });
}

void DayListRecordWindow::on_day_picked() {
    if (editor_->editing() || !store_) return;
    show_day(store_->day_list_of_picked_day(picker_->date()));
}

void DayListRecordWindow::current_changed() {
    if (!has_current() || editor_->editing()) return;
    if (data_->recordset().read_current_again()) data_->show_current();
}

void DayListRecordWindow::show_as_stored() {
    if (!store_ || editor_->editing()) return;
    guarded(this, [this] { current_changed(); });
    editor_->update_edit_button();
}

bool DayListRecordWindow::has_current() const { return data_->is_open() && data_->recordset().has_current(); }

QString DayListRecordWindow::current_number() const {
    return has_current() ? data_->recordset().text(QStringLiteral("jydh")) : QString();
}

// Read from the database: another station may have printed the record since the list was read.
// The mark is the record's own: a record under its rowid or number since is not it.
bool DayListRecordWindow::printed() const {
    return has_current() && store_ && is_printed(data_->recordset().stored_value(kPrintedColumn));
}

// ---- 新增, 修改, 确认, 取消, 删除

void DayListRecordWindow::begin_adding() {
    append_new_row({});
    db::Recordset& rs = data_->recordset();
    fill_new_record(rs);
    // A new record is one of the records of the day it is added on (its report time bgrq), and is
    // entered among them: where the window lists another day (opened before midnight, or another
    // day picked), the picker goes to that day, listed as the window lists a day it opens on, and
    // the new record follows its records. Once saved it is on the list as the file holds it, found
    // there by itself, never taken for a record deleted elsewhere.
    const std::optional<QDateTime> added = read_typed_date(rs.text(QStringLiteral("bgrq")));
    if (!added || added->date() == picker_->date()) return;
    const QVector<QVariant> record = shown_values();
    rs.cancel_batch();
    {
        const QSignalBlocker quiet(picker_);
        picker_->setDate(added->date());
    }
    data_->set_record_source(store_->day_list_at_load(added->date()));
    data_->refresh();
    append_new_row(record);
}

QVector<QVariant> DayListRecordWindow::shown_values() const {
    const db::Recordset& rs = data_->recordset();
    QVector<QVariant> shown(rs.field_count());
    for (int c = 0; c < rs.field_count(); ++c) shown[c] = rs.value_at(rs.position(), c);
    return shown;
}

void DayListRecordWindow::append_new_row(const QVector<QVariant>& values) {
    db::Recordset& rs = data_->recordset();
    if (rs.record_count() > 0) rs.move_last();
    rs.add_new();
    for (int c = 0; c < rs.field_count(); ++c) rs.set_value_at(rs.position(), c, values.value(c));
    remembered_ = rs.bookmark();
}

void DayListRecordWindow::editing_begun(EditMode) { boxes_.text.value(1)->setFocus(Qt::OtherFocusReason); }

void DayListRecordWindow::editing_changed(bool editing) {
    day_grid_->setEnabled(!editing);
    picker_->setEnabled(!editing);
}

bool DayListRecordWindow::check_before_saving() { return checks_->passed(); }

void DayListRecordWindow::saved(bool) {
    if (!renumbered_from_.isEmpty()) tell_renumbered(renumbered_from_, current_number(), this);
}

void DayListRecordWindow::after_cancel() { move_to_remembered(data_->recordset(), remembered_); }

// The record that followed the deleted one in the day's list as it now stands becomes current.
void DayListRecordWindow::remove() {
    db::Recordset& rs = data_->recordset();
    reading_again_on_failure([&] { delete_and_move_on(rs, [&] { delete_current(rs); }); });
}

QDateTime DayListRecordWindow::begin_again_as_new() {
    db::Recordset& rs = data_->recordset();
    QVector<QVariant> shown = shown_values();
    // The new record has never been printed.
    const int mark = rs.field_index(kPrintedColumn);
    if (mark >= 0) shown[mark] = QString();
    rs.cancel_batch();
    rs.requery();
    append_new_row(shown);
    editor_->session()->begin_adding();
    data_->show_current();
    const int bgrq = rs.field_index(QStringLiteral("bgrq"));
    return read_typed_date(shown.value(bgrq).toString()).value_or(system::now());
}

bool DayListRecordWindow::deleted_elsewhere() {
    deleted_elsewhere_ = !data_->recordset().current_is_the_record_read();
    return deleted_elsewhere_;
}

RecordPrint DayListRecordWindow::record_print(db::Recordset* rows) {
    db::Recordset& rs = data_->recordset();
    return RecordPrint(
        {.record = rs, .shown_again = [this] { data_->show_current(); }, .gone = [&rs] { rs.requery(); }, .rows = rows});
}

bool DayListRecordWindow::keep_if_deleted_elsewhere(const std::function<void()>& keep) {
    // Taken once: a later refusal of the record kept (a number taken) is that refusal's own.
    if (!std::exchange(deleted_elsewhere_, false)) return false;
    const QString number = current_number();
    if (guarded(this, keep))
        dialogs::system_message(
            QStringLiteral("检验单号 %1 已在其他工作站被删除；再按确认将其作为新记录存入，按取消则放弃。").arg(number),
            dialogs::Icon::Exclamation, dialogs::Buttons::Ok, this);
    return true;
}

void DayListRecordWindow::reading_again_on_failure(const std::function<void()>& step) {
    try {
        step();
    } catch (const db::DbError&) {
        data_->recordset().requery();
        throw;
    }
}

// ---- 查询, closing

// No match leaves no record current, and says so: the boxes (and what shows under them) are then
// empty.
bool DayListRecordWindow::find() { return find_test_number(data_->recordset(), this); }

bool DayListRecordWindow::in_edit_mode() const { return editor_->editing(); }
bool DayListRecordWindow::adding() const { return editor_->adding(); }
bool DayListRecordWindow::refuses_user_close() const { return editor_->editing(); }

void DayListRecordWindow::changeEvent(QEvent* event) {
    WorkWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
    // The first activation follows the load, which has just read the record.
    if (std::exchange(activated_before_, true)) show_as_stored();
}

void DayListRecordWindow::closeEvent(QCloseEvent* event) {
    WorkWindow::closeEvent(event);
    editor_->window_closed(event);
}

}  // namespace vellidor::sheets
