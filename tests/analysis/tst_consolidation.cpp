#include "analysis/consolidation.h"

#include "common/examination_types.h"
#include "platform/db/connection.h"
#include "platform/dbfiles/db_error.h"
#include "test_db.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

using namespace vellidor;
using analysis::refresh_consolidated_records;

namespace {

// One header row of a section table, fee and report time given.
void add_header(db::Connection& conn, const QString& table, const QVariant& jydh, const QString& name, double fee,
                const QString& bgrq = "2004-03-12 08:05:00", const QString& patient = "张三") {
    conn.exec(QStringLiteral("INSERT INTO %1 (jydh, jyxm_ms, hzxm, bmmc, sjys, bgrq, sfzj) "
                             "VALUES (?, ?, ?, '内科', '李医生', ?, ?)")
                  .arg(table),
              {jydh, name, patient, bgrq, fee});
}

int count(db::Connection& conn, const QString& table) {
    return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

QStringList numbers(db::Connection& conn, const QString& table) {
    QStringList out;
    QSqlQuery q = conn.query(QStringLiteral("SELECT jydh FROM %1 ORDER BY jydh").arg(table));
    while (q.next()) out << q.value(0).toString();
    return out;
}

}  // namespace

// Copying the sheets' header rows into the consolidated statistics tables.
class TstConsolidation : public QObject {
    Q_OBJECT

    test::DatabaseFixture f_;
    db::Connection& conn() { return f_.conn(); }

private slots:
    void init() { f_.start(); }
    void cleanup() {
        analysis::test_seam::set_run_numbers(0);
        f_.finish();
    }

    void every_source_goes_to_its_own_table();
    void copying_twice_adds_nothing_the_second_time();
    void a_copy_keeps_what_the_sheet_held();
    void a_header_without_number_stops_no_later_copy_data();
    void a_header_without_number_stops_no_later_copy();
    void a_source_copies_by_name_data();
    void a_source_copies_by_name();
    void a_failing_source_leaves_the_table_as_it_was();
    void the_number_test_uses_the_index();
    void a_run_of_the_sweep_reads_only_its_numbers();
    void every_source_notes_its_numbers_data();
    void every_source_notes_its_numbers();
    void only_noted_numbers_are_looked_up();
    void a_copy_removed_or_a_sheet_renumbered_is_copied_again();
    void a_lower_number_saved_later_by_another_station_is_copied();
    void a_file_without_notes_is_copied_whole();
    void a_number_given_again_replaces_the_copy_of_a_sheet_gone_by_other_means();
    void the_copy_holds_its_rows_in_number_order_however_its_runs_fall_data();
    void the_copy_holds_its_rows_in_number_order_however_its_runs_fall();
};

void TstConsolidation::every_source_goes_to_its_own_table() {
    int serial = 0;
    for (const TestType& t : test_types()) {
        const QString number = t.prefix + QStringLiteral("040312%1").arg(++serial, 4, 10, QChar('0'));
        if (t.layout == HeaderLayout::Pathology)
            conn().exec("INSERT INTO Qt_BLZD_DjB (jydh, hzxm, bgrq) VALUES (?, '病理', '2004-03-12 08:00:00')", {number});
        else
            add_header(conn(), t.header_table.text(), number, t.has_fixed_name() ? t.display_name : QStringLiteral("自定"), 10);
        if (t.layout == HeaderLayout::Susceptibility)
            conn().exec(QStringLiteral("UPDATE %1 SET jm = '大肠埃希菌', hyh = '尿路感染'").arg(t.header_table.text()));
        if (t.layout == HeaderLayout::Register)
            conn().exec(QStringLiteral("UPDATE %1 SET btmc = '培养报告', jyjg = '阴性'").arg(t.header_table.text()));
    }
    QCOMPARE(refresh_consolidated_records(conn(), Consolidated::General), 20);
    QCOMPARE(refresh_consolidated_records(conn(), Consolidated::Microbiology), 7);
    for (const QString& n : numbers(conn(), "hz_sftj_rpt"))
        QCOMPARE(test_type_of_number(n)->consolidated, Consolidated::General);
    for (const QString& n : numbers(conn(), "vs_ZHTJ_RpT"))
        QCOMPARE(test_type_of_number(n)->consolidated, Consolidated::Microbiology);
    // The microbiology copy carries the columns only some of its sources have.
    QCOMPARE(conn().scalar("SELECT COUNT(*) FROM vs_ZHTJ_RpT WHERE jm = '大肠埃希菌' AND hyh = '尿路感染'").toInt(), 5);
    QCOMPARE(conn().scalar("SELECT COUNT(*) FROM vs_ZHTJ_RpT WHERE btmc = '培养报告' AND jyjg = '阴性'").toInt(), 2);
}

void TstConsolidation::copying_twice_adds_nothing_the_second_time() {
    add_header(conn(), "sh_ggjy_h", "SB0403120001", "肝功检验", 30);
    add_header(conn(), "sh_xndfm_h", "SI0403120001", "血、尿淀粉酶检验", 12);
    QCOMPARE(refresh_consolidated_records(conn(), Consolidated::General), 2);
    QCOMPARE(refresh_consolidated_records(conn(), Consolidated::General), 0);
    QCOMPARE(count(conn(), "hz_sftj_rpt"), 2);
    // Only what is new is added on the next run.
    add_header(conn(), "sh_ggjy_h", "SB0403120002", "肝功检验", 30);
    QCOMPARE(refresh_consolidated_records(conn(), Consolidated::General), 1);
    QCOMPARE(numbers(conn(), "hz_sftj_rpt"), QStringList({"SB0403120001", "SB0403120002", "SI0403120001"}));
}

void TstConsolidation::a_copy_keeps_what_the_sheet_held() {
    add_header(conn(), "sh_ggjy_h", "SB0403120001", "肝功检验", 30);
    refresh_consolidated_records(conn(), Consolidated::General);
    conn().exec("UPDATE sh_ggjy_h SET sfzj = 45 WHERE jydh = 'SB0403120001'");
    conn().exec("DELETE FROM sh_ggjy_h");
    refresh_consolidated_records(conn(), Consolidated::General);
    QCOMPARE(conn().scalar("SELECT sfzj FROM hz_sftj_rpt WHERE jydh = 'SB0403120001'").toDouble(), 30.0);
}

void TstConsolidation::a_header_without_number_stops_no_later_copy_data() {
    QTest::addColumn<QVariant>("number");
    QTest::newRow("null") << QVariant(QMetaType(QMetaType::QString));
    QTest::newRow("empty") << QVariant(QStringLiteral(""));
    QTest::newRow("blanks") << QVariant(QStringLiteral("   "));
}

void TstConsolidation::a_header_without_number_stops_no_later_copy() {
    // With "jydh NOT IN (SELECT jydh ...)", one copied row without a number made every later
    // comparison unknown, and nothing was ever copied again.
    QFETCH(QVariant, number);
    add_header(conn(), "sh_ggjy_h", number, "肝功检验", 30);
    add_header(conn(), "sh_ggjy_h", "SB0403120001", "肝功检验", 30);
    QCOMPARE(refresh_consolidated_records(conn(), Consolidated::General), 1);
    // A row without a number that an older copy left in the table stops nothing either.
    conn().exec("INSERT INTO hz_sftj_rpt (jydh, jyxm_ms) VALUES (NULL, '肝功检验')");
    add_header(conn(), "sh_ggjy_h", "SB0403120002", "肝功检验", 30);
    add_header(conn(), "sh_sgjy_h", "SC0403120001", "肾功检验", 20);
    QCOMPARE(refresh_consolidated_records(conn(), Consolidated::General), 2);
    QCOMPARE(conn().scalar("SELECT COUNT(*) FROM hz_sftj_rpt WHERE jydh IS NOT NULL").toInt(), 3);
}

void TstConsolidation::a_source_copies_by_name_data() {
    // The culture register as an older database may hold it: other column orders, a column the
    // consolidated table does not know, a column missing.
    QTest::addColumn<QString>("create");
    QTest::addColumn<bool>("has_btmc");
    QTest::newRow("reversed order") << "CREATE TABLE qt_Zdy_JyH (jyjg TEXT, btmc TEXT, prt TEXT, sfzj REAL, jdz TEXT, "
                                       "sjcl TEXT, lczd TEXT, jyz TEXT, bgrq TEXT, sjrq TEXT, bch TEXT, blh TEXT, sjys TEXT, "
                                       "bmmc TEXT, xb TEXT, sy TEXT, nl TEXT, hzxm TEXT, jyxm_ms TEXT, jydh TEXT)"
                                    << true;
    QTest::newRow("extra column") << "CREATE TABLE qt_Zdy_JyH (jydh TEXT, kind TEXT, jyxm_ms TEXT, hzxm TEXT, bmmc TEXT, "
                                     "sjys TEXT, bgrq TEXT, sfzj REAL, btmc TEXT, jyjg TEXT)"
                                  << true;
    QTest::newRow("fewer columns") << "CREATE TABLE qt_Zdy_JyH (sfzj REAL, bgrq TEXT, sjys TEXT, bmmc TEXT, hzxm TEXT, "
                                      "jyxm_ms TEXT, jydh TEXT)"
                                   << false;
}

void TstConsolidation::a_source_copies_by_name() {
    QFETCH(QString, create);
    QFETCH(bool, has_btmc);
    conn().exec("DROP TABLE qt_Zdy_JyH");
    conn().exec(create);
    conn().exec("INSERT INTO qt_Zdy_JyH (jydh, jyxm_ms, hzxm, bmmc, sjys, bgrq, sfzj) VALUES "
                "('VZ0403120001', '真菌培养', '王五', '外科', '赵医生', '2004-03-12 09:00:00', 25)");
    if (has_btmc) conn().exec("UPDATE qt_Zdy_JyH SET btmc = '真菌培养报告', jyjg = '未见真菌'");
    add_header(conn(), "vs_gjym_h", "VA0403120001", "杆菌试敏", 40);
    QCOMPARE(refresh_consolidated_records(conn(), Consolidated::Microbiology), 2);
    QSqlQuery q = conn().query("SELECT jyxm_ms, hzxm, bmmc, sjys, bgrq, sfzj, btmc, jyjg, lczd FROM vs_ZHTJ_RpT "
                               "WHERE jydh = 'VZ0403120001'");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("真菌培养"));
    QCOMPARE(q.value(1).toString(), QString("王五"));
    QCOMPARE(q.value(2).toString(), QString("外科"));
    QCOMPARE(q.value(3).toString(), QString("赵医生"));
    QCOMPARE(q.value(4).toString(), QString("2004-03-12 09:00:00"));
    QCOMPARE(q.value(5).toDouble(), 25.0);
    QCOMPARE(q.value(6).toString(), has_btmc ? QString("真菌培养报告") : QString());
    QCOMPARE(q.value(7).toString(), has_btmc ? QString("未见真菌") : QString());
    QVERIFY(q.value(8).isNull());
}

void TstConsolidation::a_failing_source_leaves_the_table_as_it_was() {
    add_header(conn(), "gy_ygwx_h", "GA0403120001", "乙肝五项检验", 50);
    add_header(conn(), "sh_ggjy_h", "SB0403120001", "肝功检验", 30);
    conn().exec("DROP TABLE qt_zdy_h");
    QVERIFY_THROWS_EXCEPTION(db::DbError, refresh_consolidated_records(conn(), Consolidated::General));
    QCOMPARE(count(conn(), "hz_sftj_rpt"), 0);
    QVERIFY(!conn().in_transaction());
}

void TstConsolidation::the_number_test_uses_the_index() {
    // Years of sheets stay quick to copy: the numbers of both sides are read in order from their
    // indexes and merged, the copied side only over the source's range; neither table is read whole.
    for (Consolidated c : {Consolidated::General, Consolidated::Microbiology}) {
        const QString sql = analysis::copy_statement(consolidated_table(c), {"jydh", "jyxm_ms", "sfzj"},
                                                     copy_sources(c).first()->header_table.text());
        QSqlQuery plan = conn().query("EXPLAIN QUERY PLAN " + sql);
        QStringList steps;
        while (plan.next()) steps << plan.value(3).toString();
        const QString range = QStringLiteral("SEARCH c USING COVERING INDEX ix_%1_jydh (jydh>? AND jydh<?)")
                                  .arg(consolidated_table(c).toLower());
        QVERIFY2(steps.contains("MERGE (EXCEPT)") && steps.contains(range), qPrintable(steps.join(" | ")));
        for (const QString& step : steps) QVERIFY2(!step.startsWith("SCAN"), qPrintable(steps.join(" | ")));
    }
}

void TstConsolidation::a_run_of_the_sweep_reads_only_its_numbers() {
    // A source compared whole after an older file was brought forward is compared a run of
    // numbers at a time, each run as short as its numbers: read in order from the source's number
    // index between the run's bounds, each looked up by the copy's; neither table is read whole.
    for (Consolidated c : {Consolidated::General, Consolidated::Microbiology}) {
        const QString target = consolidated_table(c);
        const QString source = copy_sources(c).first()->header_table.text();
        for (const bool bounded : {true, false}) {
            QSqlQuery plan = conn().query("EXPLAIN QUERY PLAN " + analysis::sweep_statement(target, {"jydh", "jyxm_ms", "sfzj"},
                                                                                            source, bounded),
                                          bounded ? QVariantList{"A", "B"} : QVariantList{"A"});
            QStringList steps;
            while (plan.next()) steps << plan.value(3).toString();
            const QString range = QStringLiteral("SEARCH s USING INDEX ix_%1_jydh (jydh>?%2)")
                                      .arg(source.toLower(), bounded ? QStringLiteral(" AND jydh<?") : QString());
            const QString lookup = QStringLiteral("SEARCH c USING COVERING INDEX ix_%1_jydh (jydh=?)").arg(target.toLower());
            QVERIFY2(steps.contains(range) && steps.contains(lookup), qPrintable(steps.join(" | ")));
            for (const QString& step : steps) QVERIFY2(!step.startsWith("SCAN"), qPrintable(steps.join(" | ")));
        }
    }
}

void TstConsolidation::every_source_notes_its_numbers_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    for (Consolidated c : {Consolidated::General, Consolidated::Microbiology})
        for (const TestType* t : copy_sources(c))
            QTest::newRow(qPrintable(t->header_table.text())) << t->header_table.text() << consolidated_table(c);
}

void TstConsolidation::every_source_notes_its_numbers() {
    // A source that did not note its numbers would be copied only by chance: each one notes a
    // sheet added, and a number changed, for its own consolidated table.
    QFETCH(QString, source);
    QFETCH(QString, target);
    add_header(conn(), source, "XX0403120001", "自定", 10);
    conn().exec(QStringLiteral("UPDATE %1 SET jydh = 'XX0403120002'").arg(source));
    QSqlQuery q = conn().query("SELECT tbl, jydh FROM consolidation_pending ORDER BY jydh");
    QStringList noted;
    while (q.next()) noted << q.value(0).toString() + ' ' + q.value(1).toString();
    QCOMPARE(noted, QStringList({target + " XX0403120001", target + " XX0403120002"}));
    const Consolidated which = test_type_by_header_table(source)->consolidated;
    QCOMPARE(refresh_consolidated_records(conn(), which), 1);
    QCOMPARE(numbers(conn(), target), QStringList({"XX0403120002"}));
    QCOMPARE(count(conn(), "consolidation_pending"), 0);
}

void TstConsolidation::only_noted_numbers_are_looked_up() {
    // The copy of a source that notes its numbers reads the noted numbers and looks each one up:
    // neither the source nor the copied table is read whole, however many years they hold.
    // So are the copies of another sheet that a noted number still carries. Only the rows the
    // copy found (noted, then run) are read through, to put them in number order.
    for (Consolidated c : {Consolidated::General, Consolidated::Microbiology}) {
        const QString target = consolidated_table(c);
        const QString source = copy_sources(c).first()->header_table.text();
        const QString other = copy_sources(c).last()->header_table.text();
        const QList<std::pair<QString, QVariantList>> statements{
            {analysis::copy_noted_statement(target, {"jydh", "jyxm_ms", "sfzj"}, source), {target}},
            {analysis::replace_stale_statement(target, source), {target}},
            {analysis::copy_noted_in_order_statement(target, {{source, {"jydh", "jyxm_ms", "sfzj"}}, {other, {"jydh", "sfzj"}}}),
             {true, target, true, target}}};
        for (const auto& [sql, params] : statements) {
            QSqlQuery plan = conn().query("EXPLAIN QUERY PLAN " + sql, params);
            QStringList steps;
            while (plan.next()) steps << plan.value(3).toString();
            static const QRegularExpression found(R"(^SCAN (noted|run|\(subquery-\d+\))$)");
            for (const QString& step : steps)
                QVERIFY2(!step.startsWith("SCAN") || step.startsWith("SCAN p") || found.match(step).hasMatch(),
                         qPrintable(steps.join(" | ")));
            QVERIFY2(!steps.filter("SEARCH p").isEmpty(), qPrintable(steps.join(" | ")));
        }
    }
}

void TstConsolidation::a_copy_removed_or_a_sheet_renumbered_is_copied_again() {
    add_header(conn(), "sh_ggjy_h", "SB0403120001", "肝功检验", 30);
    add_header(conn(), "sh_ggjy_h", "SB0403120002", "肝功检验", 30);
    add_header(conn(), "vs_gjym_h", "VA0403120001", "杆菌试敏", 40);
    QCOMPARE(refresh_consolidated_records(conn(), Consolidated::General), 2);
    QCOMPARE(refresh_consolidated_records(conn(), Consolidated::Microbiology), 1);
    // A copy that leaves the table is taken again from its sheet, as it is now; a sheet deleted
    // before it was copied is not; a sheet given another number is copied under it too.
    conn().exec("UPDATE sh_ggjy_h SET sfzj = 45");
    conn().exec("DELETE FROM hz_sftj_rpt WHERE jydh = 'SB0403120001'");
    conn().exec("DELETE FROM vs_ZHTJ_RpT");
    add_header(conn(), "sh_ggjy_h", "SB0403120003", "肝功检验", 30);
    conn().exec("DELETE FROM sh_ggjy_h WHERE jydh = 'SB0403120003'");
    conn().exec("UPDATE sh_ggjy_h SET jydh = 'SB0403120009' WHERE jydh = 'SB0403120002'");
    QCOMPARE(refresh_consolidated_records(conn(), Consolidated::General), 2);
    QCOMPARE(numbers(conn(), "hz_sftj_rpt"), QStringList({"SB0403120001", "SB0403120002", "SB0403120009"}));
    QCOMPARE(conn().scalar("SELECT sfzj FROM hz_sftj_rpt WHERE jydh = 'SB0403120001'").toDouble(), 45.0);
    QCOMPARE(conn().scalar("SELECT sfzj FROM hz_sftj_rpt WHERE jydh = 'SB0403120002'").toDouble(), 30.0);
    // Each table's notes are its own: the general copy left the microbiology one's waiting.
    QCOMPARE(refresh_consolidated_records(conn(), Consolidated::Microbiology), 1);
    QCOMPARE(count(conn(), "consolidation_pending"), 0);
}

void TstConsolidation::a_lower_number_saved_later_by_another_station_is_copied() {
    // Two stations: the one that took the lower number saves last, after a copy took the higher.
    db::Connection other(f_.path());
    add_header(other, "sh_ggjy_h", "SB0403120002", "肝功检验", 30);
    QCOMPARE(refresh_consolidated_records(conn(), Consolidated::General), 1);
    add_header(other, "sh_ggjy_h", "SB0403120001", "肝功检验", 30, "2004-03-12 07:55:00");
    QCOMPARE(refresh_consolidated_records(other, Consolidated::General), 1);
    QCOMPARE(refresh_consolidated_records(conn(), Consolidated::General), 0);
    QCOMPARE(numbers(conn(), "hz_sftj_rpt"), QStringList({"SB0403120001", "SB0403120002"}));
}

void TstConsolidation::a_file_without_notes_is_copied_whole() {
    // A file made before the numbers were noted holds sheets that were never noted.
    add_header(conn(), "sh_ggjy_h", "SB0403120001", "肝功检验", 30);
    QStringList triggers;
    QSqlQuery q = conn().query("SELECT name FROM sqlite_master WHERE type = 'trigger'");
    while (q.next()) triggers << q.value(0).toString();
    QVERIFY(!triggers.isEmpty());
    for (const QString& t : triggers) conn().exec("DROP TRIGGER " + t);
    conn().exec("DROP TABLE consolidation_pending");
    add_header(conn(), "sh_ggjy_h", "SB0403120002", "肝功检验", 30);
    add_header(conn(), "vs_gjym_h", "VA0403120001", "杆菌试敏", 40);
    QCOMPARE(refresh_consolidated_records(conn(), Consolidated::General), 2);
    QCOMPARE(refresh_consolidated_records(conn(), Consolidated::Microbiology), 1);
    QCOMPARE(refresh_consolidated_records(conn(), Consolidated::General), 0);
}

void TstConsolidation::a_number_given_again_replaces_the_copy_of_a_sheet_gone_by_other_means() {
    // Sheets deleted while their copies stayed (by hand, or by a program that left the copies),
    // whose numbers another station then gives to the next patients.
    add_header(conn(), "sh_ggjy_h", "SB0403120001", "肝功检验", 30, "2004-03-12 08:05:00", "张三");
    add_header(conn(), "sh_ggjy_h", "SB0403120002", "肝功检验", 30, "2004-03-12 08:06:00", "王五");
    add_header(conn(), "vs_gjym_h", "VA0403120001", "杆菌试敏", 25, "2004-03-12 08:05:00", "张三");
    QCOMPARE(refresh_consolidated_records(conn(), Consolidated::General), 2);
    QCOMPARE(refresh_consolidated_records(conn(), Consolidated::Microbiology), 1);
    conn().exec("DELETE FROM sh_ggjy_h");
    conn().exec("DELETE FROM vs_gjym_h");
    db::Connection other(f_.path());
    add_header(other, "sh_ggjy_h", "SB0403120001", "肝功检验", 45, "2004-03-12 08:40:00", "李四");
    add_header(other, "vs_gjym_h", "VA0403120001", "杆菌试敏", 40, "2004-03-12 08:40:00", "李四");
    QCOMPARE(refresh_consolidated_records(conn(), Consolidated::General), 1);
    QCOMPARE(refresh_consolidated_records(conn(), Consolidated::Microbiology), 1);
    // The numbers stand once each, under the sheets that hold them now.
    QCOMPARE(numbers(conn(), "hz_sftj_rpt"), QStringList({"SB0403120001", "SB0403120002"}));
    QCOMPARE(conn().scalar("SELECT hzxm || '|' || sfzj FROM hz_sftj_rpt WHERE jydh = 'SB0403120001'").toString(),
             QString("李四|45.0"));
    QCOMPARE(conn().scalar("SELECT hzxm || '|' || sfzj FROM vs_ZHTJ_RpT WHERE jydh = 'VA0403120001'").toString(),
             QString("李四|40.0"));
    // A number no sheet holds keeps its copy: nothing would take its place.
    QCOMPARE(conn().scalar("SELECT hzxm FROM hz_sftj_rpt WHERE jydh = 'SB0403120002'").toString(), QString("王五"));
    // The same sheet stored again (its report time unchanged, as 取消 of a correction puts it
    // back) keeps its copy as it was copied.
    conn().exec("DELETE FROM sh_ggjy_h WHERE jydh = 'SB0403120001'");
    add_header(conn(), "sh_ggjy_h", "SB0403120001", "肝功检验", 99, "2004-03-12 08:40:00", "李四");
    QCOMPARE(refresh_consolidated_records(conn(), Consolidated::General), 0);
    QCOMPARE(conn().scalar("SELECT hzxm || '|' || sfzj FROM hz_sftj_rpt WHERE jydh = 'SB0403120001'").toString(),
             QString("李四|45.0"));
}

void TstConsolidation::the_copy_holds_its_rows_in_number_order_however_its_runs_fall_data() {
    QTest::addColumn<int>("run");
    QTest::newRow("one number a run") << 1;
    QTest::newRow("two numbers a run") << 2;
    QTest::newRow("five numbers a run") << 5;
    QTest::newRow("every number in one run") << 1000;
}

void TstConsolidation::the_copy_holds_its_rows_in_number_order_however_its_runs_fall() {
    // How many numbers a run takes follows how long the last one held the lock, so two copies of
    // the same sheets (the sample database written twice) fall into runs differently. The sources'
    // copy order is not their numbers' order: 风湿 (FS) comes after 乙肝 (GA) in copy order.
    QFETCH(int, run);
    analysis::test_seam::set_run_numbers(run);
    for (int serial = 1; serial <= 3; ++serial)
        for (const auto& [table, prefix] : {std::pair{"QT_FSJY_H", "FS"}, {"gy_ygwx_h", "GA"}, {"XJ_XCG_JyH", "XB"},
                                            {"sh_ggjy_h", "SB"}})
            add_header(conn(), table, QString(prefix) + QStringLiteral("040312%1").arg(serial, 4, 10, QChar('0')), "自定", 10);
    QCOMPARE(refresh_consolidated_records(conn(), Consolidated::General), 12);
    const QStringList sorted = numbers(conn(), "hz_sftj_rpt");
    QStringList stored;
    QSqlQuery q = conn().query("SELECT jydh FROM hz_sftj_rpt ORDER BY rowid");
    while (q.next()) stored << q.value(0).toString();
    QCOMPARE(stored, sorted);
}

QTEST_GUILESS_MAIN(TstConsolidation)
#include "tst_consolidation.moc"
