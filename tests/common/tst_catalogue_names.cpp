/*
 * Gathers the report and table names held by the program's catalogues into flat lists and checks
 * each against what exists: the registered report designers, or the tables of a freshly made
 * database. A misspelt name in a catalogue row therefore fails here rather than when a user opens
 * the window. Further tests check that sheet and register rows agree with the test type they are
 * registered for, and that unknown reports, unknown types and malformed table names raise an
 * error. The designers must be registered before the reports are checked, which the fixture does
 * once at the start.
 */
#include "analysis/case_analysis_catalogue.h"
#include "analysis/register_query_catalogue.h"
#include "analysis/statistics_catalogue.h"
#include "common/examination_types.h"
#include "platform/db/connection.h"
#include "platform/db/table_name.h"
#include "platform/report/registry.h"
#include "reports/register_reports.h"
#include "settings/item_list_catalogue.h"
#include "settings/section_settings_catalogue.h"
#include "sheets/register_catalogue.h"
#include "sheets/sheet_catalogue.h"
#include "test_db.h"

#include <QSet>
#include <QSqlQuery>
#include <QTest>

using namespace vellidor;

namespace {

// A name a catalogue row holds, with where it was found for the failure message.
struct Named {
    // Holds a window name, a test type's prefix, or a window and entry joined by a slash,
    // depending on the catalogue the name came from.
    QString where;
    QString name;
};

// Every report every catalogue prints through.
QList<Named> catalogue_reports() {
    // Sheet, register and register query rows are added even when their report is empty, so that
    // the test can fail on them. The reprint, comparison and susceptibility reports are optional
    // and are added only when set.
    QList<Named> out;
    for (const sheets::SheetSpec& s : sheets::sheet_catalogue()) out << Named{s.window, s.report};
    for (const sheets::RegisterSpec& r : sheets::register_catalogue()) out << Named{r.window, r.report};
    for (const TestType& t : test_types())
        if (!t.reprint_report.isEmpty()) out << Named{t.prefix, t.reprint_report};
    for (const analysis::CaseAnalysisMember& m : analysis::case_analysis_members()) {
        if (!m.comparison_report.isEmpty()) out << Named{m.window, m.comparison_report};
        for (const analysis::CaseAnalysisType& t : m.types)
            if (!t.susceptibility_report.isEmpty()) out << Named{m.window + "/" + t.entry, t.susceptibility_report};
    }
    for (const analysis::RegisterQueryMember& m : analysis::register_query_members()) out << Named{m.window, m.report};
    return out;
}

// An empty table name means that the row has no such table, so it is passed over instead of being
// looked for in the schema.
void add_table(QList<Named>& out, const QString& where, const db::TableName& table) {
    if (!table.isEmpty()) out << Named{where, table.text()};
}

// Every table every catalogue names.
QList<Named> catalogue_tables() {
    QList<Named> out;
    for (const sheets::SheetSpec& s : sheets::sheet_catalogue()) {
        // The loop runs over addresses because a braced list of the tables themselves would copy
        // each one.
        for (const db::TableName* t : {&s.header_table, &s.result_table, &s.item_table}) add_table(out, s.window, *t);
        // The settings are a variant, and get_if gives null for a kind the row doesn't hold. Each
        // of these two kinds brings one more table, and other rows add nothing here.
        if (const auto* kinds = std::get_if<sheets::CustomKindSpec>(&s.kind_settings))
            add_table(out, s.window, kinds->kind_table);
        if (const auto* group = std::get_if<sheets::SusceptibilitySpec>(&s.kind_settings))
            add_table(out, s.window, group->group_header);
    }
    for (const sheets::RegisterSpec& r : sheets::register_catalogue()) {
        add_table(out, r.window, r.table);
        add_table(out, r.window, r.item_table);
    }
    for (const TestType& t : test_types()) {
        add_table(out, t.prefix, t.header_table);
        add_table(out, t.prefix, t.result_table);
    }
    for (const analysis::CaseAnalysisMember& m : analysis::case_analysis_members())
        for (const analysis::CaseAnalysisType& t : m.types) add_table(out, m.window + "/" + t.entry, t.header_table);
    for (const analysis::RegisterQueryMember& m : analysis::register_query_members()) {
        add_table(out, m.window, m.patients_table);
        add_table(out, m.window, m.title_table);
    }
    // Statistics rows choose their table through an enum, and the lookup gives plain text. It is
    // added unfiltered, so an empty result would fail the schema check.
    for (const analysis::StatisticsMember& m : analysis::statistics_members())
        out << Named{m.window, consolidated_table(m.table)};
    // The three catalogues share one row type, so a single loop serves them. Taking their
    // addresses works because the functions return references, not temporaries.
    for (const auto* family : {&settings::item_settings_catalogue(), &settings::master_item_list_catalogue(),
                               &settings::simple_item_list_catalogue()})
        for (const settings::ItemListSpec& s : *family) add_table(out, s.window, s.table);
    for (const settings::CustomKindSpec& s : settings::custom_kind_catalogue()) {
        add_table(out, s.layout.window, s.layout.header_table);
        add_table(out, s.layout.window, s.layout.list_table);
    }
    for (const settings::AntibioticListSpec& s : settings::antibiotic_list_catalogue()) {
        add_table(out, s.layout.window, s.layout.header_table);
        add_table(out, s.layout.window, s.layout.list_table);
    }
    return out;
}

}  // namespace

// The names the catalogues hold, swept against what the program has: every report against the
// designers it registers, every table against the schema a new database is made from.
class TstCatalogueNames : public QObject {
    Q_OBJECT
private slots:
    // Runs before the tests, since the check for a registered designer can only find what has been
    // registered by then.
    void initTestCase() { reports::register_report_designers(); }
    void every_report_is_a_registered_designer();
    void an_unknown_report_stops_its_catalogue();
    void every_table_is_in_the_schema();
    void every_row_takes_the_test_type_of_its_window();
    void a_row_takes_its_test_type_data();
    void a_row_takes_its_test_type();
    void an_unknown_test_type_stops_its_catalogue();
    void table_names_are_checked_as_they_are_made_data();
    void table_names_are_checked_as_they_are_made();
};

void TstCatalogueNames::every_report_is_a_registered_designer() {
    const QList<Named> reports = catalogue_reports();
    // Without a lower limit, catalogues that came back empty would pass the loop unchecked. The
    // table test below does the same with its own limit.
    QVERIFY(reports.size() > 30);
    for (const Named& r : reports) {
        QVERIFY2(!r.name.isEmpty(), qPrintable(r.where + ": no report"));
        QVERIFY2(report::is_designer_registered(r.name), qPrintable(r.where + ": " + r.name));
    }
}

void TstCatalogueNames::an_unknown_report_stops_its_catalogue() {
    // The second name has its last two letters swapped. One bad name in the list is enough to
    // throw, even next to a good one.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, reports::resolve_reports({"SH_SHXL_JY_RPT", "SH_SHXL_JY_RTP"}, "test"));
    // An empty name stands for no report and is accepted; an exception here would fail the test.
    reports::resolve_reports({"SH_SHXL_JY_RPT", ""}, "test");
}

void TstCatalogueNames::every_table_is_in_the_schema() {
    // The schema is read from a new test database, so the names are compared with the tables that
    // exist in it and not with another list in code.
    test::TestDatabase db;
    db::Connection conn(db.path());
    QSet<QString> schema;
    QSqlQuery q = conn.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    while (q.next()) schema << q.value(0).toString().toLower();
    const QList<Named> tables = catalogue_tables();
    QVERIFY(tables.size() > 100);
    // The engine matches table names in any letter case, as the catalogues write them.
    for (const Named& t : tables) QVERIFY2(schema.contains(t.name.toLower()), qPrintable(t.where + ": " + t.name));
}

void TstCatalogueNames::every_row_takes_the_test_type_of_its_window() {
    // Each type is registered by one window, whose row takes the type's prefix, name and tables:
    // a type registered twice, or by none, would have its sheets counted under two windows'
    // numbers, or never copied into the statistics.
    QSet<QString> written;
    QVERIFY(!sheets::sheet_catalogue().isEmpty());
    // A prefix goes into the set only after its row has been checked, so a second row for the same
    // type is caught by the first check in the loop.
    for (const sheets::SheetSpec& s : sheets::sheet_catalogue()) {
        const TestType& t = test_type(s.type, "test");
        QVERIFY2(!written.contains(t.prefix), qPrintable(t.prefix));
        QCOMPARE(s.prefix, t.prefix);
        QCOMPARE(s.display_name, t.display_name);
        QCOMPARE(s.header_table.text(), t.header_table.text());
        QCOMPARE(s.result_table.text(), t.result_table.text());
        written << t.prefix;
    }
    QVERIFY(!sheets::register_catalogue().isEmpty());
    // The set is carried on from the sheet catalogue, so a type claimed by a sheet window and a
    // register window also fails.
    for (const sheets::RegisterSpec& r : sheets::register_catalogue()) {
        const TestType& t = test_type(r.type, "test");
        QCOMPARE(r.prefix, t.prefix);
        QCOMPARE(r.table.text(), t.header_table.text());
        // A register has a single table, so its type must not name a result table; otherwise rows
        // of that table would belong to no window.
        QVERIFY(t.result_table.isEmpty());
        QVERIFY2(!written.contains(t.prefix), qPrintable(t.prefix));
        written << t.prefix;
    }
    // Every type is registered by a row of one of the two catalogues.
    for (const TestType& t : test_types()) QVERIFY2(written.contains(t.prefix), qPrintable(t.prefix));
}

// A row may leave a value unset and take the type's, or set a different one. Repeating the type's
// value is an error, in any letter case, so that a value is written in one place only.
void TstCatalogueNames::a_row_takes_its_test_type_data() {
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("of_type");
    QTest::addColumn<QString>("taken");  // empty: the catalogue stops
    QTest::newRow("none set") << "" << "sh_ggjy_h" << "sh_ggjy_h";
    QTest::newRow("differs") << "sh_ggjy_h2" << "sh_ggjy_h" << "sh_ggjy_h2";
    QTest::newRow("repeated") << "sh_ggjy_h" << "sh_ggjy_h" << "";
    QTest::newRow("repeated in other letter case") << "SH_GGJY_H" << "sh_ggjy_h" << "";
    QTest::newRow("name repeated") << "肝功检验" << "肝功检验" << "";
    QTest::newRow("type has none") << "" << "" << "";
}

void TstCatalogueNames::a_row_takes_its_test_type() {
    QFETCH(QString, own);
    QFETCH(QString, of_type);
    QFETCH(QString, taken);
    // An empty expectation has two meanings. With own set to sh_ggjy_h it stands for an exception,
    // but with own empty as well, as in the last data row, an empty text must be returned.
    if (taken.isEmpty() && !own.isEmpty())
        QVERIFY_THROWS_EXCEPTION(std::logic_error, sheets::from_test_type(own, of_type, "SH_GGJY_DJb", "test"));
    else
        QCOMPARE(sheets::from_test_type(own, of_type, "SH_GGJY_DJb", "test"), taken);
}

void TstCatalogueNames::an_unknown_test_type_stops_its_catalogue() {
    QCOMPARE(test_type("SB", "test").header_table.text(), QString("sh_ggjy_h"));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, test_type("QQ", "test"));
    // Prefixes are matched exactly: SB is found, while the same letters in lower case are refused,
    // unlike table names, which match in any case.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, test_type("sb", "test"));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, test_type("", "test"));
}

// Table names are put into SQL text because they can't be bound as parameters, so only letters,
// digits and underscores may pass, with no digit in front. The empty name is allowed, as catalogue
// rows use it for a table they don't have.
void TstCatalogueNames::table_names_are_checked_as_they_are_made_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("letters") << "sh_ggjy_B" << true;
    QTest::newRow("underscore first") << "_t1" << true;
    QTest::newRow("none") << "" << true;
    QTest::newRow("digit first") << "1table" << false;
    QTest::newRow("statement after") << "sh_ggjy_B; DROP TABLE sh_ggjy_h" << false;
    QTest::newRow("second table") << "sh_ggjy_h x,sqlite_master" << false;
    QTest::newRow("quoted") << "\"sh_ggjy_h\"" << false;
    QTest::newRow("blank inside") << "sh ggjy" << false;
    QTest::newRow("not ASCII") << "表" << false;
}

void TstCatalogueNames::table_names_are_checked_as_they_are_made() {
    QFETCH(QString, name);
    QFETCH(bool, plain);
    if (plain) {
        // Both ways of making a name, from a QString and from a C string, must apply the same rule
        // and keep the text unchanged.
        QCOMPARE(db::TableName(name).text(), name);
        QCOMPARE(db::TableName(name.toUtf8().constData()).text(), name);
    } else {
        // The braces matter: with parentheses the macro would hold a statement that declares a new
        // variable called name, and the given text would never be checked.
        QVERIFY_THROWS_EXCEPTION(db::DbError, db::TableName{name});
        QVERIFY_THROWS_EXCEPTION(db::DbError, db::TableName{name.toUtf8().constData()});
        // A refused assignment must leave the old name in place, so the check has to come before
        // the value is replaced.
        db::TableName kept("sh_ggjy_h");
        QVERIFY_THROWS_EXCEPTION(db::DbError, kept = name);
        QCOMPARE(kept.text(), QString("sh_ggjy_h"));
    }
}

// No window is opened here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstCatalogueNames)
#include "tst_catalogue_names.moc"
