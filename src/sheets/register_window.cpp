#include "sheets/register_window.h"

#include "common/date_text.h"
#include "common/header_checks.h"
#include "common/number_holds.h"
#include "common/record_editing.h"
#include "common/session.h"
#include "common/text.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "reports/register_print.h"
#include "sheets/register_store.h"
#include "sheets/sheet_widgets.h"
#include "sheets/sheet_catalogue.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace vellidor::sheets {

RegisterWindow::RegisterWindow(const RegisterSpec& spec, QWidget* parent) : WorkWindow(parent), spec_(spec) {
    setObjectName(spec_.window);
    setWindowTitle(spec_.caption);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    build();
}

RegisterWindow::~RegisterWindow() = default;

QComboBox* RegisterWindow::combo_with(PickList list) const {
    for (const RegisterBox& b : spec_.boxes)
        if (b.kind == BoxKind::Combo && b.list == list) return header_.combo.value(b.index);
    return nullptr;
}

void RegisterWindow::build() {
    data_ = new DataControl(this);
    data_->setObjectName(QStringLiteral("AdoprimaryRS"));
    data_->set_batch_mode(true);

    auto* outer = new QHBoxLayout(this);

    // Left: the day list and the day picker under it.
    const DayList day = make_day_list(this, spec_.day_list_columns, data_);
    day_grid_ = day.grid;
    picker_ = day.picker;
    outer->addLayout(day.layout, 25);

    // Right: the header boxes, the memos under them, the buttons.
    header_ = build_header_boxes(this, spec_.boxes, {.number_sample = QStringLiteral("VZ000000000000")});
    for (QWidget* h : header_.holders) h->hide();  // read and written by the window alone
    auto* right = new QVBoxLayout;
    right->addWidget(header_.frame);
    for (QWidget* m : header_.memos) right->addWidget(m, 1);
    auto* button_frame = new QFrame(this);
    button_frame->setFrameShape(QFrame::StyledPanel);
    buttons_ = make_sheet_buttons(button_frame);
    right->addWidget(button_frame);
    outer->addLayout(right, 75);

    header_.bind(data_, spec_.boxes);

    editor_ = new RecordEditor(this, buttons_, data_, *this);
    EditSession* session = editor_->session();
    // A new record's hold on its number lives as long as the record is being added.
    renew_holds_while_adding(session, [this] {
        if (store_) store_->renew_holds();
    });
    // The number is an input only where it may be typed.
    QList<QWidget*> inputs = header_.inputs;
    QWidget* number = header_.text.value(0);
    if (spec_.taken_number_message.isEmpty()) inputs.removeOne(number);
    session->set_inputs(inputs, EditSession::BrowseFocus::Stays);  // after binding, which opens them
    // The printed mark is written by 打印 alone; the number, where it is not typed, by 新增.
    set_input_locked(header_.text.value(7), true);
    if (spec_.taken_number_message.isEmpty()) number->setEnabled(false);
    editing_changed(false);

    enter_to_tab(inputs);
    for (int i = 1; i < inputs.size(); ++i) setTabOrder(inputs.at(i - 1), inputs.at(i));
    // Up and Down walk the text boxes the user sees, by index.
    QList<int> indices;
    for (const RegisterBox& b : spec_.boxes)
        if (b.kind != BoxKind::Combo && b.row >= 0) indices << b.index;
    std::sort(indices.begin(), indices.end());
    QList<QWidget*> texts;
    for (int i : indices) texts << header_.text.value(i);
    arrow_focus(texts, ArrowVariant::StopAtEnd);
    checks_ = new HeaderChecks({header_.line(0), header_.line(1), header_.line(6)}, session,
                               buttons_.button(button_name::kCancel), dialogs::Icon::Critical, this);

    connect(picker_, &QDateEdit::dateChanged, this, &RegisterWindow::on_day_picked);
    for (const RegisterBox& rb : spec_.boxes) {
        if (rb.list != PickList::Wards && rb.list != PickList::SendingUnits && rb.list != PickList::Items) continue;
        connect(header_.combo.value(rb.index), &QComboBox::activated, this, [this, rb] { on_picked(rb); });
    }
}

// ---- Loading and showing

void RegisterWindow::load() {
    windows::place_in_work_area(this);
    setFixedSize(size());
    data_->set_connection_string(session::shared().conn_str);
    conn_ = data_->shared_connection();
    store_ = std::make_unique<RegisterStore>(*conn_, spec_);
    editor_->apply_rights();
    fill_pick_lists();
    const RecordSource today = store_->day_list_at_load(picker_->date());
    data_->set_record_source(today.sql, today.params);
    data_->refresh();
}

void RegisterWindow::fill_pick_lists() {
    // Each list the member has, in the order the result sheets fill theirs.
    const std::pair<PickList, QStringList (RegisterStore::*)()> lists[] = {
        {PickList::Checkers, &RegisterStore::checkers},   {PickList::Testers, &RegisterStore::testers},
        {PickList::Wards, &RegisterStore::wards},         {PickList::Specimens, &RegisterStore::specimens},
        {PickList::Items, &RegisterStore::items},         {PickList::SendingUnits, &RegisterStore::sending_units},
    };
    for (const auto& [list, read] : lists)
        if (QComboBox* box = combo_with(list)) set_entries(box, (store_.get()->*read)());
}

void RegisterWindow::show_day(const RecordSource& source) {
    guarded(this, [&] {
        data_->set_record_source(source.sql, source.params);
        data_->refresh();
    });
}

bool RegisterWindow::has_current() const { return data_->is_open() && data_->recordset().has_current(); }

QString RegisterWindow::current_number() const {
    return has_current() ? data_->recordset().text(QStringLiteral("jydh")) : QString();
}

bool RegisterWindow::printed() const { return has_current() && store_ && store_->printed(data_->recordset().bookmark()); }

QString RegisterWindow::box_text(int index) const {
    QWidget* w = header_.text.value(index);
    if (auto* line = qobject_cast<QLineEdit*>(w)) return line->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) return memo->toPlainText();
    return {};
}

void RegisterWindow::editing_changed(bool editing) {
    day_grid_->setEnabled(!editing);
    picker_->setEnabled(!editing);
}

void RegisterWindow::on_day_picked() {
    if (editor_->editing() || !store_) return;
    show_day(store_->day_list_of_picked_day(picker_->date()));
}

void RegisterWindow::on_picked(const RegisterBox& b) {
    guarded(this, [&] {
        QComboBox* picked = header_.combo.value(b.index);
        if (b.list == PickList::Wards) {
            set_entries(combo_with(PickList::WardDoctors), store_->doctors_of_ward(picked->currentText()));
        } else if (b.list == PickList::SendingUnits) {
            set_entries(combo_with(PickList::UnitDoctors), store_->doctors_of_unit(picked->currentText()));
        } else if (b.list == PickList::Items && editor_->editing() && has_current()) {
            // The item's fee and report title go with it; an item no longer listed leaves both.
            const std::optional<RegisterItem> item = store_->item(picked->currentText());
            if (!item) return;
            data_->commit_bound();
            db::Recordset& rs = data_->recordset();
            rs.set_value(QStringLiteral("sfzj"), item->fee);
            rs.set_value(QStringLiteral("btmc"), item->title);
            data_->show_current();
        }
    });
}

// ---- 新增, 修改, 确认, 取消, 删除

void RegisterWindow::begin_adding() {
    // One moment for the number's date and the report time.
    const QDateTime now = QDateTime::currentDateTime();
    db::Recordset& rs = data_->recordset();
    number_held_ = false;
    const QString number = store_->hold_next_number(now);
    number_held_ = true;
    if (rs.record_count() > 0) rs.move_last();
    rs.add_new();
    rs.set_value(QStringLiteral("jydh"), number);
    rs.set_value(QStringLiteral("bgrq"), adding_time_text(now));
    rs.set_value(QStringLiteral("sy"), spec_.age_unit);
    rs.set_value(QStringLiteral("xb"), spec_.sex);
    if (!spec_.specimen.isEmpty()) rs.set_value(QStringLiteral("sjcl"), spec_.specimen);
    rs.set_value(QStringLiteral("sjrq"), typed_date_text(now.date(), spec_.submission_form));
    remembered_ = rs.bookmark();
    added_at_ = now;
    number_at_edit_.clear();
}

void RegisterWindow::adding_failed() {
    data_->recordset().cancel_batch();
    if (number_held_) store_->release_holds();
}

void RegisterWindow::begin_editing() { number_at_edit_ = current_number(); }

void RegisterWindow::editing_begun(EditMode) { header_.text.value(1)->setFocus(Qt::OtherFocusReason); }

bool RegisterWindow::check_before_saving() { return checks_->passed(); }

bool RegisterWindow::save(bool adding) {
    db::Recordset& rs = data_->recordset();
    QString number = box_text(0);
    renumbered_from_.clear();
    data_->commit_bound();
    if (!spec_.taken_number_message.isEmpty()) {
        // A number typed over, or one another station has saved meanwhile, that another record
        // holds is refused; a stored number the edit leaves alone is the record's own.
        if ((adding || number != number_at_edit_) &&
            store_->number_taken(number, adding ? QVariant() : rs.bookmark())) {
            refused_number_ = number;
            return false;
        }
    } else if (adding) {
        // Nothing of the record is stored before now; its number is held, but where the hold
        // lapsed another station may have saved a record under it meanwhile: this one then
        // takes the next.
        const QString free = store_->number_for_saving(number, added_at_);
        if (free != number) {
            renumbered_from_ = number;
            rs.set_value(QStringLiteral("jydh"), free);
        }
    }
    rs.update_batch();
    if (adding) store_->release_holds();
    return true;
}

void RegisterWindow::save_refused() {
    // Nothing was written; the record waits, still being edited, for another number.
    dialogs::system_message(spec_.taken_number_message.arg(refused_number_), dialogs::Icon::Exclamation,
                            dialogs::Buttons::Ok, this);
    header_.text.value(0)->setFocus(Qt::OtherFocusReason);
}

void RegisterWindow::saved(bool was_adding) {
    // A stored row has its own bookmark, no longer the one it had while it was new.
    if (was_adding) remembered_ = data_->recordset().bookmark();
    if (!renumbered_from_.isEmpty()) tell_renumbered(renumbered_from_, current_number(), this);
}

void RegisterWindow::cancel(bool adding) {
    // A new record goes, and its number's hold; an edited one gets its stored values back.
    data_->recordset().cancel_batch();
    if (adding) store_->release_holds();
}

void RegisterWindow::after_cancel() { move_to_remembered(data_->recordset(), remembered_); }

void RegisterWindow::remove() {
    db::Recordset& rs = data_->recordset();
    const int at = rs.position();
    store_->delete_record(rs.bookmark());
    rs.requery();
    move_after_delete(rs, at);
}

// ---- 查询, 打印

bool RegisterWindow::find() {
    // No match leaves no record current: the boxes are then empty.
    return find_test_number(data_->recordset(), this);
}

bool RegisterWindow::print() {
    if (trim_blanks(box_text(1)).isEmpty() || !has_current()) {
        dialogs::system_message(QStringLiteral("没有当前记录，不能打印！"), dialogs::Icon::Critical,
                                dialogs::Buttons::Ok, this);
        return false;
    }
    db::Recordset& rs = data_->recordset();
    const QVariant record = rs.bookmark();
    const auto& s = session::shared();
    reports::RegisterPrint what;
    what.report = spec_.report;
    what.conn_str = s.conn_str;
    what.table = spec_.table;
    what.rowid = record;
    if (spec_.title_from_box) what.title = box_text(9);
    what.result_caption = spec_.result_caption;
    what.heading = spec_.hospital_heading ? s.hospital_name : s.lab_name;
    if (!spec_.hospital_heading) what.telephone = s.hospital_phone.toString();
    if (!guarded(this, [&] { reports::print_register_sheet(this, what); })) return false;
    // Printed once the preview has closed, whether or not the user printed from it: this record
    // alone, then the day's records read again with it current.
    guarded(this, [&] {
        store_->mark_printed(record);
        rs.requery();
    });
    return true;
}

// ---- Closing

void RegisterWindow::abandon() {
    // Closed by the program while a new record was entered: its number is not left held.
    if (store_) store_->release_holds();
}

bool RegisterWindow::in_edit_mode() const { return editor_->editing(); }
bool RegisterWindow::adding() const { return editor_->adding(); }
bool RegisterWindow::refuses_user_close() const { return editor_->editing(); }

void RegisterWindow::closeEvent(QCloseEvent* event) {
    WorkWindow::closeEvent(event);
    editor_->window_closed(event);
}

}  // namespace vellidor::sheets
