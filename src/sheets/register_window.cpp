#include "sheets/register_window.h"

#include "common/date_text.h"
#include "common/number_holds.h"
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

#include <QApplication>
#include <QCloseEvent>
#include <algorithm>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace vellidor::sheets {

namespace {

using namespace sheet_button;

const QString kPrinted = QString::fromUtf8(kPrintedMark);

bool is_holder(const RegisterBox& b) { return b.row < 0; }

}  // namespace

RegisterWindow::RegisterWindow(const RegisterSpec& spec, QWidget* parent) : WorkWindow(parent), spec_(spec) {
    setObjectName(spec_.window);
    setWindowTitle(spec_.caption);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    build();
}

RegisterWindow::~RegisterWindow() = default;

QWidget* RegisterWindow::box(const RegisterBox& b) const {
    return b.kind == BoxKind::Combo ? static_cast<QWidget*>(combo_.value(b.index)) : text1_.value(b.index);
}

QComboBox* RegisterWindow::combo_with(PickList list) const {
    for (const RegisterBox& b : spec_.boxes)
        if (b.kind == BoxKind::Combo && b.list == list) return combo_.value(b.index);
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
    QList<QWidget*> inputs;
    QList<QWidget*> memos;
    auto* right = new QVBoxLayout;
    right->addWidget(build_header(inputs, memos));
    for (QWidget* m : memos) right->addWidget(m, 1);
    auto* button_frame = new QFrame(this);
    button_frame->setFrameShape(QFrame::StyledPanel);
    build_buttons(button_frame);
    right->addWidget(button_frame);
    outer->addLayout(right, 75);

    for (const RegisterBox& b : spec_.boxes) {
        if (auto* line = qobject_cast<QLineEdit*>(box(b))) data_->bind(line, b.column);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(box(b))) data_->bind(memo, b.column);
        else if (auto* combo = qobject_cast<QComboBox*>(box(b))) data_->bind(combo, b.column);
    }

    edit_ = new EditSession(this);
    edit_->set_buttons(buttons_.edit_buttons());
    // A new record's hold on its number lives as long as the record is being added.
    renew_holds_while_adding(edit_, [this] {
        if (store_) store_->renew_holds();
    });
    for (const char* name : {kFirst, kPrevious, kNext, kLast, kFind, kPrint})
        edit_->set_button(buttons_.button(QString::fromLatin1(name)), EditSession::Use::Browse);
    edit_->set_inputs(inputs, EditSession::BrowseFocus::Stays);  // after binding, which opens them
    // The printed mark is written by 打印 alone; the number, where it is not typed, by 新增.
    set_input_locked(text1_.value(7), true);
    if (spec_.taken_number_message.isEmpty()) text1_.value(0)->setEnabled(false);
    set_editing_ui(false);

    enter_to_tab(inputs);
    for (int i = 1; i < inputs.size(); ++i) setTabOrder(inputs.at(i - 1), inputs.at(i));
    // Up and Down walk the text boxes the user sees, by index.
    QList<int> indices;
    for (const RegisterBox& b : spec_.boxes)
        if (b.kind != BoxKind::Combo && !is_holder(b)) indices << b.index;
    std::sort(indices.begin(), indices.end());
    QList<QWidget*> texts;
    for (int i : indices) texts << text1_.value(i);
    arrow_focus(texts, ArrowVariant::StopAtEnd);
    if (QWidget* submitted = text1_.value(6)) submitted->installEventFilter(this);

    new RecordNavigator(data_, buttons_.button(kFirst), buttons_.button(kPrevious), buttons_.button(kNext),
                        buttons_.button(kLast), this);
    const EditButtons b = buttons_.edit_buttons();
    connect(b.add, &QPushButton::clicked, this, &RegisterWindow::on_add);
    connect(b.edit, &QPushButton::clicked, this, &RegisterWindow::on_edit);
    connect(b.del, &QPushButton::clicked, this, &RegisterWindow::on_delete);
    connect(b.ok, &QPushButton::clicked, this, &RegisterWindow::on_ok);
    connect(b.cancel, &QPushButton::clicked, this, &RegisterWindow::on_cancel);
    connect(b.ret, &QPushButton::clicked, this, &RegisterWindow::close_by_program);
    connect(buttons_.button(kFind), &QPushButton::clicked, this, &RegisterWindow::on_find);
    connect(buttons_.button(kPrint), &QPushButton::clicked, this, &RegisterWindow::on_print);
    connect(data_, &DataControl::moved, this, [this] {
        if (!edit_->editing()) update_edit_button();
    });
    connect(picker_, &QDateEdit::dateChanged, this, &RegisterWindow::on_day_picked);
    for (const RegisterBox& rb : spec_.boxes) {
        if (rb.list != PickList::Wards && rb.list != PickList::SendingUnits && rb.list != PickList::Items) continue;
        connect(combo_.value(rb.index), &QComboBox::activated, this, [this, rb] { on_picked(rb); });
    }
}

QWidget* RegisterWindow::build_header(QList<QWidget*>& inputs, QList<QWidget*>& memos) {
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(frame);
    QHash<QPair<int, int>, QHBoxLayout*> cells;  // a cell that holds two boxes
    QWidget* previous = nullptr;
    for (const RegisterBox& b : spec_.boxes) {
        QWidget* w = nullptr;
        if (b.kind == BoxKind::Combo) {
            auto* c = new QComboBox(frame);
            c->setObjectName(QStringLiteral("Combo_%1").arg(b.index));
            c->setEditable(true);  // every list also takes free text
            c->setInsertPolicy(QComboBox::NoInsert);
            c->addItems(b.entries);
            c->setEditText(QString());
            combo_.insert(b.index, c);
            w = c;
        } else if (b.kind == BoxKind::Memo) {
            auto* m = new QPlainTextEdit(this);
            m->setTabChangesFocus(true);  // Enter and Tab move on; a diagnosis is one paragraph
            m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            text1_.insert(b.index, m);
            w = m;
        } else {
            auto* t = new QLineEdit(frame);
            text1_.insert(b.index, t);
            w = t;
        }
        if (b.kind != BoxKind::Combo) w->setObjectName(QStringLiteral("Text1_%1").arg(b.index));
        style_box(w, b.kind == BoxKind::Memo ? 14.25 : 11.25);

        if (is_holder(b)) {
            // Read and written by the window; the user does not see it.
            w->setParent(this);
            w->setAccessibleName(b.column == QLatin1String("prt") ? QStringLiteral("印否") : QStringLiteral("报表标题"));
            w->hide();
            continue;
        }
        if (!b.caption.isEmpty() || b.kind == BoxKind::Memo) {
            auto* label = new QLabel(b.caption, b.kind == BoxKind::Memo ? static_cast<QWidget*>(this) : frame);
            label->setBuddy(w);
            if (b.kind == BoxKind::Memo) {
                auto* holder = new QWidget(this);
                auto* v = new QVBoxLayout(holder);
                v->setContentsMargins(0, 0, 0, 0);
                v->addWidget(label);
                v->addWidget(w, 1);
                memos << holder;
            } else {
                grid->addWidget(label, b.row, b.cell * 2);
            }
        } else {
            w->setAccessibleName(QStringLiteral("年龄单位"));
        }
        if (b.kind != BoxKind::Memo) {
            if (b.beside && previous) {
                // The cell of the box before: both side by side.
                auto* pair = new QHBoxLayout;
                pair->setSpacing(2);
                grid->removeWidget(previous);
                pair->addWidget(previous, 1);
                pair->addWidget(w, 1);
                grid->addLayout(pair, b.row, b.cell * 2 + 1);
            } else {
                grid->addWidget(w, b.row, b.cell * 2 + 1, 1, b.span * 2 - 1);
            }
        }
        previous = w;
        // The number is an input only where it may be typed.
        if (b.index == 0 && b.kind == BoxKind::Text && spec_.taken_number_message.isEmpty()) continue;
        inputs << w;
    }
    for (int c = 1; c < 8; c += 2) grid->setColumnStretch(c, 1);
    if (QWidget* number = text1_.value(0))
        number->setMinimumWidth(number->fontMetrics().horizontalAdvance(QStringLiteral("VZ000000000000")));
    return frame;
}

void RegisterWindow::build_buttons(QWidget* frame) { buttons_ = make_sheet_buttons(frame); }

// ---- Loading and showing

void RegisterWindow::load() {
    windows::place_in_work_area(this);
    setFixedSize(size());
    data_->set_connection_string(session::shared().conn_str);
    conn_ = data_->shared_connection();
    store_ = std::make_unique<RegisterStore>(*conn_, spec_);
    const auto& s = session::shared();
    buttons_.button(button_name::kEdit)->setVisible(s.can_edit);
    buttons_.button(button_name::kDelete)->setVisible(s.can_delete);
    fill_pick_lists();
    const RecordSource today = store_->day_list_at_load(picker_->date());
    data_->set_record_source(today.sql, today.params);
    data_->refresh();
    update_edit_button();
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
    try {
        data_->set_record_source(source.sql, source.params);
        data_->refresh();
    } catch (const db::DbError& e) {
        report_failure(e, this);
    }
    update_edit_button();
}

void RegisterWindow::show_record() {
    data_->show_current();
    update_edit_button();
}

bool RegisterWindow::has_current() const { return data_->is_open() && data_->recordset().has_current(); }

QString RegisterWindow::current_number() const {
    return has_current() ? data_->recordset().text(QStringLiteral("jydh")) : QString();
}

bool RegisterWindow::printed() const {
    return has_current() && data_->recordset().text(QStringLiteral("prt")) == kPrinted;
}

QString RegisterWindow::box_text(int index) const {
    QWidget* w = text1_.value(index);
    if (auto* line = qobject_cast<QLineEdit*>(w)) return line->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) return memo->toPlainText();
    return {};
}

void RegisterWindow::update_edit_button() {
    const auto& s = session::shared();
    buttons_.button(button_name::kEdit)->setVisible(s.can_edit && (!printed() || s.can_edit_printed));
}

void RegisterWindow::set_editing_ui(bool editing) {
    day_grid_->setEnabled(!editing);
    picker_->setEnabled(!editing);
}

void RegisterWindow::on_day_picked() {
    if (edit_->editing() || !store_) return;
    show_day(store_->day_list_of_picked_day(picker_->date()));
}

void RegisterWindow::on_picked(const RegisterBox& b) {
    try {
        if (b.list == PickList::Wards) {
            set_entries(combo_with(PickList::WardDoctors), store_->doctors_of_ward(combo_.value(b.index)->currentText()));
        } else if (b.list == PickList::SendingUnits) {
            set_entries(combo_with(PickList::UnitDoctors), store_->doctors_of_unit(combo_.value(b.index)->currentText()));
        } else if (b.list == PickList::Items && edit_->editing() && has_current()) {
            // The item's fee and report title go with it; an item no longer listed leaves both.
            const std::optional<RegisterItem> item = store_->item(combo_.value(b.index)->currentText());
            if (!item) return;
            data_->commit_bound();
            db::Recordset& rs = data_->recordset();
            rs.set_value(QStringLiteral("sfzj"), item->fee);
            rs.set_value(QStringLiteral("btmc"), item->title);
            data_->show_current();
        }
    } catch (const db::DbError& e) {
        report_failure(e, this);
    }
}

// ---- 新增, 修改, 确认, 取消, 删除

void RegisterWindow::on_add() {
    if (edit_->editing()) return;
    // One moment for the number's date and the report time.
    const QDateTime now = QDateTime::currentDateTime();
    db::Recordset& rs = data_->recordset();
    QString number;
    try {
        number = store_->hold_next_number(now);
        if (rs.record_count() > 0) rs.move_last();
        rs.add_new();
        rs.set_value(QStringLiteral("jydh"), number);
        rs.set_value(QStringLiteral("bgrq"), adding_time_text(now));
        rs.set_value(QStringLiteral("sy"), spec_.age_unit);
        rs.set_value(QStringLiteral("xb"), spec_.sex);
        if (!spec_.specimen.isEmpty()) rs.set_value(QStringLiteral("sjcl"), spec_.specimen);
        rs.set_value(QStringLiteral("sjrq"), typed_date_text(now.date(), spec_.submission_form));
        remembered_ = rs.bookmark();
    } catch (const db::DbError& e) {
        report_failure(e, this);
        try {
            rs.cancel_batch();
            if (!number.isEmpty()) store_->release_holds();
        } catch (const db::DbError& again) {
            report_failure(again, this);
        }
        show_record();
        return;
    }
    added_at_ = now;
    number_at_edit_.clear();
    edit_->begin_adding();
    set_editing_ui(true);
    show_record();
    text1_.value(1)->setFocus(Qt::OtherFocusReason);
}

void RegisterWindow::on_edit() {
    if (edit_->editing() || !has_current()) return;
    const auto& s = session::shared();
    if (!s.can_edit || (printed() && !s.can_edit_printed)) return;
    number_at_edit_ = current_number();
    edit_->begin_editing();
    set_editing_ui(true);
    text1_.value(1)->setFocus(Qt::OtherFocusReason);
}

void RegisterWindow::on_ok() {
    if (!edit_->editing()) return;
    // The checks come first: until they pass, the day list stays closed and nothing is written.
    if (box_text(0).isEmpty()) {
        dialogs::system_message(QStringLiteral("检验单号不能为空。"), dialogs::Icon::Exclamation, dialogs::Buttons::Ok,
                                this);
        return;
    }
    if (box_text(1).isEmpty()) {
        dialogs::system_message(QStringLiteral("患者姓名不能为空。"), dialogs::Icon::Exclamation, dialogs::Buttons::Ok,
                                this);
        text1_.value(1)->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!submission_time_readable()) {
        if (QApplication::focusWidget() != text1_.value(6)) check_submission_time();
        return;
    }
    const bool was_adding = edit_->adding();
    db::Recordset& rs = data_->recordset();
    QString number = box_text(0);
    QString renumbered_from;
    bool taken = false;
    try {
        db::Transaction transaction(*conn_);
        data_->commit_bound();
        if (!spec_.taken_number_message.isEmpty()) {
            // A number typed over, or one another station has saved meanwhile, that another
            // record holds is refused; a stored number the edit leaves alone is the record's own.
            taken = (was_adding || number != number_at_edit_) &&
                    store_->number_taken(number, was_adding ? QVariant() : rs.bookmark());
        } else if (was_adding) {
            // Nothing of the record is stored before now; its number is held, but where the
            // hold lapsed another station may have saved a record under it meanwhile: this one
            // then takes the next.
            const QString free = store_->number_for_saving(number, added_at_);
            if (free != number) {
                renumbered_from = number;
                rs.set_value(QStringLiteral("jydh"), free);
                number = free;
            }
        }
        if (!taken) {
            rs.update_batch();
            if (was_adding) store_->release_holds();
            transaction.commit();
            // A stored row has its own bookmark, no longer the one it had while it was new.
            if (was_adding) remembered_ = rs.bookmark();
        }
    } catch (const db::DbError& e) {
        // Rolled back: the record is pending again, to be saved or cancelled.
        report_failure(e, this);
        return;
    }
    if (taken) {
        // Nothing was written; the record waits, still being edited, for another number.
        dialogs::system_message(spec_.taken_number_message.arg(number), dialogs::Icon::Exclamation,
                                dialogs::Buttons::Ok, this);
        text1_.value(0)->setFocus(Qt::OtherFocusReason);
        return;
    }
    edit_->end();
    set_editing_ui(false);
    show_record();
    if (!renumbered_from.isEmpty())
        dialogs::system_message(
            QStringLiteral("检验单号 %1 已被其他检验单使用，本单已存为 %2。").arg(renumbered_from, number),
            dialogs::Icon::Information, dialogs::Buttons::Ok, this);
}

void RegisterWindow::on_cancel() {
    if (!edit_->editing()) return;
    db::Recordset& rs = data_->recordset();
    try {
        // A new record goes, and its number's hold; an edited one gets its stored values back.
        const bool was_adding = edit_->adding();
        rs.cancel_batch();
        if (was_adding) store_->release_holds();
    } catch (const db::DbError& e) {
        report_failure(e, this);
    }
    edit_->end();
    set_editing_ui(false);
    try {
        move_to_remembered(rs, remembered_);
    } catch (const db::DbError& e) {
        report_failure(e, this);
    }
    show_record();
}

void RegisterWindow::on_delete() {
    if (edit_->editing() || !session::shared().can_delete || !has_current()) return;
    if (!confirm_delete(this)) return;
    db::Recordset& rs = data_->recordset();
    const int at = rs.position();
    try {
        store_->delete_record(rs.bookmark());
        rs.requery();
        move_after_delete(rs, at);
    } catch (const db::DbError& e) {
        report_failure(e, this);
    }
    show_record();
}

// ---- 查询, 打印

void RegisterWindow::on_find() {
    if (edit_->editing()) return;
    try {
        // No match leaves no record current: the boxes are then empty.
        if (!find_test_number(data_->recordset(), this)) return;
    } catch (const db::DbError& e) {
        report_failure(e, this);
    }
    show_record();
}

void RegisterWindow::on_print() {
    if (edit_->editing()) return;
    if (trim_blanks(box_text(1)).isEmpty() || !has_current()) {
        dialogs::system_message(QStringLiteral("没有当前记录，不能打印！"), dialogs::Icon::Critical,
                                dialogs::Buttons::Ok, this);
        return;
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
    try {
        reports::print_register_sheet(this, what);
    } catch (const db::DbError& e) {
        report_failure(e, this);
        return;
    }
    // Printed once the preview has closed, whether or not the user printed from it: this record
    // alone, then the day's records read again with it current.
    try {
        store_->mark_printed(record);
        rs.requery();
    } catch (const db::DbError& e) {
        report_failure(e, this);
    }
    show_record();
}

// ---- The submission time

bool RegisterWindow::submission_time_readable() const {
    const QString text = trim_blanks(box_text(6));
    return text.isEmpty() || read_typed_date(text).has_value();
}

void RegisterWindow::check_submission_time() {
    if (checking_date_ || submission_time_readable()) return;
    checking_date_ = true;
    dialogs::system_message(QStringLiteral("日期格式输入有误，请重新录入。"), dialogs::Icon::Critical,
                            dialogs::Buttons::Ok, this);
    text1_.value(6)->setFocus(Qt::OtherFocusReason);
    checking_date_ = false;
}

bool RegisterWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text1_.value(6) && event->type() == QEvent::FocusOut && edit_->editing()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving for 取消 gives the edit up, date and all; a message box or a list popping up
        // takes the focus only for a moment.
        const bool leaving = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (leaving && QApplication::focusWidget() != buttons_.button(button_name::kCancel)) check_submission_time();
    }
    return WorkWindow::eventFilter(watched, event);
}

bool RegisterWindow::in_edit_mode() const { return edit_->editing(); }
bool RegisterWindow::adding() const { return edit_->adding(); }
bool RegisterWindow::refuses_user_close() const { return edit_->editing(); }

void RegisterWindow::closeEvent(QCloseEvent* event) {
    WorkWindow::closeEvent(event);
    if (!event->isAccepted() || !edit_->adding() || !store_) return;
    // Closed by the program while a new record was entered: its number is not left held.
    try {
        store_->release_holds();
    } catch (const db::DbError& e) {
        report_failure(e, this);
    }
}

}  // namespace vellidor::sheets
