#include "analysis/register_query_form.h"

#include "analysis/consolidation.h"
#include "analysis/correction_editing.h"
#include "analysis/form_widgets.h"
#include "analysis/periods.h"
#include "analysis/record_query_store.h"
#include "analysis/register_query_store.h"
#include "common/editing.h"
#include "common/session.h"
#include "common/test_types.h"
#include "common/pick_lists.h"
#include "common/text.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/db_error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/report/registry.h"
#include "reports/result_sheet_print.h"
#include "reports/statistics_print.h"
#include "reports/statistics_reports.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vellidor::analysis {

namespace {

using List = PanelField::List;

const QString kNoCurrent = QStringLiteral("没有当前记录，不能打印！");
const QString kDefaultTitle = QStringLiteral("临床化学检验报告单");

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
    int slot = 0;
    const QStringList units{QStringLiteral("岁"), QStringLiteral("月"), QStringLiteral("天")};
    const QStringList sexes{QStringLiteral("男"), QStringLiteral("女")};
    for (const PanelField& field : spec_.fields) {
        QWidget* box = nullptr;
        if (field.kind == PanelField::Kind::Combo) {
            auto* c = make_combo(panel, field.control,
                                 field.list == List::AgeUnits ? units : field.list == List::Sexes ? sexes : QStringList{});
            list_->bind(c, field.column);
            box = c;
        } else if (field.kind == PanelField::Kind::Lines) {
            auto* p = new QPlainTextEdit(panel);
            p->setObjectName(field.control);
            list_->bind(p, field.column);
            box = p;
        } else {
            auto* e = new QLineEdit(panel);
            e->setObjectName(field.control);
            list_->bind(e, field.column);
            box = e;
        }
        boxes_.insert(field.control, box);
        const bool key = field.column == QLatin1String("jydh");
        const bool mark = field.column == QLatin1String("prt");
        // The key and the printed mark are the program's: never typed over.
        if (key) box->setEnabled(false);
        else if (mark) set_input_locked(box, true);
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

    // Search frame.
    auto* search = new QFrame(this);
    search->setObjectName(QStringLiteral("FR1"));
    search->setFrameShape(QFrame::StyledPanel);
    auto* sg = new QGridLayout(search);
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < spec_.kinds.size(); ++i) {
        const RegisterKind& k = spec_.kinds[i];
        if (k.option.isEmpty()) continue;
        auto* o = new QRadioButton(k.option_caption, search);
        o->setObjectName(k.option);
        group->addButton(o, i);
        options_ << o;
        sg->addWidget(o, 0, i);
    }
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
    sg->addWidget(buddy(search, QStringLiteral("报告日期：自"), start_), 1, 0);
    sg->addWidget(start_, 1, 1);
    sg->addWidget(buddy(search, QStringLiteral("至"), end_), 1, 2);
    sg->addWidget(end_, 1, 3);
    sg->addWidget(buddy(search, spec_.ward_caption, ward_), 2, 0);
    sg->addWidget(ward_, 2, 1);
    sg->addWidget(buddy(search, spec_.doctor_caption, doctor_), 2, 2);
    sg->addWidget(doctor_, 2, 3);
    sg->addWidget(buddy(search, spec_.patient_caption, patient_), 3, 0);
    sg->addWidget(patient_, 3, 1);
    sg->addWidget(buddy(search, QStringLiteral("性别："), sex_), 3, 2);
    sg->addWidget(sex_, 3, 3);
    auto* find = make_button(search, "CMd_SEARch", "查询");
    auto* print = make_button(search, "CmdPrint", "打印");
    QPushButton* statistics = spec_.statistics ? make_button(search, "CMD_Tj", "统计") : nullptr;
    delete_ = make_button(search, "Cmddelete", "删除");
    edit_ = make_button(search, "Cmdedit", "修改");
    auto* ok = make_button(search, "CmdOK", "确认");
    auto* ret = make_button(search, "Cmdreturn", "返回");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {find, print, statistics, delete_, edit_, ok, ret})
        if (b) buttons->addWidget(b);
    sg->addLayout(buttons, 4, 0, 1, 4);

    auto* right = new QVBoxLayout;
    right->addWidget(panel);
    if (rows_grid_) right->addWidget(rows_grid_, 1);
    right->addWidget(search);
    auto* outer = new QHBoxLayout(this);
    outer->addWidget(list_grid_, 1);
    outer->addLayout(right, 3);

    QList<grid::Grid*> row_grids;
    if (rows_grid_) row_grids << rows_grid_;
    editor_ = make_correction_editor(this, list_, *this, {find, delete_, edit_, ok, ret, inputs, list_grid_, row_grids});
    session_ = editor_->session();
    // The list must keep the register the correction is of.
    connect(session_, &EditSession::mode_changed, this, [this](EditMode mode) {
        for (QRadioButton* o : options_) o->setEnabled(mode == EditMode::Browse);
    });

    connect(group, &QButtonGroup::idClicked, this, [this](int id) { guarded(this, [this, id] { on_kind(id); }); });
    connect(find, &QPushButton::clicked, this, [this] { guarded(this, [this] { on_search(); }); });
    connect(print, &QPushButton::clicked, this, [this] { guarded(this, [this] { on_print(); }); });
    if (statistics) connect(statistics, &QPushButton::clicked, this, [this] { guarded(this, [this] { on_statistics(); }); });
    connect(ward_, &QComboBox::activated, this, [this] {
        guarded(this, [this] { set_entries(doctor_, store_->doctors_of(kind_type(), ward_->currentText())); });
    });
    connect(doctor_, &QComboBox::activated, this, [this] {
        guarded(this, [this] {
            bring_copies_up_to_date();
            set_entries(patient_, store_->patients_of(kind_type(), ward_->currentText(), doctor_->currentText()));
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
    if (!options_.isEmpty()) {
        options_.first()->setChecked(true);
        if (result_caption_) result_caption_->setText(spec_.kinds.first().result_caption);
    }
    const QDate today = QDate::currentDate();
    start_->setDate(today.addDays(-30));
    end_->setDate(today);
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
    set_entries(ward_, wards);
}

// ---- Search and the current record

int RegisterQueryForm::kind_index() const {
    for (int i = 0; i < options_.size(); ++i)
        if (options_[i]->isChecked()) return i;
    return 0;
}

const TestType& RegisterQueryForm::kind_type() const { return test_type(spec_.kinds[kind_index()].prefix, "record query"); }

void RegisterQueryForm::on_kind(int index) {
    if (result_caption_) result_caption_->setText(spec_.kinds[index].result_caption);
    on_search();
}

void RegisterQueryForm::on_search() {
    if (start_->date() > end_->date()) {
        show_critical(QStringLiteral("起始时间不能晚于截止时间，请重新设置。"), this);
        return;
    }
    const db::Query q = store_->search(kind_type(), {.period = days_period(start_->date(), end_->date()),
                                                 .patient = trim_blanks(patient_->currentText()),
                                                 .ward = trim_blanks(ward_->currentText()),
                                                 .doctor = trim_blanks(doctor_->currentText()),
                                                 .sex = trim_blanks(sex_->currentText())});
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
    const db::Query q = sheet_rows_query(kind_type(), jydh);
    rows_->recordset().cancel_batch();
    rows_->set_record_source(q);
    rows_->refresh();
}

// ---- Correction and deletion

bool RegisterQueryForm::has_current() const { return !current_jydh().isEmpty(); }

bool RegisterQueryForm::printed() const { return has_current() && sheet_printed(*conn_, kind_type(), current_jydh()); }

// A correction refused by the editor: the record shows as stored again.
void RegisterQueryForm::discard_edit(bool) {
    for (DataControl* d : {list_, rows_})
        if (d && d->is_open()) d->recordset().cancel_batch();
}

bool RegisterQueryForm::check_before_saving() {
    if (rows_grid_ && rows_grid_->is_editing() && !rows_grid_->commit_edit()) return false;
    if (list_->is_open()) list_->commit_bound();
    return true;
}

// The record and its rows land together or not at all (the editor's transaction).
bool RegisterQueryForm::save(bool) {
    if (list_->is_open()) {
        list_->recordset().update_batch();
        if (rows_->is_open()) rows_->recordset().update_batch();
    }
    return true;
}

void RegisterQueryForm::remove() {
    const QString jydh = current_jydh();
    const TestType& type = test_type(spec_.kinds[searched_kind_].prefix, "record query");
    const bool deleted = delete_sheet(*conn_, type, jydh);
    // The list reads the register again and stands on the record after the deleted one.
    const int position = list_->recordset().position();
    list_->recordset().cancel_batch();
    list_->refresh();
    db::Recordset& rs = list_->recordset();
    if (rs.record_count() > 0) rs.move_to(position < rs.record_count() ? position : 0);
    list_->show_current();
    on_record_moved();
    if (deleted) dialogs::message(jydh, QString::fromUtf8(dialogs::kApplicationTitle), dialogs::Icon::None, this);
}

// ---- Prints

void RegisterQueryForm::on_print() {
    const QString jydh = current_jydh();
    if (jydh.isEmpty() || trim_blanks(list_->recordset().text(QStringLiteral("hzxm"))).isEmpty()) {
        show_critical(kNoCurrent, this);
        return;
    }
    const TestType& type = test_type(spec_.kinds[searched_kind_].prefix, "record query");
    // A record whose rows are gone has nothing to print.
    if (sheet_print_rows(*conn_, type, jydh) == 0) {
        show_critical(kNoCurrent, this);
        return;
    }
    const auto& s = session::shared();
    if (spec_.print == RegisterPrint::ResultSheet) {
        reports::ResultSheetPrint what;
        what.report = spec_.report;
        what.conn_str = s.conn_str;
        what.header_table = type.header_table;
        what.result_table = type.result_table;
        what.jydh = jydh;
        what.lab_name = s.lab_name;
        what.telephone = s.hospital_phone.toString();
        what.title = store_->print_title(list_->recordset().text(QStringLiteral("jyxm_ms"))).value_or(kDefaultTitle);
        reports::print_result_sheet(this, what);
        return;
    }
    if (!report::is_designer_registered(spec_.report)) {
        show_critical(QStringLiteral("找不到报表") + spec_.report + QStringLiteral("，不能打印！"), this);
        return;
    }
    report::Designer& d = report::designer(spec_.report);
    if (spec_.print == RegisterPrint::TextResult) {
        d.set_label(QStringLiteral("L_BT"), list_->recordset().text(QStringLiteral("btmc")));
        d.set_label(QStringLiteral("L_JYJG"), spec_.kinds[searched_kind_].result_caption);
        d.set_label(QStringLiteral("l_gsmc"), s.lab_name);
        d.set_label(QStringLiteral("L_phone"), s.hospital_phone.toString());
    } else {
        d.set_label(QStringLiteral("l_gsmc"), s.hospital_name);
    }
    d.set_connection_string(s.conn_str);
    const db::Query source = sheet_header_query(type, jydh);
    d.set_record_source(source.sql, source.params);
    d.show_preview(this);
    if (spec_.print != RegisterPrint::Pathology) return;
    // The pathology sheet counts as printed once its preview was shown.
    mark_sheet_printed(*conn_, type, jydh);
    list_->recordset().cancel_batch();
    list_->refresh();
    if (list_->recordset().find(QStringLiteral("jydh"), jydh)) list_->show_current();
}

void RegisterQueryForm::on_statistics() {
    const Period period = days_period(start_->date(), end_->date());
    const auto& s = session::shared();
    reports::StatisticsPrint what;
    what.report = QString::fromLatin1(reports::kPathologyCountReport);
    what.conn_str = s.conn_str;
    what.lab_name = s.hospital_name;
    what.login_name = s.login_name;
    what.labels = {{QStringLiteral("L_BT"), QStringLiteral("自") + period_day_text(start_->date()) + QStringLiteral("至") +
                                                period_day_text(end_->date()) + QStringLiteral("简明统计表")}};
    const db::Query count = store_->count_by_unit_and_doctor(kind_type(), period);
    what.sql = count.sql;
    what.params = count.params;
    reports::print_statistics(this, what);
}

}  // namespace vellidor::analysis
