#include "bench_paths.h"

#include "analysis/periods.h"
#include "app/login_dialog.h"
#include "app/main_frm.h"
#include "app/startup.h"
#include "common/database_creation.h"
#include "common/session.h"
#include "common/test_types.h"
#include "platform/db/connection.h"
#include "platform/report/designer.h"
#include "platform/report/preview.h"
#include "platform/windows/windows.h"
#include "reports/statistics_print.h"
#include "reports/statistics_reports.h"
#include "ui_driver.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace vellidor::bench {

namespace {

const QString kSheetWindow = QStringLiteral("SH_GGJY_DJb");  // the liver panel, the busiest biochemistry sheet
const QString kRecordQuery = QStringLiteral("ZH_JYjL_CXxG");
const QString kStatistics = QStringLiteral("ZH_SfTj_RPT");

void settle() { QCoreApplication::processEvents(); }

void close_windows() {
    windows::close_all_by_program();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget* open_window(const QString& name) {
    QWidget* w = windows::open_window(name, false);
    if (!w) throw std::runtime_error("window " + name.toStdString() + " did not open");
    settle();
    return w;
}

// The window opened last by before(), for run() to work on.
QWidget* g_window = nullptr;

void set_period(QWidget* w, const char* from_box, const char* to_box, const QDate& from, const QDate& to) {
    test::find<QDateEdit>(w, QString::fromLatin1(from_box))->setDate(from);
    test::find<QDateEdit>(w, QString::fromLatin1(to_box))->setDate(to);
}

// The consolidated copies of the newest day go, as if that day's sheets had never been copied.
void forget_copies_of(const QDate& day) {
    const QString from = day.toString(QStringLiteral("yyyy-MM-dd"));
    for (Consolidated which : {Consolidated::General, Consolidated::Microbiology})
        session::conn().exec(QStringLiteral("DELETE FROM ") + consolidated_table(which) + QStringLiteral(" WHERE bgrq >= ?"),
                             {from});
}

// The rows of the doctor detail table: enough of the newest sheets for about a hundred pages.
report::RowSet table_rows(int count) {
    const QStringList& columns = consolidated_columns(Consolidated::General);
    QSqlQuery q = session::conn().query(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                                        QStringLiteral(" FROM ") + consolidated_table(Consolidated::General) +
                                        QStringLiteral(" ORDER BY bgrq DESC LIMIT ?"),
                                        {count});
    return report::RowSet::from_query(q);
}

report::Designer& table_designer(int rows) {
    reports::StatisticsPrint what;
    what.report = QString::fromLatin1(reports::kDoctorDetailReport);
    what.conn_str = session::shared().conn_str;
    what.lab_name = QStringLiteral("检验科");
    what.login_name = session::shared().login_name;
    what.labels = {{QStringLiteral("L_BT"), QStringLiteral("送检统计明细表")}};
    what.rows = table_rows(rows);
    return reports::prepare_statistics_print(what);
}

// How many rows make a hundred pages of the table, from a trial print.
int rows_for_hundred_pages() {
    const int trial = 2000;
    const int pages = table_designer(trial).run().pages.size();
    if (pages <= 0) throw std::runtime_error("the statistics table printed no page");
    int rows = trial * 100 / pages;
    int made = 0;
    // The last page may hold fewer rows than the others: add a few rows until the hundredth page is there.
    while ((made = table_designer(rows).run().pages.size()) < 100) rows += trial / pages / 2 + 1;
    std::fprintf(stderr, "statistics table: %d rows make %d pages\n", rows, made);
    return rows;
}

}  // namespace

void log_in_administrator(const QString& database) {
    session::reset_shared_state();
    session::open_database(database);
    session::read_hospital_header();
    auto& s = session::shared();
    s.login_name = QStringLiteral("admin");
    s.can_edit = true;
    s.can_delete = true;
    s.can_edit_printed = true;
    for (int i = 1; i <= kRightsCount; ++i) s.granted_rights.insert(QStringLiteral("t%1").arg(i));
}

std::vector<Path> make_paths(const Workload& w) {
    std::vector<Path> paths;

    paths.push_back({.name = "sheet_window_open",
                     .what = "Open the liver sheet window: today's day list and the first sheet's rows",
                     .target_ms = 100,
                     .fresh_connection = true,
                     .iterations = 30,
                     .run = [] { open_window(kSheetWindow); },
                     .after = close_windows});

    paths.push_back({.name = "sheet_add_confirm",
                     .what = QStringLiteral("新增 then 确认 of a %1-item sheet (%2), number included")
                                 .arg(w.add_items)
                                 .arg(w.add_window)
                                 .toStdString(),
                     .target_ms = 50,
                     .fresh_connection = true,
                     .iterations = 30,
                     .before = [window = w.add_window] { g_window = open_window(window); },
                     .run =
                         [] {
                             test::click(g_window, QStringLiteral("Cmdadd"));
                             test::type(test::find<QLineEdit>(g_window, QStringLiteral("Text1_1")), QStringLiteral("测试患者"));
                             test::click(g_window, QStringLiteral("CmdOK"));
                         },
                     .after = close_windows});

    const QDate today = QDate::currentDate();
    paths.push_back({.name = "record_query_patient",
                     .what = "Record query: one patient's sheets over every year",
                     .target_ms = 300,
                     .fresh_connection = true,
                     .iterations = 20,
                     .before =
                         [patient = w.patient, today] {
                             g_window = open_window(kRecordQuery);
                             set_period(g_window, "DTP_AS", "DTP_Ae", QDate(2000, 1, 1), today);
                             test::type(test::find<QComboBox>(g_window, QStringLiteral("A_Hzxm")), patient);
                         },
                     .run = [] { test::click(g_window, QStringLiteral("CMd_SEARch")); },
                     .after = close_windows});

    paths.push_back({.name = "record_query_month",
                     .what = "Record query: one ward's sheets of one month",
                     .target_ms = 300,
                     .fresh_connection = true,
                     .iterations = 20,
                     .before =
                         [ward = w.ward, last = w.last_day] {
                             g_window = open_window(kRecordQuery);
                             set_period(g_window, "DTP_AS", "DTP_Ae", last.addMonths(-1).addDays(1), last);
                             test::type(test::find<QComboBox>(g_window, QStringLiteral("A_Bmmc")), ward);
                         },
                     .run = [] { test::click(g_window, QStringLiteral("CMd_SEARch")); },
                     .after = close_windows});

    paths.push_back({.name = "statistics_open",
                     .what = "Open the statistics window: the consolidated copy with nothing new",
                     .target_ms = 200,
                     .fresh_connection = true,
                     .iterations = 20,
                     .run = [] { open_window(kStatistics); },
                     .after = close_windows});

    paths.push_back({.name = "statistics_open_new_day",
                     .what = "Open the statistics window: the consolidated copy takes a day of new sheets",
                     .fresh_connection = true,
                     .iterations = 10,
                     .before = [last = w.last_day] { forget_copies_of(last); },
                     .run = [] { open_window(kStatistics); },
                     .after = close_windows,
                     .raw_before = [last = w.last_day] { forget_copies_of(last); }});

    paths.push_back({.name = "doctor_statistics_year",
                     .what = "Doctor statistics: one doctor's sheets and fees of a year",
                     .fresh_connection = true,
                     .iterations = 10,
                     .before =
                         [ward = w.ward, doctor = w.doctor, last = w.last_day] {
                             g_window = open_window(kStatistics);
                             set_period(g_window, "DTP_BS", "DTP_BE", last.addYears(-1).addDays(1), last);
                             test::pick(test::find<QComboBox>(g_window, QStringLiteral("B_BMMC")), ward);
                             test::pick(test::find<QComboBox>(g_window, QStringLiteral("B_SJys")), doctor);
                         },
                     .run =
                         [] {
                             test::answer_next_message(dialogs::Answer::No);  // no print this time
                             test::click(g_window, QStringLiteral("Command1"));
                         },
                     .after = close_windows});

    auto rows = std::make_shared<int>(0);
    auto document = std::make_shared<report::Document>();
    paths.push_back({.name = "table_layout_100_pages",
                     .what = "Lay out a 100-page statistics table (doctor detail)",
                     .target_ms = 5000,
                     .iterations = 3,
                     .before =
                         [rows] {
                             if (*rows == 0) *rows = rows_for_hundred_pages();
                         },
                     .run = [rows, document] { *document = table_designer(*rows).run(); }});
    paths.push_back({.name = "table_pdf_100_pages",
                     .what = "Write the 100-page statistics table to PDF",
                     .target_ms = 5000,
                     .ratio_target = false,
                     .iterations = 3,
                     .before =
                         [rows, document] {
                             if (document->pages.isEmpty()) *document = table_designer(*rows).run();
                         },
                     .run =
                         [document, pdf = w.pdf_path] {
                             if (!report::write_pdf(*document, pdf)) throw std::runtime_error("the PDF was not written");
                         }});

    auto started = std::make_shared<app::Startup>();
    auto login = std::make_shared<std::unique_ptr<app::FrmLogin>>();
    paths.push_back({.name = "startup_to_login",
                     .what = "Start-up to the login dialog (database opened, main window shown), without the splash pause",
                     .fresh_connection = true,
                     .iterations = 10,
                     .before = [] { session::reset_shared_state(); },
                     .run =
                         [started, login, database = w.database] {
                             *started = app::start_up(database, {.busy_delay_ms = 0});
                             if (!started->main) throw std::runtime_error(started->error.toStdString());
                             *login = std::make_unique<app::FrmLogin>(started->main->bar(), started->main.get());
                             (*login)->show();
                             settle();
                         },
                     .after =
                         [started, login, database = w.database] {
                             login->reset();
                             started->main.reset();
                             close_windows();
                             log_in_administrator(database);
                         }});
    return paths;
}

}  // namespace vellidor::bench
