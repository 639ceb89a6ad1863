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
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace vellidor::sheets {

namespace {

using namespace sheet_button;

const QString kPrinted = QString::fromUtf8(kPrintedMark);

QComboBox* make_combo(QWidget* parent, int index) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QStringLiteral("Combo_%1").arg(index));
    c->setEditable(true);  // every list also takes free text
    c->setInsertPolicy(QComboBox::NoInsert);
    style_box(c);
    return c;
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
    header_stack_ = new QStackedWidget(this);
    header_stack_->addWidget(build_header(layout));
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
    build_buttons(button_frame);
    // The printed mark at the end of the button row, so that the result grid keeps the height.
    if (auto* row = qobject_cast<QBoxLayout*>(button_frame->layout())) row->addWidget(text1_[7]);
    else right->addWidget(text1_[7], 0, Qt::AlignRight);
    right->addWidget(button_frame);
    outer->addLayout(right, 76);

    static const char* const header_fields[] = {"jydh", "hzxm", "nl", "blh", "bch", nullptr, "sjrq", "prt"};
    for (int i = 0; i < 8; ++i)
        header_->bind(text1_[i], header_fields[i] ? QString::fromLatin1(header_fields[i]) : layout.diagnosis_field);
    static const char* const combo_fields[] = {"sy", "xb", "bmmc", "sjys", "jyz", "jdz", "sjcl"};
    for (int i = 0; i < 7; ++i) header_->bind(combo_[i], QString::fromLatin1(combo_fields[i]));

    // Inputs in the order Enter walks them.
    QList<QWidget*> inputs{text1_[1], text1_[2], combo_[0], combo_[1], combo_[2], text1_[3], combo_[6],
                           combo_[3], text1_[4], text1_[5], combo_[4], combo_[5], text1_[6]};
    if (extra_box_) {
        header_->bind(extra_box_, layout.extra->field);
        inputs << extra_box_;
        if (layout.extra->bed_number_after) {
            inputs.removeOne(text1_[4]);
            inputs << text1_[4];
            QWidget::setTabOrder(extra_box_, text1_[4]);
        }
        connect(extra_box_, &QComboBox::activated, this, [this] { behaviour_->extra_box_picked(); });
    }
    edit_ = new EditSession(this);
    edit_->set_buttons(buttons_.edit_buttons());
    // A new sheet's hold on its number lives as long as the sheet is being added.
    renew_holds_while_adding(edit_, [this] {
        if (store_) store_->renew_holds();
    });
    for (const char* name : {kFirst, kPrevious, kNext, kLast, kFind, kPrint})
        edit_->set_button(buttons_.button(QString::fromLatin1(name)), EditSession::Use::Browse);
    edit_->set_inputs(inputs, EditSession::BrowseFocus::Stays);  // after binding, which opens them
    // The number is chosen by 新增, the printed mark written by 打印 alone.
    text1_[0]->setEnabled(false);
    set_input_locked(text1_[7], true);
    set_editing_ui(false);

    enter_to_tab(inputs);
    QList<QWidget*> texts;
    for (QLineEdit* t : text1_) texts << t;
    arrow_focus(texts, ArrowVariant::StopAtEnd);
    // 确认's checks of the number, the name and the submission time, which is also checked as
    // the focus leaves it.
    checks_ = new HeaderChecks({.number = text1_[0], .name = text1_[1], .submitted = text1_[6]}, edit_,
                               buttons_.button(button_name::kCancel), spec_.bad_date_icon, this);

    new RecordNavigator(header_, buttons_.button(kFirst), buttons_.button(kPrevious), buttons_.button(kNext),
                        buttons_.button(kLast), this);
    const EditButtons b = buttons_.edit_buttons();
    connect(b.add, &QPushButton::clicked, this, &ResultSheetWindow::on_add);
    connect(b.edit, &QPushButton::clicked, this, &ResultSheetWindow::on_edit);
    connect(b.del, &QPushButton::clicked, this, &ResultSheetWindow::on_delete);
    connect(b.ok, &QPushButton::clicked, this, &ResultSheetWindow::on_ok);
    connect(b.cancel, &QPushButton::clicked, this, &ResultSheetWindow::on_cancel);
    connect(b.ret, &QPushButton::clicked, this, &ResultSheetWindow::close_by_program);
    connect(buttons_.button(kFind), &QPushButton::clicked, this, &ResultSheetWindow::on_find);
    connect(buttons_.button(kPrint), &QPushButton::clicked, this, &ResultSheetWindow::on_print);
    connect(header_, &DataControl::moved, this, &ResultSheetWindow::on_header_moved);
    connect(picker_, &QDateEdit::dateChanged, this, &ResultSheetWindow::on_day_picked);
    connect(combo_[2], &QComboBox::activated, this, &ResultSheetWindow::on_ward_picked);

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

QWidget* ResultSheetWindow::build_header(const SheetHeader& layout) {
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(frame);
    text1_.resize(8);
    combo_.resize(7);
    auto text = [&](int index) {
        auto* t = new QLineEdit(frame);
        t->setObjectName(QStringLiteral("Text1_%1").arg(index));
        style_box(t);
        text1_[index] = t;
        return t;
    };
    auto combo = [&](int index) { return combo_[index] = make_combo(frame, index); };
    auto put = [&](int row, int column, const QString& caption, QWidget* box, QWidget* beside = nullptr) {
        auto* label = new QLabel(caption, frame);
        label->setBuddy(box);
        grid->addWidget(label, row, column * 2);
        if (!beside) {
            grid->addWidget(box, row, column * 2 + 1);
            return;
        }
        auto* pair = new QHBoxLayout;
        pair->setSpacing(2);
        pair->addWidget(box, 1);
        pair->addWidget(beside, 1);
        grid->addLayout(pair, row, column * 2 + 1);
    };
    // Made row by row, so that Tab and Enter walk them in reading order.
    put(0, 0, QStringLiteral("检验单号"), text(0));
    put(0, 1, QStringLiteral("患者姓名"), text(1));
    QLineEdit* age = text(2);
    put(0, 2, QStringLiteral("年龄"), age, combo(0));
    combo_[0]->setAccessibleName(QStringLiteral("年龄单位"));
    put(0, 3, QStringLiteral("性别"), combo(1));
    put(1, 0, QStringLiteral("病区名称"), combo(2));
    put(1, 1, QStringLiteral("病 例 号"), text(3));
    put(1, 2, QStringLiteral("送检材料"), combo(6));
    put(2, 0, QStringLiteral("送检医生"), combo(3));
    put(2, 1, QStringLiteral("病 床 号"), text(4));
    put(2, 2, QStringLiteral("临床诊断"), text(5));
    put(3, 0, QStringLiteral("检 验 者"), combo(4));
    put(3, 1, QStringLiteral("校 对 者"), combo(5));
    put(3, 2, layout.submission_caption, text(6));
    if (layout.extra) {
        // The member's own box, on its own row under the header boxes.
        extra_box_ = make_combo(frame, 7);
        auto* label = new QLabel(layout.extra->caption, frame);
        label->setBuddy(extra_box_);
        grid->addWidget(label, 4, 0, 1, layout.extra->caption_columns);
        grid->addWidget(extra_box_, 4, layout.extra->caption_columns, 1, layout.extra->box_columns);
        extra_box_->setEditText(QString());
    }
    for (int c = 1; c < 8; c += 2) grid->setColumnStretch(c, 1);
    // Lines close together, as designed: the height goes to the result grid.
    grid->setVerticalSpacing(2);
    grid->setContentsMargins(6, 4, 6, 4);
    // A whole number shows, however narrow the window.
    text1_[0]->setMinimumWidth(text1_[0]->fontMetrics().horizontalAdvance(QStringLiteral("SB000000000000")));

    // The printed mark sits by the result grid, without a label.
    QLineEdit* mark = text(7);
    mark->setParent(this);
    mark->setAccessibleName(QStringLiteral("印否"));
    style_box(mark, 9.75);
    mark->setFixedWidth(windows::twips_to_pixels(1575));
    // Only 打印 writes it: Enter and Tab pass it by on their way into the result grid.
    mark->setFocusPolicy(Qt::ClickFocus);

    combo_[0]->addItems({QStringLiteral("岁"), QStringLiteral("月"), QStringLiteral("天")});
    combo_[1]->addItems({QStringLiteral("男"), QStringLiteral("女")});
    for (QComboBox* c : combo_) c->setEditText(QString());
    return frame;
}

void ResultSheetWindow::build_buttons(QWidget* frame) { buttons_ = make_sheet_buttons(frame); }

// ---- Loading and showing

void ResultSheetWindow::load() {
    windows::place_in_work_area(this);
    setFixedSize(size());
    header_->set_connection_string(session::shared().conn_str);
    conn_ = header_->shared_connection();
    body_->set_connection(conn_);
    store_ = std::make_unique<SheetStore>(*conn_, spec_);
    const auto& s = session::shared();
    buttons_.button(button_name::kEdit)->setVisible(s.can_edit);
    buttons_.button(button_name::kDelete)->setVisible(s.can_delete);
    fill_pick_lists();
    behaviour_->loaded();
    const RecordSource today = store_->day_list_at_load(picker_->date());
    header_->set_record_source(today.sql, today.params);
    header_->refresh();
}

void ResultSheetWindow::fill_pick_lists() {
    set_entries(combo_[5], store_->checkers());
    set_entries(combo_[4], store_->testers());
    set_entries(combo_[2], store_->wards());
    set_entries(combo_[6], store_->specimens());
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

bool ResultSheetWindow::printed() const {
    return has_current() && header_->recordset().text(QStringLiteral("prt")) == kPrinted;
}

void ResultSheetWindow::on_header_moved() {
    // While a sheet is edited the handlers say which rows are shown.
    if (edit_->editing()) return;
    load_rows();
    update_edit_button();
}

// The current sheet in the header boxes, its rows in the grid, 修改 as its mark allows.
void ResultSheetWindow::show_sheet() {
    header_->show_current();
    load_rows();
    update_edit_button();
}

void ResultSheetWindow::load_rows() {
    if (!store_) return;
    RecordSource rows = store_->sheet_rows(current_number());
    // No sheet is current: no rows at all, not those of an empty number. A new sheet that stored
    // no rows has none to read: whatever the table holds under its number is another sheet's.
    if (!has_current() || (edit_->adding() && !rows_stored_)) rows.params = {QVariant()};
    behaviour_->reset();  // before the grid raises its first events on these rows
    guarded(this, [&] {
        body_->set_record_source(rows.sql, rows.params);
        body_->refresh();
    });
}

void ResultSheetWindow::update_edit_button() {
    const auto& s = session::shared();
    buttons_.button(button_name::kEdit)->setVisible(s.can_edit && (!printed() || s.can_edit_printed));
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
    if (edit_->editing() || !store_) return;
    show_day(store_->day_list_of_picked_day(picker_->date()));
}

void ResultSheetWindow::on_ward_picked() {
    guarded(this, [&] { set_entries(combo_[3], store_->doctors_of_ward(combo_[2]->currentText())); });
}

// ---- 新增, 修改, 确认, 取消, 删除

void ResultSheetWindow::on_add() {
    if (edit_->editing()) return;
    // One moment for the number's date and the report time.
    const QDateTime now = QDateTime::currentDateTime();
    AddOutcome added;
    if (!guarded(this, [&] { added = behaviour_->add_sheet(now); })) return;
    if (!added.sheet) {
        // Nothing was stored; the window ends where a new sheet would have begun.
        dialogs::system_message(added.refusal, added.refusal_icon, dialogs::Buttons::Ok, this);
        guarded(this, [this] {
            db::Recordset& rs = header_->recordset();
            if (rs.record_count() > 0) rs.move_last();
        });
        return;
    }
    // Rows stored now hold the number; a sheet whose rows wait for 确认 has it checked there.
    rows_stored_ = added.rows_stored;
    added_at_ = now;
    edit_->begin_adding();
    set_editing_ui(true);
    if (!begin_new_header(*added.sheet, now)) {
        // The row could not be begun: the stored rows go again, and the window stays as it was.
        guarded(this, [&] {
            header_->recordset().cancel_batch();
            store_->give_up_new_sheet(added.sheet->number);
        });
        edit_->end();
        set_editing_ui(false);
        show_sheet();
        return;
    }
    header_->show_current();
    load_rows();
    update_edit_button();
    text1_[1]->setFocus(Qt::OtherFocusReason);
    behaviour_->sheet_added();
}

// The new sheet's header row, with its number and the member's defaults; false, with the failure
// shown, when it could not be begun.
bool ResultSheetWindow::begin_new_header(const NewSheet& sheet, const QDateTime& now) {
    return guarded(this, [&] {
        db::Recordset& rs = header_->recordset();
        if (rs.record_count() > 0) rs.move_last();
        rs.add_new();
        rs.set_value(QStringLiteral("jydh"), sheet.number);
        rs.set_value(QStringLiteral("bgrq"), sheet.report_time);
        rs.set_value(QStringLiteral("jyxm_ms"), spec_.display_name);
        rs.set_value(QStringLiteral("sjcl"), spec_.defaults.specimen);
        rs.set_value(QStringLiteral("sy"), spec_.defaults.age_unit);
        if (!spec_.defaults.sex.isEmpty()) rs.set_value(QStringLiteral("xb"), spec_.defaults.sex);
        rs.set_value(QStringLiteral("sjrq"), typed_date_text(now.date(), spec_.defaults.submission_form));
        behaviour_->new_header(rs);
        remembered_ = rs.bookmark();
    });
}

void ResultSheetWindow::on_edit() {
    if (edit_->editing() || !has_current()) return;
    const auto& s = session::shared();
    if (!s.can_edit || (printed() && !s.can_edit_printed)) return;
    edit_->begin_editing();
    set_editing_ui(true);
    text1_[1]->setFocus(Qt::OtherFocusReason);
    behaviour_->editing_began();
}

void ResultSheetWindow::on_ok() {
    if (!edit_->editing()) return;
    behaviour_->edit_closing();
    if (!result_grid_->commit_edit()) return;  // the cell refused its text and stays open
    if (!checks_->passed()) return;
    QString number = current_number();
    const bool was_adding = edit_->adding();
    QString renumbered_from;
    // A failure rolls back: every row is pending again, and the sheet stays open to be saved or
    // cancelled.
    const bool saved = guarded(this, [&] {
        db::Transaction transaction(*conn_);
        db::Recordset& rows = body_->recordset();
        db::Recordset& rs = header_->recordset();
        header_->commit_bound();
        if (!rows_stored_ && was_adding) {
            // Nothing of a new sheet without stored rows (a combination sheet's) is stored before now;
            // its number is held, but where the hold lapsed (the program stalled for minutes)
            // another station may have saved a sheet under it meanwhile: this one then takes the
            // next, with its own rows only, the only ones the grid ever read.
            const QString free = store_->number_for_saving(number, added_at_);
            if (free != number) {
                renumbered_from = number;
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
        if (was_adding) store_->release_number(number);
        transaction.commit();
        // A stored row has its own bookmark, no longer the one it had while it was new.
        if (was_adding) remembered_ = rs.bookmark();
    });
    if (!saved) return;
    edit_->end();
    set_editing_ui(false);
    show_sheet();
    if (!renumbered_from.isEmpty())
        tell_renumbered(renumbered_from, number, this);
}

void ResultSheetWindow::on_cancel() {
    if (!edit_->editing()) return;
    behaviour_->edit_closing();
    result_grid_->cancel_edit();
    const bool was_adding = edit_->adding();
    const QString number = current_number();
    guarded(this, [&] {
        // Dropped before the header moves, which would otherwise write them.
        if (body_->is_open()) body_->recordset().cancel_batch();
        if (was_adding) store_->give_up_new_sheet(number);
    });
    db::Recordset& rs = header_->recordset();
    guarded(this, [&] {
        // A new header row goes; an edited one gets its stored values back. Nothing was written
        // while the sheet was edited, so the stored sheet is as it was when the edit began.
        rs.cancel_batch();
    });
    edit_->end();
    set_editing_ui(false);
    guarded(this, [&] { move_to_remembered(rs, remembered_); });
    show_sheet();
}

void ResultSheetWindow::on_delete() {
    if (edit_->editing() || !session::shared().can_delete || !has_current()) return;
    if (!confirm_delete(this)) return;
    db::Recordset& rs = header_->recordset();
    const int at = rs.position();
    guarded(this, [&] {
        store_->delete_sheet(current_number());
        rs.requery();
        move_after_delete(rs, at);
    });
    show_sheet();
}

// ---- 查询, 打印

void ResultSheetWindow::on_find() {
    if (edit_->editing()) return;
    // No match leaves no sheet current: the boxes and the grid are then empty.
    bool asked = true;
    guarded(this, [&] { asked = find_test_number(header_->recordset(), this); });
    if (!asked) return;
    show_sheet();
}

void ResultSheetWindow::on_print() {
    if (edit_->editing()) return;
    // The member tests its number box or its patient-name box; with no sheet current both are
    // empty, and the refusal is said all the same.
    const int guarded_box = spec_.print_guard == PrintGuard::TestNumber ? 0 : 1;
    if (trim_blanks(text1_[guarded_box]->text()).isEmpty() || !has_current()) {
        dialogs::system_message(spec_.print_refusal, dialogs::Icon::Critical, dialogs::Buttons::Ok, this);
        return;
    }
    const QString number = text1_[0]->text();
    if (spec_.print_needs_rows && (!body_->is_open() || body_->recordset().record_count() == 0)) {
        if (!spec_.no_rows_message.isEmpty())
            dialogs::system_message(spec_.no_rows_message, dialogs::Icon::Information, dialogs::Buttons::Ok, this);
        return;
    }
    bool printed_it = false;
    if (!guarded(this, [&] { printed_it = behaviour_->print(number); }) || !printed_it) return;
    // Printed once the preview has closed, whether or not the user printed from it.
    guarded(this, [&] { mark_printed(number); });
    show_sheet();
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

bool ResultSheetWindow::in_edit_mode() const { return edit_->editing(); }
bool ResultSheetWindow::adding() const { return edit_->adding(); }
bool ResultSheetWindow::refuses_user_close() const { return edit_->editing(); }

void ResultSheetWindow::closeEvent(QCloseEvent* event) {
    WorkWindow::closeEvent(event);
    if (!event->isAccepted() || !edit_->adding() || !store_) return;
    // Closed by the program while a new sheet was entered: its rows are not left without a
    // header, nor its number held.
    guarded(this, [&] { store_->give_up_new_sheet(current_number()); });
}

// The age Text1(2), its unit Combo(0) and the sex Combo(1), as shown at this moment.
PatientHeader ResultSheetWindow::patient() const {
    return {.sex = combo_[1]->currentText(), .age = text1_[2]->text(), .age_unit = combo_[0]->currentText()};
}
db::Connection& ResultSheetWindow::connection() const { return *conn_; }

QVariant ResultSheetWindow::header_value(const QString& field) const {
    return has_current() ? header_->recordset().value(field) : QVariant();
}

void ResultSheetWindow::set_header_value(const QString& field, const QVariant& value) {
    if (has_current()) header_->recordset().set_value(field, value);
}

bool ResultSheetWindow::replace_new_sheet_rows(const std::function<void(const QString& number)>& insert) {
    if (!edit_->adding() || !has_current()) return false;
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
