#include "analysis/record_query_form.h"

#include "analysis/consolidation.h"
#include "analysis/correction_editing.h"
#include "analysis/form_widgets.h"
#include "analysis/statistics_store.h"
#include "common/derived_items.h"
#include "common/editing.h"
#include "common/hbv_interpretation.h"
#include "common/numbers.h"
#include "common/qualitative_results.h"
#include "common/result_flags.h"
#include "common/session.h"
#include "common/pick_lists.h"
#include "common/text.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/db_error.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "reports/result_sheet_print.h"
#include "sheets/result_entry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellidor::analysis {

namespace {

using grid::GridColumn;

const QString kNoCurrent = QStringLiteral("没有当前记录，不能打印！");

// Columns of the numeric result grid read by the recomputation.
enum NumericColumn { Item = 1, Result = 3, Flag = 5, Lower = 6, Upper = 7 };

}  // namespace

RecordQueryForm::RecordQueryForm(QWidget* parent) : WorkWindow(parent) {
    setObjectName(QStringLiteral("ZH_JYjL_CXxG"));
    setWindowTitle(QStringLiteral("检验记录查询修改"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    build();
}

RecordQueryForm::~RecordQueryForm() = default;

bool RecordQueryForm::refuses_user_close() const { return editor_ && editor_->editing(); }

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

    // Header frame.
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::StyledPanel);
    for (int i = 0; i < 7; ++i) {
        auto* t = new QLineEdit(frame);
        t->setObjectName(QStringLiteral("Text1_%1").arg(i));
        text_ << t;
    }
    const QStringList units{QStringLiteral("岁"), QStringLiteral("月"), QStringLiteral("天")};
    const QStringList sexes{QStringLiteral("男"), QStringLiteral("女")};
    for (int i = 0; i < 7; ++i)
        combo_ << make_combo(frame, QStringLiteral("Combo_%1").arg(i), i == 0 ? units : i == 1 ? sexes : QStringList{});
    combo_[0]->setAccessibleName(QStringLiteral("年龄单位"));
    // The test number is the sheet's key: never typed over.
    text_[0]->setEnabled(false);
    auto* g = new QGridLayout(frame);
    auto place = [&](int row, int col, const char* caption, QWidget* box) {
        g->addWidget(buddy(frame, caption, box), row, col);
        g->addWidget(box, row, col + 1);
    };
    place(0, 0, "检验单号", text_[0]);
    place(0, 2, "患者姓名", text_[1]);
    auto* age = new QHBoxLayout;
    age->addWidget(text_[2], 1);
    age->addWidget(combo_[0], 1);
    g->addWidget(buddy(frame, "年龄", text_[2]), 0, 4);
    g->addLayout(age, 0, 5);
    place(0, 6, "性别", combo_[1]);
    place(1, 0, "病区名称", combo_[2]);
    place(1, 2, "病 例 号", text_[3]);
    place(1, 4, "送检材料", combo_[6]);
    place(2, 0, "送检医生", combo_[3]);
    place(2, 2, "病 床 号", text_[4]);
    place(2, 4, "临床诊断", text_[5]);
    place(3, 0, "检 验 者", combo_[4]);
    place(3, 2, "校 对 者", combo_[5]);
    place(3, 4, "送检时间", text_[6]);
    const char* text_fields[] = {"jydh", "hzxm", "nl", "blh", "bch", "lczd", "sjrq"};
    for (int i = 0; i < 7; ++i) header_->bind(text_[i], QString::fromLatin1(text_fields[i]));
    const char* combo_fields[] = {"sy", "xb", "bmmc", "sjys", "jyz", "jdz", "sjcl"};
    for (int i = 0; i < 7; ++i) header_->bind(combo_[i], QString::fromLatin1(combo_fields[i]));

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

    // Search frame.
    auto* search = new QFrame(this);
    search->setObjectName(QStringLiteral("FR1"));
    search->setFrameShape(QFrame::StyledPanel);
    start_ = new QDateEdit(search);
    start_->setObjectName(QStringLiteral("DTP_AS"));
    end_ = new QDateEdit(search);
    end_->setObjectName(QStringLiteral("DTP_Ae"));
    for (QDateEdit* d : {start_, end_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    }
    ward_ = make_combo(search, QStringLiteral("A_Bmmc"));
    doctor_ = make_combo(search, QStringLiteral("A_Sjys"));
    patient_ = make_combo(search, QStringLiteral("A_Hzxm"));
    sex_ = make_combo(search, QStringLiteral("XB"), sexes);
    search_ = make_button(search, "CMd_SEARch", "查询");
    print_ = make_button(search, "CmdPrint", "打印");
    delete_ = make_button(search, "Cmddelete", "删除");
    edit_ = make_button(search, "Cmdedit", "修改");
    ok_ = make_button(search, "CmdOK", "确认");
    return_ = make_button(search, "Cmdreturn", "返回");
    auto* s = new QGridLayout(search);
    s->addWidget(buddy(search, "病区名称：", ward_), 0, 0);
    s->addWidget(ward_, 0, 1);
    s->addWidget(buddy(search, "报告日期：自", start_), 0, 2);
    s->addWidget(start_, 0, 3);
    s->addWidget(buddy(search, "至", end_), 0, 4);
    s->addWidget(end_, 0, 5);
    s->addWidget(buddy(search, "送检医生：", doctor_), 1, 0);
    s->addWidget(doctor_, 1, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {search_, print_, delete_, edit_, ok_, return_}) buttons->addWidget(b);
    s->addLayout(buttons, 1, 2, 1, 4);
    s->addWidget(buddy(search, "患者姓名：", patient_), 2, 0);
    s->addWidget(patient_, 2, 1);
    s->addWidget(buddy(search, "性别：", sex_), 2, 2);
    s->addWidget(sex_, 2, 3);

    auto* right = new QVBoxLayout;
    right->addWidget(frame);
    right->addWidget(numeric_grid_, 1);
    right->addWidget(qualitative_grid_, 1);
    right->addWidget(search);
    auto* outer = new QHBoxLayout(this);
    outer->addWidget(list_grid_, 1);
    outer->addLayout(right, 3);

    QList<QWidget*> inputs;
    for (int i = 1; i < text_.size(); ++i) inputs << text_[i];
    for (QComboBox* c : combo_) inputs << c;
    editor_ = make_correction_editor(this, header_, *this,
                                     {search_, delete_, edit_, ok_, return_, inputs, list_grid_,
                                      {numeric_grid_, qualitative_grid_}});
    session_ = editor_->session();

    connect(search_, &QPushButton::clicked, this, [this] { guarded(this, [this] { on_search(); }); });
    connect(print_, &QPushButton::clicked, this, [this] { guarded(this, [this] { on_print(); }); });
    connect(list_, &DataControl::moved, this, [this] {
        if (!session_->editing()) guarded(this, [this] { on_pick(); });
    });
    connect(ward_, &QComboBox::activated, this, [this] {
        guarded(this, [this] { set_entries(doctor_, lists_->doctors_of_ward(ward_->currentText())); });
    });
    connect(doctor_, &QComboBox::activated, this, [this] {
        guarded(this, [this] {
            bring_copies_up_to_date();
            set_entries(patient_, lists_->patients_of(ward_->currentText(), doctor_->currentText()));
        });
    });
    connect(combo_[2], &QComboBox::activated, this, [this] {
        guarded(this, [this] { set_entries(combo_[3], lists_->doctors_of_ward(combo_[2]->currentText())); });
    });
}

void RecordQueryForm::load() {
    windows::place_in_work_area(this);
    list_->set_connection_string(session::shared().conn_str);
    conn_ = list_->shared_connection();
    header_->set_connection(conn_);
    rows_->set_connection(conn_);
    lists_ = std::make_unique<StatisticsStore>(*conn_, Consolidated::General);
    bring_copies_up_to_date();
    const QDate today = QDate::currentDate();
    start_->setDate(today.addDays(-30));
    end_->setDate(today);
    combo_load();
}

void RecordQueryForm::combo_load() {
    set_entries(combo_[5], pick_lists::checkers(*conn_));
    set_entries(combo_[4], pick_lists::testers(*conn_));
    const QStringList wards = lists_->wards();
    set_entries(combo_[2], wards);
    set_entries(ward_, wards);
    set_entries(combo_[6], pick_lists::specimens(*conn_));
}

// ---- Search and pick

// The list and the patient list read the consolidated copies: a sheet saved since they were
// last brought up to date, at any station, is copied first, so that it is found.
void RecordQueryForm::bring_copies_up_to_date() { refresh_consolidated_records(*conn_, Consolidated::General); }

void RecordQueryForm::on_search() {
    if (start_->date() > end_->date()) {
        show_critical(QStringLiteral("起始时间不能晚于截止时间，请重新设置。"), this);
        return;
    }
    RecordSearch search{.period = days_period(start_->date(), end_->date()),
                        .patient = trim_blanks(patient_->currentText()),
                        .ward = trim_blanks(ward_->currentText()),
                        .doctor = trim_blanks(doctor_->currentText()),
                        .sex = trim_blanks(sex_->currentText())};
    if (search.patient.isEmpty() && search.ward.isEmpty() && search.doctor.isEmpty()) {
        show_critical(QStringLiteral("附属选项至少有一项不能为空，请核对。"), this);
        return;
    }
    bring_copies_up_to_date();
    const Query q = record_search_query(search);
    list_->set_record_source(q);
    list_->refresh();
}

void RecordQueryForm::on_pick() {
    if (!list_->is_open() || !list_->recordset().has_current()) return;
    const db::Recordset& rs = list_->recordset();
    const QString name = trim_blanks(rs.text(QStringLiteral("jyxm_ms")));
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
    show_sheet(section->type, trim_blanks(rs.text(QStringLiteral("jydh"))));
    const bool q = section->qualitative;
    numeric_grid_->setVisible(!q);
    qualitative_grid_->setVisible(q);
    numeric_grid_->set_data_control(q ? nullptr : rows_);
    qualitative_grid_->set_data_control(q ? rows_ : nullptr);
}

void RecordQueryForm::show_sheet(const TestType* type, const QString& jydh) {
    const Query head = sheet_header_query(*type, jydh);
    header_->recordset().cancel_batch();
    header_->set_record_source(head);
    header_->refresh();
    const Query body = sheet_rows_query(*type, jydh);
    rows_->recordset().cancel_batch();
    rows_->set_record_source(body);
    rows_->refresh();
    const bool found = header_->recordset().has_current();
    shown_ = found ? type : nullptr;
    shown_jydh_ = found ? jydh : QString();
    if (!found) header_->show_current();
}

void RecordQueryForm::clear_sheet() {
    shown_ = nullptr;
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

bool RecordQueryForm::printed() const { return shown_ && sheet_printed(*conn_, *shown_, shown_jydh_); }

bool RecordQueryForm::check_before_saving() {
    grid::Grid* visible = qualitative_grid_->data_control() == rows_ ? qualitative_grid_ : numeric_grid_;
    if (visible->is_editing() && !visible->commit_edit()) return false;
    if (header_->is_open() && header_->recordset().has_current()) header_->commit_bound();
    if (shown_ && !sheet_exists(*conn_, *shown_, shown_jydh_)) {
        leave_deleted_sheet();
        return false;
    }
    if (visible == numeric_grid_) compute_every_derived_item();
    return true;
}

// The header and its rows land together or not at all (the editor's transaction); on a failure
// the window stays in edit mode with every change still pending, to be saved again.
bool RecordQueryForm::save(bool) {
    try {
        if (header_->is_open()) header_->recordset().update_batch();
        if (rows_->is_open()) rows_->recordset().update_batch();
    } catch (const db::DbError&) {
        // Deleted at another station while this was being saved: no retry can land it.
        if (shown_ && !sheet_exists(*conn_, *shown_, shown_jydh_)) return false;
        throw;
    }
    return true;
}

void RecordQueryForm::save_refused() { leave_deleted_sheet(); }

void RecordQueryForm::saved(bool) { derived_rows_.reset(); }

// A correction refused by the editor: the sheet shows as stored again.
void RecordQueryForm::discard_edit(bool) {
    for (DataControl* d : {header_, rows_})
        if (d->is_open()) d->recordset().cancel_batch();
    derived_rows_.reset();
}

// The sheet being corrected is gone (deleted at another station): nothing of the correction can
// be stored, so it is dropped, said once, and the window goes back to view mode without a sheet.
void RecordQueryForm::leave_deleted_sheet() {
    const QString jydh = shown_jydh_;
    clear_sheet();
    derived_rows_.reset();
    session_->end();
    show_critical(QStringLiteral("检验单号 %1 已被其他用户删除，本次修改未能保存。").arg(jydh), this);
}

void RecordQueryForm::remove() {
    const QString jydh = shown_jydh_;
    const bool deleted = delete_sheet(*conn_, *shown_, jydh);
    clear_sheet();
    if (deleted) dialogs::message(jydh, QString::fromUtf8(dialogs::kApplicationTitle), dialogs::Icon::None, this);
}

// ---- Reprint

void RecordQueryForm::on_print() {
    if (!shown_) return;  // nothing picked: nothing to print
    const TestType& type = *shown_;
    const QString jydh = shown_jydh_;
    reports::ResultSheetPrint what;
    what.report = type.reprint_report;
    if (type.reprint_report == QLatin1String(reports::kHepatitisSheetReport)) {
        const bool five = type.prefix == QLatin1String("GA");
        const bool series = type.prefix == QLatin1String("GB");
        if (five || series) {
            if (dialogs::system_message(kHbvInterpretationQuestion, dialogs::Icon::Question, dialogs::Buttons::YesNo,
                                        this) == dialogs::Answer::Yes) {
                const HbvReading reading = read_hbv_sheet(*conn_, type.result_table.text(), jydh,
                                                          five ? HbvRowCount::ExactlyFive : HbvRowCount::AtLeastFive);
                if (reading.check != HbvCheck::Passed) {
                    show_critical(hbv_check_message(reading.check), this);
                    return;
                }
                what.clinical_meaning = reading.text;
            } else {
                what.clinical_meaning = kHbvInterpretationDeclined;
            }
        } else {
            what.clinical_meaning = kHbvInterpretationDeclined;
        }
        if (!five) what.title = QStringLiteral("肝炎系列检验报告单");
    }
    // A sheet whose rows are gone (or that lost its header) has nothing to print.
    if (sheet_print_rows(*conn_, type, jydh) == 0) {
        show_critical(kNoCurrent, this);
        return;
    }
    const auto& s = session::shared();
    what.conn_str = s.conn_str;
    what.header_table = type.header_table;
    what.result_table = type.result_table;
    what.jydh = jydh;
    what.lab_name = s.lab_name;
    what.telephone = s.hospital_phone.toString();
    reports::print_result_sheet(this, what);
}

// ---- Recomputation while correcting

void RecordQueryForm::flag_current_row() {
    numeric_grid_->set_value(Flag, flag_result(numeric_grid_->text(Result), numeric_grid_->text(Lower),
                                               numeric_grid_->text(Upper)));
}

void RecordQueryForm::on_result_updated(int column) {
    if (column != Result || numeric_grid_->current_row() < 0) return;
    flag_current_row();
    derived_rows_.result_typed(rows_->recordset());
}

// 确认: every derived row decided as if current in turn, so what is saved is what the sheet's
// inputs give at that moment, whether or not the user moved onto the derived rows.
void RecordQueryForm::compute_every_derived_item() {
    if (!rows_->is_open()) return;
    db::Recordset& rows = rows_->recordset();
    const int was = rows.position();
    for (int r = 0; r < rows.record_count(); ++r) {
        rows.move_to(r);
        compute_derived_items();  // a row that is not derived is left as it is
    }
    if (was >= 0 && was < rows.record_count()) rows.move_to(was);
}

void RecordQueryForm::compute_derived_items() {
    // Only a correction changes rows; outside one nothing is computed.
    if (!session_->editing() || numeric_grid_->current_row() < 0) return;
    const QString item = trim_blanks(numeric_grid_->text(Item));
    const DerivedOutcome outcome = derived_rows_.decide(rows_->recordset());
    switch (outcome.action) {
    case DerivedAction::Keep: return;
    case DerivedAction::Clear:
        numeric_grid_->set_value(Result, QVariant());
        numeric_grid_->set_value(Flag, QVariant());
        break;
    case DerivedAction::Write:
        // The differences are written as the numbers themselves, the ratios in the sheets' form.
        numeric_grid_->set_value(Result, is_derived_difference(item) ? decimal_text(outcome.value)
                                                                     : derived_result_text(outcome.value));
        flag_current_row();
        break;
    }
}

}  // namespace vellidor::analysis
