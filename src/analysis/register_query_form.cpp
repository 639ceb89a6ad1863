#include "analysis/register_query_form.h"

#include "analysis/consolidation.h"
#include "analysis/correction_editing.h"
#include "analysis/form_widgets.h"
#include "analysis/periods.h"
#include "analysis/record_query_store.h"
#include "analysis/register_query_store.h"
#include "analysis/search_frame.h"
#include "common/editing.h"
#include "common/session.h"
#include "common/sheet_deletion.h"
#include "common/examination_types.h"
#include "common/kind_title.h"
#include "common/list_deletion.h"
#include "common/pick_lists.h"
#include "common/printed_mark.h"
#include "common/record_print.h"
#include "common/text.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/dbfiles/db_error.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "reports/register_print.h"
#include "reports/result_sheet_print.h"
#include "reports/statistics_print.h"
#include "reports/statistics_reports.h"
#include "sheets/sheet_print.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vellidor::analysis {

namespace {

using List = PanelField::List;

const QString kNoCurrent = QStringLiteral("没有当前记录，不能打印！");

}  // namespace

RegisterQueryForm::RegisterQueryForm(const RegisterQueryMember& spec, QWidget* parent) : WorkWindow(parent), spec_(spec) {
    setObjectName(spec_.window);
    setWindowTitle(spec_.caption);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    build();
}

RegisterQueryForm::~RegisterQueryForm() = default;

bool RegisterQueryForm::refuses_user_close() const { return editor_ && editor_->editing(); }

void RegisterQueryForm::build() {
    list_ = new DataControl(this);
    list_->setObjectName(QStringLiteral("AdoprimaryRs"));
    list_->set_batch_mode(true);  // a correction waits for 确认, and lands as one unit
    rows_ = new DataControl(this);
    rows_->setObjectName(QStringLiteral("Adodc_Body_General"));
    rows_->set_batch_mode(true);

    list_grid_ = make_list_grid(this, QStringLiteral("TDBGrid3"),
                                {query_column("检验单号", "jydh", 1500, true), query_column("姓  名", "hzxm", 1000, true),
                                 query_column("印否", "prt", 600, true)},
                                list_);

    // Record panel.
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Frame1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* pg = new QGridLayout(panel);
    QList<QWidget*> inputs;
    QList<QWidget*> marks;
    int slot = 0;
    for (const PanelField& field : spec_.fields) {
        QWidget* box = make_panel_box(panel, field, list_);
        boxes_.insert(field.control, box);
        const bool key = field.column == QLatin1String("jydh");
        const bool mark = field.column == QLatin1String("prt");
        // The key and the printed mark are the program's: never typed over.
        if (key) box->setEnabled(false);
        else if (mark) marks << box;
        else inputs << box;
        if (field.column == QLatin1String("jyjg")) {
            result_caption_ = new QLabel(field.caption, panel);
            result_caption_->setObjectName(QStringLiteral("Label1_14"));
            result_caption_->setBuddy(box);
            pg->addWidget(result_caption_, 10, 0);
            pg->addWidget(box, 10, 1, 2, 5);
            continue;
        }
        if (field.kind == PanelField::Kind::Lines) {
            pg->addWidget(buddy(panel, field.caption, box), 12 + slot, 0);
            pg->addWidget(box, 12 + slot, 1, 1, 5);
            ++slot;
            continue;
        }
        const int n = boxes_.size() - 1;
        if (field.caption.isEmpty()) box->setAccessibleName(field.column == QLatin1String("sy") ? QStringLiteral("年龄单位")
                                                            : field.column == QLatin1String("prt") ? QStringLiteral("印否")
                                                                                                    : QStringLiteral("报告标题"));
        else pg->addWidget(buddy(panel, field.caption, box), n / 3, (n % 3) * 2);
        pg->addWidget(box, n / 3, (n % 3) * 2 + 1);
    }

    // Result grid of the user-defined tests.
    if (spec_.results != ResultGrid::None) {
        rows_grid_ = new grid::Grid(this);
        rows_grid_->setObjectName(QStringLiteral("TDBGrid1"));
        if (spec_.results == ResultGrid::Numeric)
            rows_grid_->set_columns({query_column("项次", "xc", 500, true), query_column("检验项目", "jyxm", 1500),
                                     query_column("符号", "bsfh", 500), query_column("测定值", "cdz", 900),
                                     query_column("单位", "dw", 800), query_column("提示", "bqts", 500),
                                     query_column("初值", "bz_st", 700), query_column("终值", "bz_en", 700)});
        else
            rows_grid_->set_columns({query_column("项次", "xc", 500, true), query_column("检验项目", "jyxm", 1800),
                                     query_column("表示符号", "bsfh", 900), query_column("检验结果", "cdz", 1500)});
        rows_grid_->set_caption(spec_.grid_caption);
        rows_grid_->set_allow_add_new(false);
        rows_grid_->set_allow_update(false);
        rows_grid_->set_allow_delete(false);
        rows_grid_->set_data_control(rows_);
    }

    // Search frame: the register's options above the criteria, the buttons below them.
    SearchFrameSpec search;
    search.rows = {{SearchCell::Options},
                   {SearchCell::Start, SearchCell::End},
                   {SearchCell::Ward, SearchCell::Doctor},
                   {SearchCell::Patient, SearchCell::Sex},
                   {SearchCell::Buttons}};
    search.ward_caption = spec_.ward_caption;
    search.doctor_caption = spec_.doctor_caption;
    search.patient_caption = spec_.patient_caption;
    for (int i = 0; i < spec_.kinds.size(); ++i)
        if (const RegisterKind& k = spec_.kinds[i]; !k.option.isEmpty()) search.options << SearchOption{k.option, k.option_caption, i};
    search.buttons = query_buttons(spec_.statistics);
    search_ = new SearchFrame(search, this);
    QPushButton* find = search_->button(QStringLiteral("CMd_SEARch"));
    QPushButton* print = search_->button(QStringLiteral("CmdPrint"));
    QPushButton* statistics = search_->button(QStringLiteral("CMD_Tj"));
    delete_ = search_->button(QStringLiteral("Cmddelete"));
    edit_ = search_->button(QStringLiteral("Cmdedit"));
    QPushButton* ok = search_->button(QStringLiteral("CmdOK"));
    QPushButton* ret = search_->button(QStringLiteral("Cmdreturn"));

    auto* right = new QVBoxLayout;
    right->addWidget(panel);
    if (rows_grid_) right->addWidget(rows_grid_, 1);
    right->addWidget(search_);
    auto* outer = new QHBoxLayout(this);
    outer->addWidget(list_grid_, 1);
    outer->addLayout(right, 3);

    QList<grid::Grid*> row_grids;
    if (rows_grid_) row_grids << rows_grid_;
    editor_ = make_correction_editor(this, list_, *this, {find, delete_, edit_, ok, ret, inputs, marks, list_grid_, row_grids});
    session_ = editor_->session();
    // The list must keep the register the correction is of.
    connect(session_, &EditSession::mode_changed, this, [this](EditMode mode) {
        for (QRadioButton* o : search_->options()) o->setEnabled(mode == EditMode::Browse);
    });

    connect(search_->option_group(), &QButtonGroup::idClicked, this, [this](int id) { guarded(this, [this, id] { on_kind(id); }); });
    connect(find, &QPushButton::clicked, this, [this] { guarded(this, [this] { on_search(); }); });
    connect(print, &QPushButton::clicked, this, [this] { guarded(this, [this] { on_print(); }); });
    if (statistics) connect(statistics, &QPushButton::clicked, this, [this] { guarded(this, [this] { on_statistics(); }); });
    connect(search_->ward(), &QComboBox::activated, this, [this] {
        guarded(this, [this] {
            set_entries(search_->doctor(), store_->doctors_of(kind_type(), search_->ward()->currentText()));
        });
    });
    connect(search_->doctor(), &QComboBox::activated, this, [this] {
        guarded(this, [this] {
            bring_copies_up_to_date();
            set_entries(search_->patient(), store_->patients_of(kind_type(), search_->ward()->currentText(),
                                                                search_->doctor()->currentText()));
        });
    });
    if (auto* ward_box = qobject_cast<QComboBox*>(boxes_.value(QStringLiteral("Combo_2"))))
        connect(ward_box, &QComboBox::activated, this, [this, ward_box] {
            auto* doctors = qobject_cast<QComboBox*>(boxes_.value(QStringLiteral("Combo_3")));
            guarded(this, [&] { set_entries(doctors, store_->doctors_of(kind_type(), ward_box->currentText())); });
        });
}

// ---- Loading and lists

void RegisterQueryForm::load() {
    windows::place_in_work_area(this);
    const auto& s = session::shared();
    list_->set_connection_string(s.conn_str);
    conn_ = list_->shared_connection();
    rows_->set_connection(conn_);
    store_ = std::make_unique<RegisterQueryStore>(*conn_, spec_);
    edit_->setVisible(s.can_edit);
    delete_->setVisible(s.can_delete);
    if (!search_->options().isEmpty()) {
        search_->options().first()->setChecked(true);
        if (result_caption_) result_caption_->setText(spec_.kinds.first().result_caption);
    }
    search_->set_recent_period();
    bring_copies_up_to_date();
    combo_load();
}

// A member whose patient list comes from a consolidated table copies the sheets saved since it
// was last brought up to date, at any station, so that their patients are offered.
void RegisterQueryForm::bring_copies_up_to_date() {
    if (!spec_.patients_table.isEmpty()) refresh_consolidated_records(*conn_, kind_type().consolidated);
}

void RegisterQueryForm::combo_load() {
    auto fill = [this](List list, const QStringList& entries) {
        for (const PanelField& f : spec_.fields)
            if (f.list == list) set_entries(qobject_cast<QComboBox*>(boxes_.value(f.control)), entries);
    };
    fill(List::Testers, pick_lists::testers(*conn_));
    fill(List::Checkers, pick_lists::checkers(*conn_));
    fill(List::Materials, pick_lists::specimens(*conn_));
    const QStringList wards = store_->wards(kind_type());
    fill(List::Wards, wards);
    set_entries(search_->ward(), wards);
}

// ---- Search and the current record

int RegisterQueryForm::kind_index() const {
    // The id of an option is the index of its kind.
    const int checked = search_->option_group()->checkedId();
    return checked < 0 ? 0 : checked;
}

const TestType& RegisterQueryForm::kind_type() const { return test_type(spec_.kinds[kind_index()].prefix, "record query"); }

void RegisterQueryForm::on_kind(int index) {
    if (result_caption_) result_caption_->setText(spec_.kinds[index].result_caption);
    on_search();
}

void RegisterQueryForm::on_search() {
    const std::optional<RecordSearch> search = search_->search();
    if (!search) return;
    const db::Query q = store_->search(kind_type(), *search);
    list_->recordset().cancel_batch();
    list_->set_record_source(q);
    list_->refresh();
    searched_kind_ = kind_index();
}

QString RegisterQueryForm::current_jydh() const {
    if (!list_->is_open() || !list_->recordset().has_current()) return {};
    return trim_blanks(list_->recordset().text(QStringLiteral("jydh")));
}

void RegisterQueryForm::on_record_moved() {
    if (!rows_grid_) return;
    const QString jydh = current_jydh();
    if (jydh.isEmpty()) {
        if (rows_->is_open()) rows_->recordset().close();
        return;
    }
    const db::Query q = sheet_rows_query(searched_type(), jydh);
    rows_->recordset().cancel_batch();
    rows_->set_record_source(q);
    rows_->refresh();
}

// ---- Correction and deletion

bool RegisterQueryForm::has_current() const { return !current_jydh().isEmpty(); }

// The mark of the record read, in the table it was listed from, read as the file holds it now;
// none where that record is gone (another record under its rowid or number is not it).
bool RegisterQueryForm::printed() const {
    return has_current() && is_printed(list_->recordset().stored_value(kPrintedColumn));
}

// A correction refused by the editor: the record shows as stored again.
void RegisterQueryForm::discard_edit(bool) {
    for (DataControl* d : {list_, rows_})
        if (d && d->is_open()) d->recordset().cancel_batch();
}

bool RegisterQueryForm::check_before_saving() {
    if (rows_grid_ && rows_grid_->is_editing() && !rows_grid_->commit_edit(grid::Refusal::SaidEveryTime)) return false;
    if (list_->is_open()) list_->commit_bound();
    return true;
}

// The record and its rows land together or not at all (the editor's transaction). A record
// deleted elsewhere (another perhaps under its rowid or number) takes nothing: save_refused. One
// changed elsewhere is refused by the write, read again with what was typed into the rest kept.
bool RegisterQueryForm::save(bool) {
    if (!record_still_stored()) return false;
    list_->recordset().update_batch();
    if (rows_->is_open()) rows_->recordset().update_batch();
    return true;
}

// The record as the file holds it now: what this correction left alone (a result another station
// corrected meanwhile) shows as stored, not as it was read. The rows follow the list's record.
void RegisterQueryForm::saved(bool) {
    guarded(this, [this] {
        if (list_->is_open()) list_->recordset().requery();
    });
}

// Asked inside the transaction, which holds the file.
bool RegisterQueryForm::record_still_stored() { return list_->recordset().current_is_the_record_read(); }

// Nothing of the record deleted elsewhere stays on screen: the correction ends, and the list and
// the record read again, as after a refused 删除.
void RegisterQueryForm::save_refused() {
    editor_->cancel();
    guarded(this, [&] {
        read_list_again();
        throw db::changed_elsewhere(QStringLiteral("保存记录"), list_->recordset().sql());
    });
}

void RegisterQueryForm::remove() {
    const QString jydh = current_jydh();
    const TestType& type = searched_type();
    db::Recordset& rs = list_->recordset();
    // The list reads the register again and stands on the record that follows the deleted one in it
    // (common/list_deletion.h); where the record was not as read, on it as the file now holds it,
    // or on none where it is gone.
    try {
        // A register's numbers may repeat: its one record goes, as it was read, not every record
        // of the number. A sheet goes with its result rows, also only while its header is the one
        // read (a number or rowid given to a new sheet elsewhere is not this one); another
        // station's printed mark does not stop either.
        delete_and_move_on(rs, [&] {
            if (type.result_table.isEmpty()) delete_register_record(rs);
            else delete_sheet(rs, type.result_table);
        });
    } catch (const db::DbError&) {
        read_list_again();
        throw;
    }
    dialogs::message(jydh, QString::fromUtf8(dialogs::kApplicationTitle), dialogs::Icon::None, this);
}

// ---- Prints

void RegisterQueryForm::on_print() {
    const QString jydh = current_jydh();
    if (jydh.isEmpty() || trim_blanks(list_->recordset().text(QStringLiteral("hzxm"))).isEmpty()) {
        show_critical(kNoCurrent, this);
        return;
    }
    const TestType& type = searched_type();
    const bool sheet = spec_.print == RegisterPrint::ResultSheet;
    auto what = sheets::sheet_print<reports::ResultSheetPrint>(spec_.report, type.header_table, type.result_table);
    // A register's numbers may repeat: its one row is printed (common/record_print.h).
    RecordPrint print({list_->recordset(), session_->editing(), [this] { list_->show_current(); },
                       [this] { read_list_again(); }});
    report::RowSet row;
    int lines = 0;
    print.read([&](db::Connection& conn, const QVariant& rowid) {
        if (sheet) {
            row = reports::read_result_sheet_rows(conn, what, rowid);
            what.title = kind_print_title(conn, spec_.title_table, print.printed_value(QStringLiteral("jyxm_ms")).toString());
        } else {
            row = reports::read_register_record(conn, type.header_table, rowid);
        }
        lines = sheet_print_rows(conn, type, rowid);
    });
    // A record whose rows are gone has nothing to print.
    if (lines == 0) {
        show_critical(kNoCurrent, this);
        return;
    }
    if (sheet) {
        reports::print_result_sheet(this, what, std::move(row));
        return;
    }
    // A one-table register's record, its title as it was read for the print: the culture and
    // secretion sheet under the laboratory's name and telephone, the pathology sheet under the
    // hospital's name.
    const auto& s = session::shared();
    reports::RegisterPrint record;
    record.report = spec_.report;
    record.table = type.header_table;
    if (spec_.print == RegisterPrint::TextResult) {
        record.title = print.printed_value(QStringLiteral("btmc")).toString();
        record.result_caption = spec_.kinds[searched_kind_].result_caption;
        record.heading = s.lab_name;
        record.telephone = s.hospital_phone.toString();
    } else {
        record.heading = s.hospital_name;
    }
    reports::print_register_sheet(this, record, std::move(row));
    // The pathology sheet counts as printed once its preview was shown.
    if (spec_.print == RegisterPrint::Pathology) print.mark_printed();
}

// The searched records as the file holds them now, the record shown current by the record itself
// (db::Recordset::requery): as it now stands, wherever it now stands in the list, or none where it
// is gone, never another record in its place.
void RegisterQueryForm::read_list_again() {
    db::Recordset& rs = list_->recordset();
    rs.cancel_batch();
    rs.requery();
}

const TestType& RegisterQueryForm::searched_type() const {
    return test_type(spec_.kinds[searched_kind_].prefix, "record query");
}

void RegisterQueryForm::on_statistics() {
    const Period period = days_period(search_->first_day(), search_->last_day());
    const auto& s = session::shared();
    reports::StatisticsPrint what;
    what.report = QString::fromLatin1(reports::kPathologyCountReport);
    what.conn_str = s.conn_str;
    what.lab_name = s.hospital_name;
    what.login_name = s.login_name;
    what.labels = {{QStringLiteral("L_BT"), QStringLiteral("自") + period_day_text(search_->first_day()) + QStringLiteral("至") +
                                                period_day_text(search_->last_day()) + QStringLiteral("简明统计表")}};
    const db::Query count = store_->count_by_unit_and_doctor(kind_type(), period);
    what.sql = count.sql;
    what.params = count.params;
    reports::print_statistics(this, what);
}

}  // namespace vellidor::analysis
