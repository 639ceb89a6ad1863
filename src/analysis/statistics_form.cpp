/*
 * Builds and loads the statistics window, whose patient, doctor and periodic tabs each pair a
 * frame of criteria with a grid on its own data control. The constructor only makes and connects
 * widgets; load() must follow, because it opens the connection, creates the store that the pick
 * handlers use, refreshes the consolidated table and fills the first list. Picking a ward then
 * refills the doctors beside it, and picking a doctor on the patient tab refills the patient
 * names. What differs between the windows of the family comes from the spec, which is held by
 * reference and must outlive the window.
 */
#include "analysis/statistics_form.h"

#include "analysis/form_widgets.h"
#include "analysis/consolidation.h"
#include "common/editing.h"
#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/dbfiles/db_error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_footer.h"
#include "platform/system/clock.h"
#include "reports/statistics_print.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vellidor::analysis {

namespace {

using grid::GridColumn;

// Captions are decoded as UTF-8 because they hold Chinese, while field names are plain ASCII and
// must match the columns of the query behind the grid. Widths are in twips, 1440 to the inch, so
// 1800 is 1.25 inches. The columns are locked, as the lists are for reading only.
GridColumn column(const char* caption, const char* field, int width_twips) {
    GridColumn c;
    c.caption = QString::fromUtf8(caption);
    c.field = QString::fromLatin1(field);
    c.width_twips = width_twips;
    c.locked = true;
    return c;
}

// The ten columns of the three lists.
QList<GridColumn> list_columns() {
    // The column without a caption holds the unit of the age to its left. The widths add up to
    // 10700 twips, about 7.4 inches.
    return {column("报告日期", "bgrq", 1800), column("检验项目", "jyxm_ms", 1700), column("检验单号", "jydh", 1500),
            column("患者姓名", "hzxm", 1000), column("性别", "xb", 500),          column("年龄", "nl", 500),
            column("", "sy", 400),            column("收费金额", "sfzj", 1000),    column("病区名称", "bmmc", 1300),
            column("送检医生", "sjys", 1000)};
}

// Starts at today, so a picker holds a valid date even before load() sets the periods. The format
// changes only what is displayed: date() still returns a full date, day included.
QDateEdit* make_picker(QWidget* parent, const QString& name, const QString& format = QStringLiteral("yyyy/MM/dd")) {
    auto* d = new QDateEdit(system::today(), parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(format);
    return d;
}

QFrame* make_frame(QWidget* parent, const QString& name) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

}  // namespace

StatisticsForm::StatisticsForm(const StatisticsMember& spec, QWidget* parent) : WorkWindow(parent), spec_(spec) {
    // The window name doubles as the object name, so it has to stay the same as the key the window
    // is registered under.
    setObjectName(spec_.window);
    setWindowTitle(spec_.caption);
    // Qt::Window keeps this a top-level window even when it has a parent. CustomizeWindowHint
    // drops the default decorations, so the title bar, close button and minimise and maximise
    // buttons have to be asked for one by one.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinMaxButtonsHint);
    build();
}

StatisticsForm::~StatisticsForm() = default;

// The three lists share their columns and differ in data control, object name and caption; a
// column added to list_columns() therefore appears on all three tabs.
grid::Grid* StatisticsForm::make_list(DataControl* data, const QString& name, const QString& caption) {
    grid::Grid* g = make_list_grid(this, name, list_columns(), data);
    g->set_caption(caption);
    return g;
}

void StatisticsForm::build() {
    // The data controls come before the tabs because each tab builder passes its own to
    // make_list(), which would otherwise receive a null pointer. They have no connection yet;
    // load() supplies it.
    patients_ = new DataControl(this);
    patients_->setObjectName(QStringLiteral("Ado_HZ"));
    doctors_ = new DataControl(this);
    doctors_->setObjectName(QStringLiteral("Ado_sjys"));
    periodic_ = new DataControl(this);
    periodic_->setObjectName(QStringLiteral("Ado_DQTj"));

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTab1"));
    tabs_->addTab(build_patient_tab(), QStringLiteral("患者检验统计"));
    tabs_->addTab(build_doctor_tab(), QStringLiteral("医生送检统计"));
    tabs_->addTab(build_periodic_tab(), QStringLiteral("检验定期统计"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(tabs_);
}

// Lays the criteria out in an eight-column grid, caption and box in turn, with the buttons in a
// third row across its full width. The list below takes the height that is left.
QWidget* StatisticsForm::build_patient_tab() {
    auto* page = new QWidget(this);
    auto* frame = make_frame(page, QStringLiteral("FR1_0"));
    patient_start_ = make_picker(frame, QStringLiteral("DTP_AS"));
    patient_end_ = make_picker(frame, QStringLiteral("DTP_AE"));
    patient_ward_ = make_combo(frame, QStringLiteral("A_Bmmc"));
    patient_doctor_ = make_combo(frame, QStringLiteral("A_Sjys"));
    patient_name_ = make_combo(frame, QStringLiteral("A_Hzxm"));
    sex_ = make_combo(frame, QStringLiteral("XB"), {QStringLiteral("男"), QStringLiteral("女")});
    age_ = new QLineEdit(frame);
    age_->setObjectName(QStringLiteral("NL"));
    age_unit_ = make_combo(frame, QStringLiteral("SY"), {QStringLiteral("岁"), QStringLiteral("月"), QStringLiteral("天")});
    // The unit box has no caption label of its own, so a screen reader gets its name from here.
    age_unit_->setAccessibleName(QStringLiteral("年龄单位"));
    auto* base = make_button(frame, QStringLiteral("A_Base"), QStringLiteral("基本统计"));
    auto* detail = make_button(frame, QStringLiteral("A_MXb"), QStringLiteral("明细报表"));
    auto* exit = make_button(frame, QStringLiteral("A_Exit_0"), QStringLiteral("关闭窗口"));

    auto* g = new QGridLayout(frame);
    g->addWidget(buddy(frame, QStringLiteral("报告时间范围：自"), patient_start_), 0, 0);
    g->addWidget(patient_start_, 0, 1);
    g->addWidget(buddy(frame, QStringLiteral("至"), patient_end_), 0, 2);
    g->addWidget(patient_end_, 0, 3);
    g->addWidget(buddy(frame, QStringLiteral("病区名称："), patient_ward_), 0, 4);
    g->addWidget(patient_ward_, 0, 5);
    g->addWidget(buddy(frame, QStringLiteral("送检医生："), patient_doctor_), 0, 6);
    g->addWidget(patient_doctor_, 0, 7);
    g->addWidget(buddy(frame, QStringLiteral("患者姓名："), patient_name_), 1, 0);
    auto* name_row = new QHBoxLayout;
    name_row->addWidget(patient_name_, 1);
    name_row->addWidget(new QLabel(QStringLiteral("(必选)"), frame));
    // Spans columns 1 to 3, below the two dates, so that the name box and its note have room
    // without widening the first row.
    g->addLayout(name_row, 1, 1, 1, 3);
    g->addWidget(buddy(frame, QStringLiteral("性别："), sex_), 1, 4);
    g->addWidget(sex_, 1, 5);
    g->addWidget(buddy(frame, QStringLiteral("年龄："), age_), 1, 6);
    // The age box as wide as an age of three digits; the pick lists follow their entries.
    age_->setMaximumWidth(age_->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    auto* age_row = new QHBoxLayout;
    age_row->addWidget(age_);
    age_row->addWidget(age_unit_);
    age_row->addStretch(1);
    g->addLayout(age_row, 1, 7);
    // Spare width goes to the ward and doctor boxes, and to the sex and age cells below them; the
    // date pickers keep their size.
    g->setColumnStretch(5, 1);
    g->setColumnStretch(7, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(base);
    buttons->addWidget(detail);
    buttons->addWidget(exit);
    g->addLayout(buttons, 2, 0, 1, 8);

    patient_list_ = make_list(patients_, QStringLiteral("TDBGrid1"), QStringLiteral("患者检验情况_明细报表"));
    (new grid::GridFooter(patient_list_))->set_text(0, QStringLiteral("总计"));
    auto* v = new QVBoxLayout(page);
    v->addWidget(frame);
    v->addWidget(patient_list_, 1);

    // activated fires only when the user picks an entry, not when code changes the box, so
    // refilling a list does not set off further queries. Text typed without picking an entry may
    // leave the doctor list as it was.
    connect(patient_ward_, &QComboBox::activated, this,
            [this] { guarded(this, [this] { on_ward_picked(patient_ward_, patient_doctor_); }); });
    connect(patient_doctor_, &QComboBox::activated, this, [this] { guarded(this, [this] { on_doctor_picked(); }); });
    connect(base, &QPushButton::clicked, this, [this] { guarded(this, [this] { on_patient_brief(); }); });
    connect(detail, &QPushButton::clicked, this, [this] { guarded(this, [this] { on_patient_detail(); }); });
    connect(exit, &QPushButton::clicked, this, &StatisticsForm::close_by_program);
    return page;
}

// Similar to the patient tab but without patient criteria: a ward pick refills the doctors, and a
// doctor pick has no handler because no further list depends on it.
QWidget* StatisticsForm::build_doctor_tab() {
    auto* page = new QWidget(this);
    // The frame suffixes do not follow the tab order: this second tab has FR1_2 and the third
    // FR1_1, whereas the exit buttons run A_Exit_0, A_Exit_1, A_Exit_2 from left to right. Code
    // that looks widgets up by name must allow for this.
    auto* frame = make_frame(page, QStringLiteral("FR1_2"));
    doctor_start_ = make_picker(frame, QStringLiteral("DTP_BS"));
    doctor_end_ = make_picker(frame, QStringLiteral("DTP_BE"));
    doctor_ward_ = make_combo(frame, QStringLiteral("B_BMMC"));
    doctor_name_ = make_combo(frame, QStringLiteral("B_SJys"));
    auto* detail = make_button(frame, QStringLiteral("Command1"), QStringLiteral("明细报表"));
    auto* brief = make_button(frame, QStringLiteral("Command2"), QStringLiteral("常规统计"));
    auto* summary = make_button(frame, QStringLiteral("Command3"), QStringLiteral("医生汇总"));
    auto* fees = make_button(frame, QStringLiteral("Command4"), QStringLiteral("简明汇总"));
    auto* exit = make_button(frame, QStringLiteral("A_Exit_1"), QStringLiteral("关闭窗口"));

    auto* g = new QGridLayout(frame);
    g->addWidget(buddy(frame, QStringLiteral("报告时间范围：自"), doctor_start_), 0, 0);
    g->addWidget(doctor_start_, 0, 1);
    g->addWidget(buddy(frame, QStringLiteral("至"), doctor_end_), 0, 2);
    g->addWidget(doctor_end_, 0, 3);
    g->addWidget(buddy(frame, QStringLiteral("病区名称："), doctor_ward_), 1, 0);
    g->addWidget(doctor_ward_, 1, 1);
    g->addWidget(buddy(frame, QStringLiteral("送检医生："), doctor_name_), 1, 2);
    g->addWidget(doctor_name_, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The order of this list is the order of the buttons on screen, left to right.
    for (QPushButton* b : {detail, brief, summary, fees, exit}) buttons->addWidget(b);
    g->addLayout(buttons, 2, 0, 1, 5);
    g->setColumnStretch(4, 1);  // the boxes keep their width, the room goes to the right

    doctor_list_ = make_list(doctors_, QStringLiteral("TDBGrid2"), QStringLiteral("医生送检情况_明细报表"));
    // Kept in a member, as is the periodic tab's footer, so it can be reached after building; the
    // patient tab's footer gets its label and no member.
    doctor_footer_ = new grid::GridFooter(doctor_list_);
    doctor_footer_->set_text(0, QStringLiteral("总计"));
    auto* v = new QVBoxLayout(page);
    v->addWidget(frame);
    v->addWidget(doctor_list_, 1);

    connect(doctor_ward_, &QComboBox::activated, this,
            [this] { guarded(this, [this] { on_ward_picked(doctor_ward_, doctor_name_); }); });
    connect(detail, &QPushButton::clicked, this, [this] { guarded(this, [this] { on_doctor_detail(); }); });
    connect(brief, &QPushButton::clicked, this, [this] { guarded(this, [this] { on_doctor_brief(); }); });
    connect(summary, &QPushButton::clicked, this, [this] { guarded(this, [this] { on_doctor_summary(); }); });
    connect(fees, &QPushButton::clicked, this, [this] { guarded(this, [this] { on_brief_summary(); }); });
    connect(exit, &QPushButton::clicked, this, &StatisticsForm::close_by_program);
    return page;
}

// Offers four ways to set a period: a free range in the wide frame, and a day, a month or a year
// in three small ones. All four buttons lead to on_periodic(), told apart by their Periodic value.
QWidget* StatisticsForm::build_periodic_tab() {
    auto* page = new QWidget(this);
    auto* frame = make_frame(page, QStringLiteral("FR1_1"));
    periodic_start_ = make_picker(frame, QStringLiteral("DTP_CS"));
    periodic_end_ = make_picker(frame, QStringLiteral("DTP_CE"));
    auto* range = make_button(frame, QStringLiteral("C_DQtj"), QStringLiteral("定期统计"));
    auto* note = new QLabel(QStringLiteral("注：设置好起始日期后点\"定期统计\"按钮。"), frame);
    note->setObjectName(QStringLiteral("Label8"));
    auto* fr = new QGridLayout(frame);
    fr->addWidget(buddy(frame, QStringLiteral("报告时间范围：自"), periodic_start_), 0, 0);
    fr->addWidget(periodic_start_, 0, 1);
    fr->addWidget(buddy(frame, QStringLiteral("至"), periodic_end_), 0, 2);
    fr->addWidget(periodic_end_, 0, 3);
    fr->addWidget(range, 0, 4);
    fr->addWidget(note, 1, 0, 1, 5);

    // The day, month and year frames: a picker and its button each.
    auto one = [&](const QString& frame_name, const QString& caption, QDateEdit* picker, QPushButton* button) {
        // The picker and button were created on the page; they move into the new frame here, which
        // owns them from then on.
        auto* f = make_frame(page, frame_name);
        auto* h = new QHBoxLayout(f);
        h->addWidget(buddy(f, caption, picker));
        picker->setParent(f);
        h->addWidget(picker, 1);
        button->setParent(f);
        h->addWidget(button);
        return f;
    };
    day_ = make_picker(page, QStringLiteral("DTP_CDaY"));
    // The month and year pickers show only part of their date. After load() on 15 May, the month
    // picker shows 05 but still holds the 15th, so a handler has to work out the bounds of the
    // month or year itself.
    month_ = make_picker(page, QStringLiteral("DTP_CMonth"), QStringLiteral("yyyy/MM"));
    year_ = make_picker(page, QStringLiteral("DTP_CyEAr"), QStringLiteral("yyyy"));
    auto* day_button = make_button(page, QStringLiteral("C_RTj"), QStringLiteral("当日统计"));
    auto* month_button = make_button(page, QStringLiteral("C_YFTj"), QStringLiteral("月份统计"));
    auto* year_button = make_button(page, QStringLiteral("C_NDTj"), QStringLiteral("年度统计"));
    with_doctor_ = new QCheckBox(QStringLiteral("有送检"), page);
    with_doctor_->setObjectName(QStringLiteral("C_YSj"));
    without_doctor_ = new QCheckBox(QStringLiteral("无送检"), page);
    without_doctor_->setObjectName(QStringLiteral("C_WsJ"));
    auto* exit = make_button(page, QStringLiteral("A_Exit_2"), QStringLiteral("关闭窗口"));

    auto* top = new QHBoxLayout;
    // Stretch 3 against 1, 1 and 1: the range frame gets about half of the spare width, the small
    // frames a sixth each.
    top->addWidget(frame, 3);
    top->addWidget(one(QStringLiteral("Frame_day"), QStringLiteral("日期"), day_, day_button), 1);
    top->addWidget(one(QStringLiteral("Frame_month"), QStringLiteral("月份"), month_, month_button), 1);
    top->addWidget(one(QStringLiteral("Frame_year"), QStringLiteral("年度"), year_, year_button), 1);
    auto* checks = new QVBoxLayout;
    checks->addWidget(with_doctor_);
    checks->addWidget(without_doctor_);
    checks->addWidget(exit);
    top->addLayout(checks);

    periodic_list_ = make_list(periodic_, QStringLiteral("TDBGrid3"), QStringLiteral("项目检验情况_明细报表"));
    periodic_footer_ = new grid::GridFooter(periodic_list_);
    periodic_footer_->set_text(0, QStringLiteral("总计"));
    auto* v = new QVBoxLayout(page);
    v->addLayout(top);
    v->addWidget(periodic_list_, 1);

    // Each lambda copies its kind, since the loop variables are gone by the time a button is
    // clicked.
    for (const auto& [button, kind] : {std::pair{range, Periodic::Range}, std::pair{day_button, Periodic::Day},
                                       std::pair{month_button, Periodic::Month}, std::pair{year_button, Periodic::Year}})
        connect(button, &QPushButton::clicked, this, [this, kind] { guarded(this, [this, kind] { on_periodic(kind); }); });
    connect(exit, &QPushButton::clicked, this, &StatisticsForm::close_by_program);
    return page;
}

// ---- Loading

void StatisticsForm::load() {
    windows::place_in_work_area(this);
    // The connection is set up through the patient control and then handed to the other two, so
    // the connection string must be set before shared_connection() is asked for.
    patients_->set_connection_string(session::shared().conn_str);
    conn_ = patients_->shared_connection();
    doctors_->set_connection(conn_);
    periodic_->set_connection(conn_);
    // The store is built on the connection and needs it alive. conn_ is declared before store_, so
    // it is destroyed after it; keep that order in the class.
    store_ = std::make_unique<StatisticsStore>(*conn_, spec_.table);

    // Has to run before the list and the ward entries are read, or sheets not yet copied would be
    // missing from both.
    refresh_consolidated_records(*conn_, spec_.table);
    const QDate today = system::today();
    // The three tabs start with the same period, from 30 days ago to today; the day, month and
    // year pickers start at today.
    for (QDateEdit* start : {patient_start_, doctor_start_, periodic_start_}) start->setDate(today.addDays(-30));
    for (QDateEdit* d : {patient_end_, doctor_end_, periodic_end_, day_, month_, year_}) d->setDate(today);
    // The list starts with the period the pickers show: a table of years would take seconds and
    // most of the memory to list whole, and nobody reads it that way.
    Where shown;
    // Taken from the pickers rather than computed again, so the list and the dates shown above it
    // cannot disagree. This fills the patient list only; the doctor and periodic controls get a
    // connection here but no record source.
    shown.period(days_period(patient_start_->date(), patient_end_->date()));
    const db::Query recent = store_->rows(shown, spec_.load_order);
    patients_->set_record_source(recent);
    patients_->refresh();
    combo_load();
}

void StatisticsForm::combo_load() {
    // One query serves both tabs, which therefore offer the same wards.
    const QStringList wards = store_->wards();
    set_entries(patient_ward_, wards, PickText::Clear);
    set_entries(doctor_ward_, wards, PickText::Clear);
}

// Serves the patient and the doctor tab, which pass their own pair of boxes. The ward text is used
// as it stands in the box, and the previous doctor entries are replaced.
void StatisticsForm::on_ward_picked(QComboBox* ward, QComboBox* doctors) {
    set_entries(doctors, store_->doctors_of_ward(ward->currentText()), PickText::Clear);
}

void StatisticsForm::on_doctor_picked() {
    // The names depend on ward and doctor together, so they are fetched once a doctor is picked,
    // not on the ward pick alone.
    set_entries(patient_name_, store_->patients_of(patient_ward_->currentText(), patient_doctor_->currentText()), PickText::Clear);
}

// ---- Shared by the handlers

bool StatisticsForm::ask(const QString& question) {
    // Only an explicit Yes counts as consent; any other answer returns false.
    return dialogs::system_message(question, dialogs::Icon::Question, dialogs::Buttons::YesNo, this) ==
           dialogs::Answer::Yes;
}

// The argument is a copy, so filling it in leaves the caller's value alone. Connection string,
// laboratory and login name are overwritten from the session at the time of printing; a handler
// needs to set only the remaining fields.
void StatisticsForm::print(reports::StatisticsPrint what) {
    const auto& s = session::shared();
    what.conn_str = s.conn_str;
    what.lab_name = s.lab_name;
    what.login_name = s.login_name;
    reports::print_statistics(this, what);
}

}  // namespace vellidor::analysis
