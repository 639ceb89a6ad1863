#include "sheets/susceptibility_sheet.h"

#include "common/editing.h"
#include "common/session.h"
#include "common/text.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/db_error.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "reports/susceptibility_report.h"
#include "sheets/result_sheet_window.h"
#include "sheets/sheet_catalogue.h"
#include "sheets/susceptibility_store.h"

#include <QComboBox>
#include <QPushButton>

namespace vellidor::sheets {

namespace {

const QString kNumber = QStringLiteral("jydh");
const QString kAntibiotic = QStringLiteral("kss");

// Runs a step of a grid or box event; a failure is shown and leaves through no signal.
template <class Step>
void guarded(QWidget* window, Step step) {
    try {
        step();
    } catch (const db::DbError& e) {
        report_failure(e, window);
    }
}

}  // namespace

SusceptibilitySheet::SusceptibilitySheet(ResultSheetWindow* window) : QObject(window), window_(window) {
    list_ = new DataControl(window);
    list_->setObjectName(QStringLiteral("Ado_XMcX"));
    organism_box_ = window->findChild<QComboBox*>(QStringLiteral("Combo_7"));

    BranchHooks hooks;
    hooks.loaded = [this] { on_loaded(); };
    hooks.rows_at_add = [this](const QString& number) { return rows_at_add(number); };
    hooks.new_header = [this](db::Recordset& header) { new_header(header); };
    hooks.saving_rows = [this](db::Recordset& rows) { saving_rows(rows); };
    hooks.print = [this](const QString& number) { print(number); };
    window->set_branch_hooks(std::move(hooks));

    grid::Grid* rows = window->result_grid();
    connect(rows, &grid::Grid::cell_updating, this, &SusceptibilitySheet::on_cell_updating);
    connect(rows, &grid::Grid::cell_updated, this, &SusceptibilitySheet::on_cell_updated);
    connect(rows, &grid::Grid::grid_key_down, this, [this](int key, Qt::KeyboardModifiers) { on_key(key); });
    // After the window's own handler, which has entered edit mode by then.
    connect(window->findChild<QPushButton*>(QString::fromLatin1(button_name::kEdit)), &QPushButton::clicked, this,
            &SusceptibilitySheet::on_edit_begun);
    if (organism_box_) connect(organism_box_, &QComboBox::activated, this, &SusceptibilitySheet::on_organism_picked);
}

SusceptibilitySheet::~SusceptibilitySheet() = default;

SusceptibilityStore& SusceptibilitySheet::store() const { return *store_; }

bool SusceptibilitySheet::by_organism() const { return window_->spec().susceptibility.by_organism; }

// ---- Opening

void SusceptibilitySheet::on_loaded() {
    store_ = std::make_unique<SusceptibilityStore>(window_->connection(), window_->spec());
    list_->set_connection(window_->shared_connection());
    reload_organisms();
    // The group's whole list; on the other-organism sheet none until an organism is known.
    point_drop_down();
    grid::Grid* rows = window_->result_grid();
    rows->set_drop_down(rows->column_of_field(kAntibiotic), list_, kAntibiotic, {}, QStringLiteral("TD"));
}

void SusceptibilitySheet::reload_organisms() {
    if (!organism_box_ || !store_) return;
    const QStringList names = store().organisms();
    if (names.isEmpty()) return;
    const QString shown = organism_box_->currentText();
    organism_box_->clear();
    organism_box_->addItems(names);
    organism_box_->setEditText(shown);
}

void SusceptibilitySheet::point_drop_down() {
    const RecordSource source = store().drop_down(organism_code_);
    list_->set_record_source(source.sql, source.params);
    list_->refresh();
}

// ---- 新增, 确认, 打印

bool SusceptibilitySheet::rows_at_add(const QString& number) {
    // The other-organism sheet has no rows until its organism is chosen.
    if (by_organism()) return true;
    return store().insert_list_rows(number);
}

void SusceptibilitySheet::new_header(db::Recordset& header) {
    // The other-organism sheet takes the fee of the organism chosen.
    if (by_organism()) return;
    if (const std::optional<QVariant> fee = store().group_fee()) header.set_value(QStringLiteral("sfzj"), *fee);
}

void SusceptibilitySheet::saving_rows(db::Recordset& rows) {
    // 1 .. N in the grid's order: the rows as they were read, then those added, without the
    // gaps of rows deleted.
    const int xc = rows.field_index(QStringLiteral("xc"));
    for (int r = 0; xc >= 0 && r < rows.record_count(); ++r) rows.set_value_at(r, xc, r + 1);
}

void SusceptibilitySheet::print(const QString& number) {
    const SheetSpec& spec = window_->spec();
    const auto& s = session::shared();
    reports::SusceptibilityPrint what;
    what.report = spec.report;
    what.conn_str = s.conn_str;
    what.header_table = spec.header_table;
    what.result_table = spec.result_table;
    what.jydh = number;
    what.lab_name = s.lab_name;
    what.telephone = s.hospital_phone.toString();
    reports::print_susceptibility_sheet(window_, what);
}

// ---- The result grid

void SusceptibilitySheet::on_cell_updating() {
    // A row begun in the grid belongs to the sheet from its first typed cell on.
    if (!window_->in_edit_mode()) return;
    db::Recordset* rows = window_->result_grid()->recordset();
    if (!rows || !rows->has_current() || !rows->text(kNumber).isEmpty()) return;
    guarded(window_, [&] { rows->set_value(kNumber, trim_blanks(window_->current_number())); });
}

void SusceptibilitySheet::on_cell_updated(int column) {
    grid::Grid* grid = window_->result_grid();
    if (!window_->in_edit_mode() || column != grid->column_of_field(kAntibiotic)) return;
    db::Recordset* rows = grid->recordset();
    if (!rows || !rows->has_current() || !store_) return;
    guarded(window_, [&] {
        rows->set_value(kNumber, trim_blanks(window_->current_number()));
        // An antibiotic the list does not hold leaves the row's breakpoints, fee and class.
        const std::optional<Antibiotic> found = store().look_up(rows->text(kAntibiotic), organism_code_);
        if (found) {
            rows->set_value(QStringLiteral("pd_st"), found->pd_st);
            rows->set_value(QStringLiteral("pd_en"), found->pd_en);
            rows->set_value(QStringLiteral("dj"), found->jydj);
            rows->set_value(QStringLiteral("ksszl"), found->ksszl);
        }
    });
    grid->refresh_display();
}

void SusceptibilitySheet::on_key(int key) {
    grid::Grid* grid = window_->result_grid();
    // Delete while a cell is typed into deletes a character, not the row.
    if (key != Qt::Key_Delete || !window_->in_edit_mode() || grid->is_editing()) return;
    guarded(window_, [&] { grid->delete_current_row(); });
}

// ---- The organism (other organisms)

void SusceptibilitySheet::find_organism() {
    if (const std::optional<Organism> found = store().organism(organism_box_->currentText())) {
        organism_code_ = found->code;
        organism_fee_ = found->fee;
    }
}

void SusceptibilitySheet::on_edit_begun() {
    // 修改 offers the antibiotics of the sheet's organism; a name no organism carries keeps the
    // organism found last.
    if (!by_organism() || !window_->in_edit_mode() || window_->adding() || !store_) return;
    guarded(window_, [&] {
        if (!trim_blanks(organism_box_->currentText()).isEmpty()) find_organism();
        point_drop_down();
    });
}

void SusceptibilitySheet::on_organism_picked() {
    if (!by_organism() || !window_->in_edit_mode() || !window_->adding() || !store_) return;
    grid::Grid* grid = window_->result_grid();
    db::Recordset* rows = grid->recordset();
    if (!rows || !rows->is_open()) return;
    guarded(window_, [&] {
        // Every row of the new sheet goes, judgements typed so far too; nothing of it is stored yet.
        grid->cancel_edit();
        rows->cancel_batch();
        find_organism();
        point_drop_down();
        const QList<Antibiotic> list = store().antibiotics(organism_code_);
        if (list.isEmpty()) {
            const SheetSpec& spec = window_->spec();
            dialogs::system_message(spec.setup_message, spec.setup_icon, dialogs::Buttons::Ok, window_);
            window_->findChild<QPushButton*>(QString::fromLatin1(button_name::kCancel))->click();
            return;
        }
        const QString number = trim_blanks(window_->current_number());
        for (const Antibiotic& a : list) {
            rows->add_new();
            rows->set_value(kNumber, number);
            rows->set_value(QStringLiteral("xc"), a.xc);
            rows->set_value(kAntibiotic, a.kss);
            rows->set_value(QStringLiteral("ksszl"), a.ksszl);
            rows->set_value(QStringLiteral("pd_st"), a.pd_st);
            rows->set_value(QStringLiteral("pd_en"), a.pd_en);
        }
        rows->move_first();
        if (db::Recordset* header = window_->day_list()->recordset(); header && header->has_current())
            header->set_value(QStringLiteral("sfzj"), organism_fee_);
    });
    grid->refresh_display();
}

}  // namespace vellidor::sheets
