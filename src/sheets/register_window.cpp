#include "sheets/register_window.h"

#include "common/date_text.h"
#include "common/session.h"
#include "common/text.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/report.h"
#include "platform/system/clock.h"
#include "reports/register_print.h"
#include "sheets/register_store.h"
#include "sheets/sheet_widgets.h"
#include "sheets/sheet_catalogue.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace vellidor::sheets {

RegisterWindow::RegisterWindow(const RegisterSpec& spec, QWidget* parent)
    : DayListRecordWindow(spec.window, spec.caption, parent), spec_(spec) {
    build({.data_control = QStringLiteral("AdoprimaryRS"), .day_list_columns = spec_.day_list_columns});
    for (const RegisterBox& rb : spec_.boxes) {
        if (rb.list != PickList::Wards && rb.list != PickList::SendingUnits && rb.list != PickList::Items) continue;
        connect(boxes_.combo.value(rb.index), &QComboBox::activated, this, [this, rb] { on_picked(rb); });
    }
}

RegisterWindow::~RegisterWindow() = default;

QComboBox* RegisterWindow::combo_with(PickList list) const {
    for (const RegisterBox& b : spec_.boxes)
        if (b.kind == BoxKind::Combo && b.list == list) return boxes_.combo.value(b.index);
    return nullptr;
}

// The header boxes, the memos under them, the buttons.
QLayout* RegisterWindow::build_record_side() {
    boxes_ = build_header_boxes(this, spec_.boxes, {.number_sample = QStringLiteral("VZ000000000000")});
    for (QWidget* h : boxes_.holders) h->hide();  // read and written by the window alone
    auto* right = new QVBoxLayout;
    right->addWidget(boxes_.frame);
    for (QWidget* m : boxes_.memos) right->addWidget(m, 1);
    right->addWidget(make_button_frame());
    boxes_.bind(data(), spec_.boxes);
    return right;
}

// Tab walks the inputs as Enter does, memos included.
void RegisterWindow::order_inputs(QList<QWidget*>& inputs) {
    for (int i = 1; i < inputs.size(); ++i) setTabOrder(inputs.at(i - 1), inputs.at(i));
}

// Up and Down walk the text boxes the user sees, by index.
QList<QWidget*> RegisterWindow::arrow_boxes() const {
    QList<int> indices;
    for (const RegisterBox& b : spec_.boxes)
        if (b.kind != BoxKind::Combo && b.row >= 0) indices << b.index;
    std::sort(indices.begin(), indices.end());
    QList<QWidget*> texts;
    for (int i : indices) texts << boxes_.text.value(i);
    return texts;
}

// ---- Loading and showing

DayListStore& RegisterWindow::open_store(const std::shared_ptr<db::Connection>& conn) {
    store_ = std::make_unique<RegisterStore>(*conn, spec_);
    return *store_;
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

QString RegisterWindow::box_text(int index) const {
    QWidget* w = boxes_.text.value(index);
    if (auto* line = qobject_cast<QLineEdit*>(w)) return line->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) return memo->toPlainText();
    return {};
}

void RegisterWindow::on_picked(const RegisterBox& b) {
    guarded(this, [&] {
        QComboBox* picked = boxes_.combo.value(b.index);
        if (b.list == PickList::Wards) {
            set_entries(combo_with(PickList::WardDoctors), store_->doctors_of_ward(picked->currentText()));
        } else if (b.list == PickList::SendingUnits) {
            set_entries(combo_with(PickList::UnitDoctors), store_->doctors_of_unit(picked->currentText()));
        } else if (b.list == PickList::Items && editor()->editing() && has_current()) {
            // The item's fee and report title go with it; an item no longer listed leaves both.
            const std::optional<RegisterItem> item = store_->item(picked->currentText());
            if (!item) return;
            data()->commit_bound();
            db::Recordset& rs = data()->recordset();
            rs.set_value(QStringLiteral("sfzj"), item->fee);
            rs.set_value(QStringLiteral("btmc"), item->title);
            data()->show_current();
        }
    });
}

// ---- 新增, 修改, 确认, 取消, 删除

void RegisterWindow::fill_new_record(db::Recordset& rs) {
    // One moment for the number's date and the report time.
    const QDateTime now = system::now();
    number_held_ = false;
    const QString number = store_->hold_next_number(now);
    number_held_ = true;
    rs.set_value(QStringLiteral("jydh"), number);
    rs.set_value(QStringLiteral("bgrq"), adding_time_text(now));
    rs.set_value(QStringLiteral("sy"), spec_.age_unit);
    rs.set_value(QStringLiteral("xb"), spec_.sex);
    if (!spec_.specimen.isEmpty()) rs.set_value(QStringLiteral("sjcl"), spec_.specimen);
    rs.set_value(QStringLiteral("sjrq"), typed_date_text(now.date(), spec_.submission_form));
    added_at_ = now;
    number_at_edit_.clear();
}

void RegisterWindow::adding_failed() {
    data()->recordset().cancel_batch();
    if (number_held_) store_->release_holds();
}

void RegisterWindow::begin_editing() { number_at_edit_ = current_number(); }

bool RegisterWindow::save(bool adding) {
    db::Recordset& rs = data()->recordset();
    QString number = box_text(0);
    renumbered_from_.clear();
    data()->commit_bound();
    // Deleted at another station while it was edited: nothing can be written over it.
    if (!adding && deleted_elsewhere()) return false;
    if (!spec_.taken_number_message.isEmpty()) {
        // A number typed over, or one another station has saved meanwhile, that another record
        // holds is refused; a stored number the edit leaves alone is the record's own.
        if ((adding || number != number_at_edit_) &&
            store_->number_taken(number, adding ? QVariant() : rs.rowid())) {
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
    if (keep_if_deleted_elsewhere([this] { keep_as_new_record(); })) return;
    // Nothing was written; the record waits, still being edited, for another number.
    dialogs::system_message(spec_.taken_number_message.arg(refused_number_), dialogs::Icon::Exclamation,
                            dialogs::Buttons::Ok, this);
    boxes_.text.value(0)->setFocus(Qt::OtherFocusReason);
}

// What the boxes show of a record deleted elsewhere becomes a new record, whole: the next 确认
// stores it as it stores one 新增 began (its number checked again, on the day it was first
// added), and 取消 leaves it deleted. The day's list shows what the file holds meanwhile.
void RegisterWindow::keep_as_new_record() {
    number_held_ = false;
    number_at_edit_.clear();
    added_at_ = begin_again_as_new();
}

void RegisterWindow::discard_edit(bool adding) {
    // A new record goes, and its number's hold; an edited one gets its stored values back.
    data()->recordset().cancel_batch();
    if (adding) store_->release_holds();
}

void RegisterWindow::delete_current(db::Recordset& rs) { store_->delete_record(rs); }

// ---- 打印

bool RegisterWindow::print() {
    if (trim_blanks(box_text(1)).isEmpty() || !has_current()) {
        dialogs::system_message(QStringLiteral("没有当前记录，不能打印！"), dialogs::Icon::Critical,
                                dialogs::Buttons::Ok, this);
        return false;
    }
    const auto& s = session::shared();
    reports::RegisterPrint what;
    what.report = spec_.report;
    what.table = spec_.table;
    what.result_caption = spec_.result_caption;
    what.heading = spec_.hospital_heading ? s.hospital_name : s.lab_name;
    if (!spec_.hospital_heading) what.telephone = s.hospital_phone.toString();
    // The record read, or nothing: a row another record took over is never shown.
    RecordPrint print = record_print();
    if (!guarded(this, [&] {
            report::RowSet row;
            print.read([&](db::Connection& conn, const QVariant& rowid) {
                row = reports::read_register_record(conn, what.table, rowid);
            });
            // The title the record read holds, as printed with it: not the box, which shows the
            // record as it was before another station's save landed.
            if (spec_.title_from_record) what.title = print.printed_value(QStringLiteral("btmc")).toString();
            reports::print_register_sheet(this, what, std::move(row));
        }))
        return true;
    // Printed once the preview has closed, whether or not the user printed from it: this record
    // alone, while it is still the one read.
    guarded(this, [&] { print.mark_printed(); });
    return true;
}

// ---- Closing

void RegisterWindow::abandon() {
    // Closed by the program while a new record was entered: its number is not left held.
    if (store_) store_->release_holds();
}

}  // namespace vellidor::sheets
