// The statistics of the three tabs of StatisticsForm.

#include "analysis/statistics_form.h"

#include "common/editing.h"
#include "common/numbers.h"
#include "common/text.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/dbfiles/db_error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_footer.h"
#include "reports/statistics_print.h"
#include "reports/statistics_reports.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace vellidor::analysis {

namespace {

// Columns of the lists that carry a footer.
constexpr int kNumberColumn = 2;
constexpr int kFeeColumn = 7;

QString day_text(const QDateEdit* picker) { return period_day_text(picker->date()); }

// Builds a title such as "从", the start day, "至", the end day, "患者检验简明表"; rest is appended without
// a separator.
QString from_to(const QString& from_word, const QDateEdit* start, const QDateEdit* end, const QString& rest) {
    return from_word + day_text(start) + QStringLiteral("至") + day_text(end) + rest;
}

// The new source goes in before the refresh, so that the refresh works on this query and not on
// the previous one.
void set_list(DataControl* data, const db::Query& q) {
    data->set_record_source(q);
    data->refresh();
}

// Tests is_open first so that a list without an open recordset counts as 0 and its recordset is
// never touched.
int listed(DataControl* data) { return data->is_open() ? data->recordset().record_count() : 0; }

// The presence caption of the ticked boxes.
QString presence_caption(Presence p) {
    // Any gets the empty text, so captions and labels can append the result without a check of
    // their own.
    switch (p) {
    case Presence::WithDoctor: return QStringLiteral("有送检医生");
    case Presence::WithoutDoctor: return QStringLiteral("无送检医生");
    case Presence::Any: break;
    }
    return {};
}

reports::StatisticsPrint print_of(const char* report, QList<QPair<QString, QString>> labels) {
    reports::StatisticsPrint p;
    p.report = QString::fromLatin1(report);
    p.labels = std::move(labels);
    return p;
}

// Copies the text and its values from the same Query; they must travel together because the values
// are matched to the placeholders by position.
reports::StatisticsPrint with_query(reports::StatisticsPrint p, const db::Query& q) {
    p.sql = q.sql;
    p.params = q.params;
    return p;
}

// Takes the rows from the list already on screen instead of running a query again, so the printout
// holds what the list shows. A closed list prints as an empty row set.
reports::StatisticsPrint with_rows(reports::StatisticsPrint p, DataControl* list) {
    if (list->is_open()) p.rows = report::RowSet::from_recordset(list->recordset());
    else p.rows = report::RowSet();
    return p;
}

}  // namespace

// ---- Patient tab

bool StatisticsForm::patient_filter(Where* where) {
    // Checks the boxes, fills the caller's Where and refreshes the patient list. On false the
    // Where may be partly filled, as a rejected age comes after several conditions, so callers
    // must drop it. The list is refreshed only once every check has passed.
    const QString patient = trim_blanks(patient_name_->currentText());
    if (patient.isEmpty()) {
        dialogs::system_message(QStringLiteral("请选好患者姓名，再运行查询。"), dialogs::Icon::Critical, dialogs::Buttons::Ok,
                                this);
        return false;
    }
    // Equal dates pass, which allows a statistic over a single day.
    if (patient_start_->date() > patient_end_->date()) {
        dialogs::system_message(QStringLiteral("起始时间不能晚于截止时间，请重新设置。"), dialogs::Icon::Critical,
                                dialogs::Buttons::Ok, this);
        return false;
    }
    where->period(days_period(patient_start_->date(), patient_end_->date()));
    where->equals("hzxm", patient);
    // An empty box leaves its condition out.
    const QString ward = trim_blanks(patient_ward_->currentText());
    if (!ward.isEmpty()) where->equals("bmmc", ward);
    const QString doctor = trim_blanks(patient_doctor_->currentText());
    if (!doctor.isEmpty()) where->equals("sjys", doctor);
    const QString sex = trim_blanks(sex_->currentText());
    if (!sex.isEmpty()) where->equals("xb", sex);
    const QString age = trim_blanks(age_->text());
    if (!age.isEmpty()) {
        // An age without a leading number is refused here with a message, instead of running a
        // query with no usable number to compare. A text such as "35岁" is accepted and binds 35.
        const std::optional<double> years = typed_number(age);
        if (!years) {
            dialogs::system_message(QStringLiteral("年龄须以数字开头，请重新输入。"), dialogs::Icon::Critical,
                                    dialogs::Buttons::Ok, this);
            return false;
        }
        where->age(*years);
    }
    const QString unit = trim_blanks(age_unit_->currentText());
    if (!unit.isEmpty()) where->equals("sy", unit);
    // Name and age alone give the conditions period, hzxm and age, in that order; the list then
    // sorts by patient, test, number and time.
    set_list(patients_, store_->rows(*where, RowOrder::PatientTestNumber));
    return true;
}

// The list is already refreshed when the question appears, so declining only skips the printout.
// The report groups by test under the same Where that filled the list.
void StatisticsForm::on_patient_brief() {
    Where where;
    if (!patient_filter(&where)) return;
    if (!ask(QStringLiteral("是否打印统计表？"))) return;
    const QString title = from_to(QStringLiteral("从"), patient_start_, patient_end_, QStringLiteral("患者检验简明表"));
    print(with_query(print_of(reports::kTestSummaryReport,
                              {{QStringLiteral("L_BT"), title},
                               {QStringLiteral("L_SJYS"),
                                QStringLiteral("患者姓名：") + trim_blanks(patient_name_->currentText())}}),
                     store_->by_test(where)));
}

// Unlike the brief table, this one prints the list's own rows, so patient_filter has to refresh
// the list before they are counted and copied.
void StatisticsForm::on_patient_detail() {
    Where where;
    if (!patient_filter(&where)) return;
    if (!ask(QStringLiteral("是否打印明细统计表？"))) return;
    const QString title = from_to(QStringLiteral("从"), patient_start_, patient_end_, QStringLiteral("患者检验统计表"));
    const QString count = QStringLiteral("共计：") + number_text(listed(patients_)) + QStringLiteral("次");
    print(with_rows(print_of(reports::kPatientDetailReport, {{QStringLiteral("L_BT"), title}, {QStringLiteral("L_zjCS"), count}}),
                    patients_));
}

// ---- Doctor tab

Where StatisticsForm::range_where(QDateEdit* start, QDateEdit* end) const {
    // Both days go through days_period, and no other condition is added; the ward and doctor
    // summaries use this Where as it is.
    Where w;
    w.period(days_period(start->date(), end->date()));
    return w;
}

// The ward and the doctor exactly as the boxes hold them: an empty box finds the sheets stored
// with an empty ward or doctor.
Where StatisticsForm::doctor_where() const {
    // The texts are compared untrimmed, unlike on the patient tab, and both conditions are always
    // present, so an empty box narrows the result instead of widening it.
    Where w = range_where(doctor_start_, doctor_end_);
    w.equals("bmmc", doctor_ward_->currentText());
    w.equals("sjys", doctor_name_->currentText());
    return w;
}

// Shows the fee sum and the list of one doctor, then offers the printout. The sum comes from its
// own query under the same Where, so it covers the same sheets as the list.
void StatisticsForm::on_doctor_detail() {
    const Where where = doctor_where();
    const std::optional<double> fees = store_->fee_total(where);
    if (fees) {
        doctor_footer_->set_text(kFeeColumn, number_text(*fees));
    } else {
        dialogs::system_message(QStringLiteral("选定的医生本期没有送检记录。"), dialogs::Icon::Information,
                                dialogs::Buttons::Ok, this);
        // Clears the cell so that the total of an earlier doctor does not stay under the new list.
        doctor_footer_->set_text(kFeeColumn, QString());
    }
    set_list(doctors_, store_->rows(where, RowOrder::TestPatientTime));
    // Counted only after set_list, since the number comes from the recordset it has just
    // refreshed; the footer and the printed total share this one count.
    const int count = listed(doctors_);
    doctor_footer_->set_text(kNumberColumn, number_text(count));
    if (!ask(QStringLiteral("是否打印送检统计明细表?"))) return;
    const QString title = from_to(QStringLiteral("自"), doctor_start_, doctor_end_, QStringLiteral("送检统计明细表"));
    print(with_rows(print_of(reports::kDoctorDetailReport,
                             {{QStringLiteral("L_BT"), title},
                              {QStringLiteral("L_zjCS"), QStringLiteral("共计：") + number_text(count) + QStringLiteral("人次")}}),
                    doctors_));
}

// Prints straight from the boxes: no question is asked here, and the list and its footer stay as
// they were.
void StatisticsForm::on_doctor_brief() {
    const QString subtitle =
        doctor_ward_->currentText() + QStringLiteral("   ") + doctor_name_->currentText() + QStringLiteral("  送检");
    const QString title = from_to(QStringLiteral("自"), doctor_start_, doctor_end_, QStringLiteral("送检统计简明表"));
    print(with_query(print_of(reports::kTestSummaryReport, {{QStringLiteral("L_SJYS"), subtitle}, {QStringLiteral("L_BT"), title}}),
                     store_->by_test(doctor_where())));
}

// Ignores the ward and doctor boxes: every sheet of the period is listed, with each ward's and
// each doctor's sheets together, in the ward and doctor order of the summary reports.
void StatisticsForm::list_by_ward_doctor() {
    set_list(doctors_, store_->rows(range_where(doctor_start_, doctor_end_), RowOrder::WardDoctorTest));
}

// The list shows single sheets while the report gets one row per ward, doctor and test; both are
// built from the same two dates. The title wording comes from the window's spec_.
void StatisticsForm::on_doctor_summary() {
    list_by_ward_doctor();
    const QString title = from_to(QStringLiteral("自"), doctor_start_, doctor_end_, spec_.summary_title);
    print(with_query(print_of(reports::kWardDoctorTestReport, {{QStringLiteral("L_BT"), title}}),
                     store_->by_ward_doctor_test(range_where(doctor_start_, doctor_end_))));
}

// Refreshes the list as on_doctor_summary does, then lets spec_.brief choose what the fee report
// receives.
void StatisticsForm::on_brief_summary() {
    list_by_ward_doctor();
    const Where period = range_where(doctor_start_, doctor_end_);
    const QString title = from_to(QStringLiteral("自"), doctor_start_, doctor_end_, spec_.brief_title);
    // This variant gets one row per ward and doctor and no total label, so it returns before the
    // period's sum is queried.
    if (spec_.brief == BriefSummary::FeesByWardDoctor) {
        print(with_query(print_of(reports::kWardDoctorFeeReport, {{QStringLiteral("L_BT"), title}}),
                         store_->by_ward_doctor(period)));
        return;
    }
    // Here the report receives rows per ward, doctor and test, plus the sum over the whole period;
    // a period without fees leaves L_ZJjE empty.
    const QString total = fee_total_line(store_->fee_total(period));
    print(with_query(print_of(reports::kWardDoctorFeeReport, {{QStringLiteral("L_ZJjE"), total}, {QStringLiteral("L_BT"), title}}),
                     store_->by_ward_doctor_test(period)));
}

// ---- Periodic tab

void StatisticsForm::on_periodic(Periodic kind) {
    // Handles all four periodic buttons: the kind picks the period and the texts, and everything
    // after the switch is common to them. With only the first box ticked, the Where gains sjys <>
    // '' and the caption ends in 有送检医生.
    const Presence presence = presence_of(with_doctor_->isChecked(), without_doctor_->isChecked());
    const QString presence_text = presence_caption(presence);
    Where where;
    QString caption;
    QString title;
    QString empty_message = QStringLiteral("选定日期没有送检记录。");
    // For Range this falls through to the year picker, which does no harm because the Range case
    // uses neither day nor y and m.
    const QDate day = kind == Periodic::Day ? day_->date() : kind == Periodic::Month ? month_->date() : year_->date();
    const QString y = number_text(day.year());
    const QString m = number_text(day.month());
    switch (kind) {
    case Periodic::Range:
        where.period(days_period(periodic_start_->date(), periodic_end_->date()));
        caption = from_to(QStringLiteral("自"), periodic_start_, periodic_end_, QStringLiteral("时间段内统计细表"));
        title = from_to(QStringLiteral("自"), periodic_start_, periodic_end_, QStringLiteral("检验统计简明表"));
        empty_message = QStringLiteral("选定年度没有送检记录。");
        break;
    // The same day serves as start and end, so the period covers just that day.
    case Periodic::Day:
        where.period(days_period(day, day));
        caption = y + QStringLiteral("年") + m + QStringLiteral("月") + number_text(day.day()) + QStringLiteral("日统计细表");
        title = y + QStringLiteral("年") + m + QStringLiteral("月") + number_text(day.day()) +
                QStringLiteral("日项目检验统计简明表");
        break;
    // Only the year and month appear in the texts; the day held by the picker is left out of them.
    case Periodic::Month:
        where.period(month_period(day));
        caption = y + QStringLiteral("年") + m + QStringLiteral("月份统计细表");
        title = y + QStringLiteral("年") + m + QStringLiteral("月份项目检验统计简明表");
        break;
    case Periodic::Year:
        where.period(year_period(day));
        caption = y + QStringLiteral("年度统计细表");
        title = y + QStringLiteral("年度项目检验统计简明表");
        empty_message = QStringLiteral("选定年度没有送检记录。");
        break;
    }
    where.presence(presence);

    // Read after both the period and the presence are in the Where, so the footer sum covers the
    // same sheets as the list and the printout.
    const std::optional<double> fees = store_->fee_total(where);
    if (fees) {
        periodic_footer_->set_text(kFeeColumn, number_text(*fees));
    } else {
        dialogs::system_message(empty_message, dialogs::Icon::Information, dialogs::Buttons::Ok, this);
        // Emptied so that no sum from the previous period remains; the list below is still
        // refreshed and may come back empty.
        periodic_footer_->set_text(kFeeColumn, QString());
    }
    // The caption carries the presence text at its end, whereas the printed title leaves it out
    // and the report gets it in the separate label L_SJYS.
    periodic_list_->set_caption(caption + presence_text);
    set_list(periodic_, store_->rows(where, RowOrder::ReportTime));
    // Must follow set_list: before it, listed() would still count the previous period.
    periodic_footer_->set_text(kNumberColumn, number_text(listed(periodic_)));
    if (!ask(QStringLiteral("是否打印统计表？"))) return;
    // Whatever the kind, the printout is the summary by test; the single sheets appear only in the
    // list.
    print(with_query(print_of(reports::kTestSummaryReport,
                              {{QStringLiteral("L_SJYS"), presence_text}, {QStringLiteral("L_BT"), title}}),
                     store_->by_test(where)));
}

}  // namespace vellidor::analysis
