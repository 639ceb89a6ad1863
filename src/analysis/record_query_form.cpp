#include "analysis/record_query_form.h"

#include "analysis/consolidation.h"
#include "analysis/correction_editing.h"
#include "analysis/form_widgets.h"
#include "analysis/listed_sheets.h"
#include "analysis/search_frame.h"
#include "analysis/statistics_store.h"
#include "common/date_text.h"
#include "common/derived_items.h"
#include "common/editing.h"
#include "common/header_checks.h"
#include "common/list_deletion.h"
#include "common/numbers.h"
#include "common/qualitative_results.h"
#include "common/result_flags.h"
#include "common/session.h"
#include "common/sheet_deletion.h"
#include "common/pick_lists.h"
#include "common/printed_mark.h"
#include "common/record_print.h"
#include "common/examination_numbers.h"
#include "common/text.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/dbfiles/db_error.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/system/clock.h"
#include "reports/result_sheet_print.h"
#include "sheets/clinical_meaning.h"
#include "sheets/derived_rows.h"
#include "sheets/sheet_catalogue.h"
#include "sheets/sheet_as_read.h"
#include "sheets/sheet_print.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <utility>

namespace vellidor::analysis {

namespace {

using grid::GridColumn;

const QString kNoCurrent = QStringLiteral("没有当前记录，不能打印！");

using List = PanelField::List;

// A box of the header frame: its control, the caption before it (or, for a box beside the one
// before it in the same cell, its accessible name), the header column it shows, the pick list it
// offers (none: a text box) and its place, a row of the frame and a cell of that row.
struct PanelBox {
    const char* control;
    const char* caption;
    const char* column;
    List list;
    int row;
    int cell;
    bool beside = false;
};

const PanelBox kPanel[] = {
    {"Text1_0", "检验单号", "jydh", List::None, 0, 0},
    {"Text1_1", "患者姓名", "hzxm", List::None, 0, 1},
    {"Text1_2", "年龄", "nl", List::None, 0, 2},
    {"Combo_0", "年龄单位", "sy", List::AgeUnits, 0, 2, true},
    {"Combo_1", "性别", "xb", List::Sexes, 0, 3},
    {"Combo_2", "病区名称", "bmmc", List::Wards, 1, 0},
    {"Text1_3", "病 例 号", "blh", List::None, 1, 1},
    {"Combo_6", "送检材料", "sjcl", List::Materials, 1, 2},
    {"Combo_3", "送检医生", "sjys", List::Doctors, 2, 0},
    {"Text1_4", "病 床 号", "bch", List::None, 2, 1},
    {"Text1_5", "临床诊断", "lczd", List::None, 2, 2},
    {"Combo_4", "检 验 者", "jyz", List::Testers, 3, 0},
    {"Combo_5", "校 对 者", "jdz", List::Checkers, 3, 1},
    {"Text1_6", "送检时间", "sjrq", List::None, 3, 2},
};

// Columns of the numeric result grid read by the recomputation.
enum NumericColumn { Result = 3, Flag = 5, Lower = 6, Upper = 7 };

}  // namespace

RecordQueryForm::RecordQueryForm(MayOpen may_open, QWidget* parent) : WorkWindow(parent), may_open_(std::move(may_open)) {
    setObjectName(QStringLiteral("ZH_JYjL_CXxG"));
    setWindowTitle(QStringLiteral("检验记录查询修改"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    build();
}

RecordQueryForm::~RecordQueryForm() = default;

// A correction ends only through 确认, but one of a sheet deleted elsewhere may be given up.
bool RecordQueryForm::refuses_user_close() const {
    return editor_ && editor_->editing() && !kept_as_new_ && !kept_on_screen_;
}

void RecordQueryForm::build() {
    list_ = new DataControl(this);
    list_->setObjectName(QStringLiteral("Ado_Hz"));
    header_ = new DataControl(this);
    header_->setObjectName(QStringLiteral("AdoprimaryRs"));
    rows_ = new DataControl(this);
    rows_->setObjectName(QStringLiteral("Adodc_Body_General"));
    // A correction is saved as one unit: nothing is written until 确认.
    header_->set_batch_mode(true);
    rows_->set_batch_mode(true);

    list_grid_ = make_list_grid(this, QStringLiteral("TDBGrid3"),
                                {query_column("检验单号", "jydh", 1500, true), query_column("患者姓名", "hzxm", 1000, true),
                                 query_column("项目名称", "jyxm_ms", 1600, true)},
                                list_);

    // Header frame: the boxes bound to the sheet's header row, in rows as the table gives them.
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(frame);
    QList<QWidget*> inputs;
    QHBoxLayout* cell = nullptr;  // the cell of the box last placed
    for (const PanelBox& b : kPanel) {
        const PanelField field{QString::fromLatin1(b.control), QString::fromUtf8(b.caption), QString::fromLatin1(b.column),
                               b.list == List::None ? PanelField::Kind::Text : PanelField::Kind::Combo, b.list};
        QWidget* box = make_panel_box(frame, field, header_);
        if (b.list != List::None) panel_lists_.insert(b.list, qobject_cast<QComboBox*>(box));
        // The test number is the sheet's key: never typed over.
        if (field.column == QLatin1String("jydh")) box->setEnabled(false);
        else inputs << box;
        if (b.beside) {
            box->setAccessibleName(field.caption);
        } else {
            g->addWidget(buddy(frame, field.caption, box), b.row, 2 * b.cell);
            cell = new QHBoxLayout;
            g->addLayout(cell, b.row, 2 * b.cell + 1);
        }
        cell->addWidget(box, 1);
    }

    // Result grids, one visible at a time.
    auto make_result_grid = [&](const char* name, const QList<GridColumn>& columns, bool visible) {
        grid::Grid* r = make_list_grid(this, QString::fromLatin1(name), columns);
        r->set_caption(QStringLiteral("查询检验结果_报表"));
        r->setVisible(visible);
        return r;
    };
    numeric_grid_ = make_result_grid(
        "TDBGrid1",
        {query_column("项次", "xc", 500, true), query_column("检验项目", "jyxm", 1500), query_column("符号", "bsfh", 500),
         query_column("测定值", "cdz", 900), query_column("单位", "dw", 800), query_column("提示", "bqts", 500),
         query_column("初值", "bz_st", 700), query_column("终值", "bz_en", 700)},
        true);
    // A qualitative result is chosen from its three values, as on the sheet.
    GridColumn qualitative_result = query_column("检验结果", "cdz", 1500);
    qualitative_result.value_list = qualitative_results();
    qualitative_grid_ = make_result_grid("TDBGrid2",
                                         {query_column("项次", "xc", 500, true), query_column("检验项目", "jyxm", 1800),
                                          query_column("表示符号", "bsfh", 900), qualitative_result},
                                         false);
    numeric_grid_->set_data_control(rows_);
    connect(numeric_grid_, &grid::Grid::cell_updated, this, &RecordQueryForm::on_result_updated);
    connect(numeric_grid_, &grid::Grid::current_row_event, this, [this] { compute_derived_items(); });

    SearchFrameSpec search;
    search.rows = {{SearchCell::Ward, SearchCell::Start, SearchCell::End},
                   {SearchCell::Doctor, SearchCell::Buttons},
                   {SearchCell::Patient, SearchCell::Sex}};
    search.buttons = query_buttons();
    search_ = new SearchFrame(search, this);
    QPushButton* find = search_->button(QStringLiteral("CMd_SEARch"));
    QPushButton* print = search_->button(QStringLiteral("CmdPrint"));

    auto* right = new QVBoxLayout;
    right->addWidget(frame);
    right->addWidget(numeric_grid_, 1);
    right->addWidget(qualitative_grid_, 1);
    right->addWidget(search_);
    auto* outer = new QHBoxLayout(this);
    outer->addWidget(list_grid_, 1);
    outer->addLayout(right, 3);

    editor_ = make_correction_editor(this, header_, *this,
                                     {find, search_->button(QStringLiteral("Cmddelete")),
                                      search_->button(QStringLiteral("Cmdedit")), search_->button(QStringLiteral("CmdOK")),
                                      search_->button(QStringLiteral("Cmdreturn")), inputs, {}, list_grid_,
                                      {numeric_grid_, qualitative_grid_}});
    session_ = editor_->session();

    connect(find, &QPushButton::clicked, this, [this] { guarded(this, [this] { on_search(); }); });
    connect(print, &QPushButton::clicked, this, [this] { guarded(this, [this] { on_print(); }); });
    connect(list_, &DataControl::moved, this, [this] {
        if (!session_->editing() && !removing_) guarded(this, [this] { on_pick(); });
    });
    connect(search_->ward(), &QComboBox::activated, this, [this] {
        guarded(this, [this] { set_entries(search_->doctor(), lists_->doctors_of_ward(search_->ward()->currentText())); });
    });
    connect(search_->doctor(), &QComboBox::activated, this, [this] {
        guarded(this, [this] {
            bring_copies_up_to_date();
            set_entries(search_->patient(),
                        lists_->patients_of(search_->ward()->currentText(), search_->doctor()->currentText()));
        });
    });
    QComboBox* wards = panel_lists_.value(List::Wards);
    connect(wards, &QComboBox::activated, this, [this, wards] {
        guarded(this, [&] { set_entries(panel_lists_.value(List::Doctors), lists_->doctors_of_ward(wards->currentText())); });
    });
}

void RecordQueryForm::load() {
    windows::place_in_work_area(this);
    list_->set_connection_string(session::shared().conn_str);
    conn_ = list_->shared_connection();
    header_->set_connection(conn_);
    rows_->set_connection(conn_);
    lists_ = std::make_unique<StatisticsStore>(*conn_, Consolidated::General);
    listed_ = std::make_unique<ListedSheets>(*conn_);
    bring_copies_up_to_date();
    search_->set_recent_period();
    combo_load();
}

void RecordQueryForm::combo_load() {
    set_entries(panel_lists_.value(List::Checkers), pick_lists::checkers(*conn_));
    set_entries(panel_lists_.value(List::Testers), pick_lists::testers(*conn_));
    const QStringList wards = lists_->wards();
    set_entries(panel_lists_.value(List::Wards), wards);
    set_entries(search_->ward(), wards);
    set_entries(panel_lists_.value(List::Materials), pick_lists::specimens(*conn_));
}

// ---- Search and pick

// The list and the patient list read the consolidated copies: a sheet saved since they were
// last brought up to date, at any station, is copied first, so that it is found.
void RecordQueryForm::bring_copies_up_to_date() { refresh_consolidated_records(*conn_, Consolidated::General); }

void RecordQueryForm::on_search() {
    const std::optional<RecordSearch> search = search_->search();
    if (!search) return;
    if (search->patient.isEmpty() && search->ward.isEmpty() && search->doctor.isEmpty()) {
        show_critical(QStringLiteral("附属选项至少有一项不能为空，请核对。"), this);
        return;
    }
    bring_copies_up_to_date();
    searched_ = *search;
    list_->set_record_source(record_search_query(*search));
    // The sheets first: an entry is the copy of the sheet that held its number then.
    listed_->read(searched_);
    list_->refresh();
}

void RecordQueryForm::read_list_again() {
    listed_->read(searched_);
    list_->recordset().requery();
}

void RecordQueryForm::on_pick() {
    if (!list_->is_open() || !list_->recordset().has_current()) return;
    db::Recordset& entry = list_->recordset();
    const QString name = trim_blanks(entry.text(QStringLiteral("jyxm_ms")));
    const QString caption = name + QStringLiteral("结果");
    numeric_grid_->set_caption(caption);
    qualitative_grid_->set_caption(caption);
    const std::optional<RecordSection> section = record_section(name);
    if (!section) {
        // A kind this window opens nothing of: no sheet stays current, so nothing acts on the
        // one shown before.
        clear_sheet();
        return;
    }
    // The sheet the entry named when the list was read, by its header row, shown only while that
    // row still stands as that sheet.
    db::Recordset* listed = listed_->sheet(*section->type, trim_blanks(entry.text(QStringLiteral("jydh"))),
                                           entry.value(QStringLiteral("bgrq")), entry.value(QStringLiteral("hzxm")));
    if (!listed) {
        // No such sheet was stored when the list was read: nothing shows.
        clear_sheet();
        return;
    }
    show_sheet(section->type, sheet_header_row_query(*section->type, listed->rowid()));
    if (!listed->current_is_the_record_read()) {
        // Deleted elsewhere, perhaps another patient's sheet stored under its number since: that
        // one is not shown for it.
        clear_sheet();
        if (rereading_list_) return;  // a copy not yet brought up to date: said once
        const QScopedValueRollback rereading(rereading_list_, true);
        drop_copy_of_sheet_gone();
        bring_copies_up_to_date();
        read_list_again();
        throw db::changed_elsewhere(QStringLiteral("读取记录"), entry.sql());
    }
    const bool q = section->qualitative;
    numeric_grid_->setVisible(!q);
    qualitative_grid_->setVisible(q);
    numeric_grid_->set_data_control(q ? nullptr : rows_);
    qualitative_grid_->set_data_control(q ? rows_ : nullptr);
}

// The current entry's copy, while it is as read, goes the way a deleted sheet's copy goes: its
// number is noted, so the sheet that holds the number now is copied in its place.
void RecordQueryForm::drop_copy_of_sheet_gone() {
    db::Recordset& entry = list_->recordset();
    if (!entry.has_current() || entry.current_standing() != db::Recordset::Standing::AsRead) return;
    try {
        entry.delete_current_now();
    } catch (const db::DbError&) {
        // Changed or taken away meanwhile: the list read again shows what stands.
    }
}

void RecordQueryForm::show_sheet(const TestType* type, const db::Query& head) {
    header_->recordset().cancel_batch();
    header_->set_record_source(head);
    header_->refresh();
    const bool found = header_->recordset().has_current();
    const QString jydh = found ? header_->recordset().text(QStringLiteral("jydh")) : QString();
    const db::Query body = sheet_rows_query(*type, jydh);
    rows_->recordset().cancel_batch();
    rows_->set_record_source(body);
    rows_->refresh();
    kept_as_new_ = false;
    kept_on_screen_ = false;
    shown_ = found ? type : nullptr;
    shown_jydh_ = jydh;
    if (!found) header_->show_current();
}

void RecordQueryForm::show_sheet_as_stored() {
    if (!shown_ || !header_->is_open()) return clear_sheet();
    db::Recordset& header = header_->recordset();
    header.read_current_again();
    if (!header.has_current()) return clear_sheet();
    header_->show_current();
    if (rows_->is_open()) rows_->recordset().requery();
}

void RecordQueryForm::clear_sheet() {
    shown_ = nullptr;
    kept_as_new_ = false;
    kept_on_screen_ = false;
    shown_jydh_.clear();
    for (DataControl* d : {header_, rows_}) {
        if (d->is_open()) {
            d->recordset().cancel_batch();
            d->recordset().close();
        }
        d->show_current();
    }
}

// ---- Correction

bool RecordQueryForm::has_current() const { return shown_ != nullptr; }

// The mark of the sheet read, as the file holds it now; a sheet kept to be stored anew has none.
bool RecordQueryForm::printed() const {
    return shown_ && !kept_as_new_ && header_->is_open() && header_->recordset().has_current() &&
           is_printed(header_->recordset().stored_value(kPrintedColumn));
}

bool RecordQueryForm::check_before_saving() {
    grid::Grid* visible = qualitative_grid_->data_control() == rows_ ? qualitative_grid_ : numeric_grid_;
    if (visible->is_editing() && !visible->commit_edit(grid::Refusal::SaidEveryTime)) return false;
    if (header_->is_open() && header_->recordset().has_current()) header_->commit_bound();
    return true;
}

// The header and its rows land together or not at all (the editor's transaction); on a failure
// the window stays in edit mode with every change still pending, to be saved again.
bool RecordQueryForm::save(bool) {
    if (kept_as_new_) {
        store_kept_sheet();
        return true;
    }
    // Deleted at another station (another sheet perhaps under its rowid or number): nothing is
    // written over it, and save_refused keeps the correction. Asked inside the transaction, which
    // holds the file.
    if (!sheet_still_stored()) return false;
    // Nothing another station stored in the sheet since it was read is written over.
    sheets::check_sheet_as_read(header_->recordset(), rows_->recordset());
    if (numeric_grid_->data_control() == rows_) apply_every_derived_row();
    if (header_->is_open()) header_->recordset().update_batch();
    if (rows_->is_open()) rows_->recordset().update_batch();
    return true;
}

void RecordQueryForm::save_refused() {
    if (!shown_) return;
    if (may_enter(*shown_)) guarded(this, [this] { keep_as_new_sheet(); });
    else keep_on_screen();
}

bool RecordQueryForm::may_enter(const TestType& type) const {
    if (!may_open_) return false;
    for (const QString& window : sheets::windows_entering(type.prefix))
        if (may_open_(window)) return true;
    return false;
}

// Nothing is made new: every later 确认 finds the sheet still gone and says so again.
void RecordQueryForm::keep_on_screen() {
    kept_on_screen_ = true;
    dialogs::system_message(QStringLiteral("检验单号 %1 已在其他工作站被删除；您没有录入该类检验单的权限，"
                                           "不能将其作为新检验单存入。关闭窗口则放弃修改。")
                                .arg(shown_jydh_),
                            dialogs::Icon::Exclamation, dialogs::Buttons::Ok, this);
}

// The sheet shown, not a new one that took over its rowid or number after another station
// deleted it.
bool RecordQueryForm::sheet_still_stored() const { return header_->recordset().current_is_the_record_read(); }

// Everything shown stays, as typed: the header and every row become rows to be inserted, the
// printed mark cleared (the new sheet was never printed).
void RecordQueryForm::keep_as_new_sheet() {
    for (DataControl* d : {header_, rows_})
        if (d->is_open()) d->recordset().make_rows_new();
    db::Recordset& header = header_->recordset();
    if (header.is_open() && header.has_current()) header.set_value(kPrintedColumn, QString());
    kept_as_new_ = true;
    header_->show_current();
    dialogs::system_message(
        QStringLiteral("检验单号 %1 已在其他工作站被删除；再按确认将其作为新检验单存入，关闭窗口则放弃。").arg(shown_jydh_),
        dialogs::Icon::Exclamation, dialogs::Buttons::Ok, this);
}

// 确认 of a kept sheet, inside its transaction: stored whole under its number, or under the day's
// next free one where another sheet holds it now.
void RecordQueryForm::store_kept_sheet() {
    db::Recordset& header = header_->recordset();
    db::Recordset& rows = rows_->recordset();
    const QString number = header.text(QStringLiteral("jydh"));
    QString free = number;
    const QString header_table = shown_->header_table.text();
    const QString result_table = shown_->result_table.text();
    // The record query holds no number: any live hold is another window's.
    if (test_number_taken(*conn_, header_table, result_table, number, QString())) {
        const QDateTime day = read_typed_date(header.text(QStringLiteral("bgrq"))).value_or(system::now());
        free = first_free_test_number(*conn_, shown_->prefix, header_table, result_table, day, QString());
        header.set_value(QStringLiteral("jydh"), free);
        const int jydh = rows.is_open() ? rows.field_index(QStringLiteral("jydh")) : -1;
        for (int r = 0; jydh >= 0 && r < rows.record_count(); ++r) rows.set_value_at(r, jydh, free);
    }
    if (numeric_grid_->data_control() == rows_) apply_every_derived_row();
    header.update_batch();
    if (rows.is_open()) rows.update_batch();
    // Against the number the sheet was read under: a first try that failed may have moved it.
    renumbered_from_ = free == shown_jydh_ ? QString() : shown_jydh_;
    shown_jydh_ = free;
}

// Rows read again at the refusal: the derived rows follow the inputs as they now stand.
void RecordQueryForm::save_failed() {
    if (numeric_grid_->data_control() == rows_) apply_every_derived_row();
}

// The sheet as the file now holds it, the same row current.
void RecordQueryForm::saved(bool) {
    derived_rows_.reset();
    if (kept_as_new_) {
        // Read anew under the number it was stored with.
        guarded(this, [this] { show_sheet(shown_, sheet_header_query(*shown_, shown_jydh_)); });
        if (!renumbered_from_.isEmpty()) tell_renumbered(std::exchange(renumbered_from_, QString()), shown_jydh_, this);
        return;
    }
    for (DataControl* d : {header_, rows_})
        if (d->is_open()) d->recordset().requery();
}

// A correction refused by the editor: the sheet shows as stored again.
void RecordQueryForm::discard_edit(bool) {
    kept_as_new_ = false;
    kept_on_screen_ = false;
    for (DataControl* d : {header_, rows_})
        if (d->is_open()) d->recordset().cancel_batch();
    derived_rows_.reset();
}

// The sheet shown goes only while its header is stored as it was read (its printed mark may have
// been set elsewhere meanwhile): not one another station corrected, nor a new one that took over
// its number after it was deleted there. Otherwise, or where the file cannot be written now
// (another station holding it past the wait), nothing goes: the sheet stays shown by itself, as the
// file now holds it, or leaves where it is gone; the list is read again, and the failure reported.
//
// Once it is gone, the list is read again and the entry that followed its entry in the list as it
// now stands is current (common/list_deletion.h), its sheet shown.
void RecordQueryForm::remove() {
    const QString jydh = shown_jydh_;
    try {
        // The entries move without a pick until the deletion is through: a pick would read the
        // sheet to be deleted again, as the file holds it, and so pass a change made elsewhere.
        const QScopedValueRollback quiet(removing_, true);
        // The copies are compared before the deletion's write and after it, never inside it
        // (where the comparison does nothing): the list read under the deletion's lock is the
        // copy compared just before.
        bring_copies_up_to_date();
        delete_and_move_on(list_->recordset(), [&] { delete_sheet(header_->recordset(), shown_->result_table); },
                           [this] {
                               bring_copies_up_to_date();
                               read_list_again();
                           });
    } catch (const db::DbError& refusal) {
        // The list moves without a pick meanwhile: the sheet to keep is the one shown, not the one
        // an entry's number leads to now.
        const QScopedValueRollback quiet(removing_, true);
        show_sheet_as_stored();
        // A busy file takes no copies now; the next search or pick brings them up to date.
        if (!refusal.busy()) bring_copies_up_to_date();
        if (list_->is_open()) read_list_again();
        throw;
    }
    clear_sheet();
    guarded(this, [this] { on_pick(); });
    dialogs::message(jydh, QString::fromUtf8(dialogs::kApplicationTitle), dialogs::Icon::None, this);
}

// ---- Reprint

void RecordQueryForm::on_print() {
    if (!shown_) {
        show_critical(kNoCurrent, this);
        return;
    }
    const TestType& type = *shown_;
    auto what = sheets::sheet_print<reports::ResultSheetPrint>(type.reprint_report, type.header_table, type.result_table);
    what.title = type.print_title;
    sheets::ClinicalMeaningLine meaning = sheets::ClinicalMeaningLine::ask(type.clinical_meaning, this);
    // Then the sheet read, or nothing (common/record_print.h).
    RecordPrint print({header_->recordset(), session_->editing(), [this] { header_->show_current(); }, [this] {
                           clear_sheet();
                           bring_copies_up_to_date();
                           if (list_->is_open()) read_list_again();
                       }});
    int lines = 0;
    report::RowSet rows;
    print.read([&](db::Connection& conn, const QVariant& header) {
        rows = reports::read_result_sheet_rows(conn, what, header);
        lines = sheet_print_rows(conn, type, header);
        meaning.read(conn, type.header_table, type.result_table, header);
    });
    if (!meaning.take(what.clinical_meaning, this)) return;
    // A sheet whose rows are gone has nothing to print.
    if (lines == 0) {
        show_critical(kNoCurrent, this);
        return;
    }
    reports::print_result_sheet(this, what, std::move(rows));
}

// ---- Recomputation while correcting

void RecordQueryForm::on_result_updated(int column) {
    if (column != Result || numeric_grid_->current_row() < 0) return;
    numeric_grid_->set_value(Flag, flag_result(numeric_grid_->text(Result), numeric_grid_->text(Lower),
                                               numeric_grid_->text(Upper)));
    derived_rows_.result_typed(rows_->recordset());
}

// 确认, inside its transaction: every derived row as compute_derived_items leaves it, whether or
// not the user moved onto it, without moving the current row (no grid event while the
// transaction is open).
void RecordQueryForm::apply_every_derived_row() {
    if (!rows_->is_open()) return;
    derived_rows_.apply_to_every_row(rows_->recordset(), &RecordQueryForm::write_derived_value);
}

void RecordQueryForm::compute_derived_items() {
    // Only a correction changes rows; outside one nothing is computed.
    if (!session_->editing() || !rows_->is_open() || !rows_->recordset().has_current()) return;
    db::Recordset& rows = rows_->recordset();
    derived_rows_.apply(rows, rows.position(), &RecordQueryForm::write_derived_value);
}

// The differences are written as the numbers themselves, the ratios in the sheets' form; either
// is flagged against the row's own bounds.
void RecordQueryForm::write_derived_value(db::Recordset& rows, int row, double value) {
    const auto column = [&](const char* name) { return rows.field_index(QString::fromLatin1(name)); };
    const QString item = rows.value_at(row, column("jyxm")).toString();
    const QString text = is_derived_difference(item) ? decimal_text(value) : derived_result_text(value);
    rows.set_value_at(row, column("cdz"), text);
    rows.set_value_at(row, column("bqts"), flag_result(text, rows.value_at(row, column("bz_st")).toString(),
                                                        rows.value_at(row, column("bz_en")).toString()));
}

}  // namespace vellidor::analysis
