#include "sheets/susceptibility_sheet.h"

#include "common/editing.h"
#include "common/record_print.h"
#include "common/text.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "reports/susceptibility_report.h"
#include "sheets/sheet_catalogue.h"

#include <QComboBox>

namespace vellidor::sheets {

namespace {

const QString kNumber = QStringLiteral("jydh");
const QString kAntibiotic = QStringLiteral("kss");

}  // namespace

SusceptibilitySheet::SusceptibilitySheet(AntibioticList list) : list_kept_(list) {}

SusceptibilitySheet::~SusceptibilitySheet() = default;

SheetHeader SusceptibilitySheet::header() const {
    SheetHeader h;
    h.diagnosis_field = QStringLiteral("hyh");
    h.submission_caption = QStringLiteral("采取日期");
    // The organism, over the whole width.
    h.extra = ExtraBox{.caption = QStringLiteral("菌    名"),
                       .field = QStringLiteral("jm"),
                       .caption_columns = 1,
                       .box_columns = 7,
                       .bed_number_after = spec().settings<SusceptibilitySpec>().bed_number_last};
    return h;
}

const QStringList& SusceptibilitySheet::header_columns() const {
    return header_layout_columns(HeaderLayout::Susceptibility);
}

void SusceptibilitySheet::built() {
    list_ = new DataControl(host());
    list_->setObjectName(QStringLiteral("Ado_XMcX"));
}

// ---- Opening

void SusceptibilitySheet::loaded() {
    store_ = std::make_unique<SusceptibilityStore>(surface().connection(), spec(), list_kept_);
    list_->set_connection(surface().shared_connection());
    reload_organisms();
    // The group's whole list; on the other-organism sheet none until an organism is known.
    point_drop_down();
    grid::Grid* rows = surface().result_grid();
    rows->set_drop_down(rows->column_of_field(kAntibiotic), list_, kAntibiotic, {}, QStringLiteral("TD"));
}

void SusceptibilitySheet::reload_organisms() {
    QComboBox* box = surface().extra_box();
    const QStringList names = store().organisms();
    if (names.isEmpty()) return;
    const QString shown = box->currentText();
    box->clear();
    box->addItems(names);
    box->setEditText(shown);
}

void SusceptibilitySheet::point_drop_down() {
    const db::Query source = store().drop_down(organism_code_);
    list_->set_record_source(source);
    list_->refresh();
}

// ---- 新增, 确认, 打印

AddOutcome SusceptibilitySheet::add_sheet(const QDateTime& now) {
    // The other-organism sheet has no rows until its organism is chosen.
    const NewSheet sheet = surface().store().add_sheet(now, spec().items_taken, [this](const QString& number) {
        return by_organism() || store().insert_list_rows(number);
    });
    if (sheet.refused) return refused(spec().setup_message, spec().setup_icon);
    return {.sheet = sheet, .refusal = {}, .refusal_icon = {}, .rows_stored = !by_organism()};
}

void SusceptibilitySheet::new_header(db::Recordset& header) {
    // The other-organism sheet takes the fee of the organism chosen.
    if (by_organism()) return;
    if (const std::optional<QVariant> fee = store().group_fee()) header.set_value(QStringLiteral("sfzj"), *fee);
}

void SusceptibilitySheet::saving(db::Recordset& rows) {
    // 1 .. N in the grid's order: the rows as they were read, then those added, without the
    // gaps of rows deleted.
    const int xc = rows.field_index(QStringLiteral("xc"));
    for (int r = 0; xc >= 0 && r < rows.record_count(); ++r) rows.set_value_at(r, xc, r + 1);
}

bool SusceptibilitySheet::print(RecordPrint& print) {
    const auto what = print_of<reports::SusceptibilityPrint>();
    report::RowSet rows;
    print.read([&](db::Connection& conn, const QVariant& header) {
        rows = reports::read_susceptibility_rows(conn, what, header);
    });
    reports::print_susceptibility_sheet(host(), what, std::move(rows));
    return true;
}

// ---- The result grid

void SusceptibilitySheet::cell_updating(int, const QString&) {
    // A row begun in the grid belongs to the sheet from its first typed cell on.
    if (!surface().in_edit_mode()) return;
    db::Recordset* rows = surface().result_grid()->recordset();
    if (!rows || !rows->has_current() || !rows->text(kNumber).isEmpty()) return;
    guarded(host(), [&] { rows->set_value(kNumber, trim_blanks(surface().current_number())); });
}

void SusceptibilitySheet::cell_updated(int column) {
    grid::Grid* grid = surface().result_grid();
    if (!surface().in_edit_mode() || column != grid->column_of_field(kAntibiotic)) return;
    db::Recordset* rows = grid->recordset();
    if (!rows || !rows->has_current() || !store_) return;
    guarded(host(), [&] {
        rows->set_value(kNumber, trim_blanks(surface().current_number()));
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

// ---- The organism (other organisms)

void SusceptibilitySheet::find_organism() {
    if (const std::optional<Organism> found = store().organism(surface().extra_box()->currentText())) {
        organism_code_ = found->code;
        organism_fee_ = found->fee;
    }
}

void SusceptibilitySheet::editing_began() {
    // 修改 offers the antibiotics of the sheet's organism; a name no organism carries keeps the
    // organism found last.
    if (!by_organism() || !surface().in_edit_mode() || surface().adding() || !store_) return;
    guarded(host(), [&] {
        if (!trim_blanks(surface().extra_box()->currentText()).isEmpty()) find_organism();
        point_drop_down();
    });
}

void SusceptibilitySheet::extra_box_picked() {
    if (!by_organism() || !surface().in_edit_mode() || !surface().adding() || !store_) return;
    grid::Grid* grid = surface().result_grid();
    db::Recordset* rows = grid->recordset();
    if (!rows || !rows->is_open()) return;
    guarded(host(), [&] {
        // Every row of the new sheet goes, judgements typed so far too; nothing of it is stored yet.
        grid->cancel_edit();
        rows->cancel_batch();
        find_organism();
        point_drop_down();
        const QList<Antibiotic> list = store().antibiotics(organism_code_);
        if (list.isEmpty()) {
            dialogs::system_message(spec().setup_message, spec().setup_icon, dialogs::Buttons::Ok, host());
            surface().cancel_sheet();
            return;
        }
        const QString number = trim_blanks(surface().current_number());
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
        surface().set_header_value(QStringLiteral("sfzj"), organism_fee_);
    });
    grid->refresh_display();
}

}  // namespace vellidor::sheets
