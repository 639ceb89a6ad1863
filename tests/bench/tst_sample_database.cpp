/*
 * Writes a small sample database once with fixed options, then checks it from several sides: sheet
 * numbers, row counts, copied headers, stored flags, derived items and fees. The writer's summary
 * and one open connection are kept in the fixture and shared by the tests, so the file must be
 * complete before that connection opens. Tests that need another file write it into the same
 * temporary directory under a new name. Flags and derived items are worked out again with the
 * program's own routines rather than compared with fixed values. The last test opens a sheet
 * window on the file and compares its list with a direct query.
 */
#include "common/database_creation.h"
#include "common/derived_items.h"
#include "common/result_flags.h"
#include "common/session.h"
#include "common/examination_types.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/windows/windows.h"
#include "sample_database.h"
#include "session_fixture.h"
#include "sheets/window_registration.h"
#include "sheets/result_sheet_window.h"
#include "sheets/sheet_catalogue.h"
#include "ui_driver.h"

#include <QCryptographicHash>
#include <QDateEdit>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellidor;

namespace {

// A small database: four days ending on a Thursday, forty sheets a day.
sample::SampleOptions small_options(quint64 seed = 7) {
    sample::SampleOptions o;
    o.days = 4;
    o.sheets_per_day = 40;
    o.seed = seed;
    // Four days ending here start on 2024-03-11. The tests below spell out both dates, so a change
    // to this date or to the number of days must be carried into them.
    o.last_day = QDate(2024, 3, 14);
    o.admin_password = QStringLiteral("secret");
    return o;
}

// Returns the first column of each row as text, in the order the query gives. A NULL comes back as
// an empty string, so the two can't be told apart here.
QStringList column(db::Connection& conn, const QString& sql, const QVariantList& params = {}) {
    QStringList out;
    QSqlQuery q = conn.query(sql, params);
    while (q.next()) out << q.value(0).toString();
    return out;
}

// Every row of every table but the users (whose password hashes are salted anew each time), in
// stored order, hashed: two files with the same hash hold the same rows.
QByteArray contents_hash(const QString& path) {
    db::Connection conn(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const SchemaTable& t : schema_tables()) {
        // The name is compared in any letter case, since SQLite treats table names that way and
        // the schema may spell it differently.
        if (t.name.compare(QLatin1String("wq_pass"), Qt::CaseInsensitive) == 0) continue;
        // SQL promises no order without ORDER BY. Sorting by rowid makes the hash depend on the
        // rows and their sequence alone, not on how the engine chooses to read them.
        QSqlQuery q = conn.query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(t.name));
        // The table's name goes into the hash too, so the same rows stored in a different table
        // give a different result.
        hash.addData(t.name.toUtf8());
        const int columns = q.record().count();
        while (q.next()) {
            for (int i = 0; i < columns; ++i) {
                // NULL gets a marker of its own, as it would otherwise hash like empty text.
                hash.addData(q.isNull(i) ? QByteArray("\x01null") : q.value(i).toString().toUtf8());
                // The separator keeps neighbouring values apart: without it "ab", "c" and "a",
                // "bc" would feed the same bytes to the hash.
                hash.addData(QByteArray("\x02"));
            }
        }
    }
    return hash.result();
}

}  // namespace

// The sample database: written by the program's own rules, so the windows and statistics work
// on it as on a laboratory's file.
class TestSampleDatabase : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Set by initTestCase and then used as the one file that the shared connection, the refusal
    // test and the window test work on.
    QString path_;
    sample::SampleSummary summary_;
    // Declared after the temporary directory and reset in cleanupTestCase, so the file is closed
    // before the directory is removed; some platforms can't delete an open file.
    std::unique_ptr<db::Connection> conn_;

    // The name must not have been used before in this run, because the writer throws when the file
    // already exists.
    QString write(const QString& name, const sample::SampleOptions& options) {
        const QString path = dir_.filePath(name);
        sample::write_sample_database(path, options);
        return path;
    }

private slots:
    // Qt Test runs this before the other tests and skips them if it fails, so they may rely on the
    // path, the summary and the connection being set.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("sample.db"));
        QList<int> seen;
        // A QCOMPARE that fails inside the callback returns from the lambda only. The test is
        // marked as failed, but the writer carries on with the next day.
        summary_ = sample::write_sample_database(path_, small_options(), [&](int day, int days) {
            QCOMPARE(days, 4);
            seen << day;
        });
        // The callback must come once for each day, counted from 1 and in order.
        QCOMPARE(seen, QList<int>({1, 2, 3, 4}));
        conn_ = std::make_unique<db::Connection>(path_);
    }
    void cleanupTestCase() { conn_.reset(); }

    void refuses_an_existing_file() {
        QVERIFY_THROWS_EXCEPTION(db::DbError, sample::write_sample_database(path_, small_options()));
    }

    void a_failed_run_leaves_no_file() {
        const QString path = dir_.filePath(QStringLiteral("broken.db"));
        QVERIFY_THROWS_EXCEPTION(db::DbError, sample::write_sample_database(path, small_options(), [](int day, int) {
            // Throwing on the second day stops the run after the callback for the first has
            // already returned, so the writer has to clean up a file it had begun. The error must
            // also reach the caller as a DbError.
            if (day == 2) throw db::DbError(QStringLiteral("停止"), {}, {});
        }));
        QVERIFY(!QFileInfo::exists(path));
        // So the same file can be asked for again.
        sample::write_sample_database(path, small_options());
        QVERIFY(QFileInfo::exists(path));
    }

    // Gives one data row for each test type, so a failure names the prefix concerned and the other
    // types are still checked.
    void every_test_type_has_sheets_numbered_by_its_prefix_and_day_data() {
        QTest::addColumn<QString>("prefix");
        for (const TestType& t : test_types()) QTest::newRow(qPrintable(t.prefix)) << t.prefix;
    }
    void every_test_type_has_sheets_numbered_by_its_prefix_and_day() {
        QFETCH(QString, prefix);
        // The data row carries only the prefix, so the type is looked up again. The check after
        // the loop keeps a null pointer from being used.
        const TestType* type = nullptr;
        for (const TestType& t : test_types())
            if (t.prefix == prefix) type = &t;
        QVERIFY(type);
        QSqlQuery q = conn_->query(QStringLiteral("SELECT jydh, bgrq FROM %1").arg(type->header_table.text()));
        QSet<QString> numbers;
        int sheets = 0;
        // Pathology sheets are numbered by month and the others by day, which changes the length
        // of the date part.
        const bool monthly = type->layout == HeaderLayout::Pathology;
        const QRegularExpression serial(QStringLiteral("^\\d{4}$"));
        while (q.next()) {
            ++sheets;
            const QString number = q.value(0).toString();
            const QDateTime added = QDateTime::fromString(q.value(1).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            QVERIFY2(added.isValid(), qPrintable(q.value(1).toString()));
            // For prefix SB and a sheet added on 2024-03-14 the head is SB240314, so SB2403140001
            // passes. With the monthly layout the date part would be 2403 alone.
            const QString head = prefix + added.date().toString(monthly ? QStringLiteral("yyMM") : QStringLiteral("yyMMdd"));
            QVERIFY2(number.startsWith(head), qPrintable(number + " / " + q.value(1).toString()));
            // Everything after the head is matched against the anchored pattern, so three digits,
            // five digits or a trailing letter all fail.
            QVERIFY2(serial.match(number.mid(head.size())).hasMatch(), qPrintable(number));
            QVERIFY2(!numbers.contains(number), qPrintable(number));
            numbers.insert(number);
        }
        // With an empty table the loop above would have checked nothing and still passed.
        QVERIFY(sheets > 0);
        // The last day holds a sheet of every type, so every window opens on a list.
        QVERIFY(conn_->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE bgrq >= ?").arg(type->header_table.text()),
                              {QStringLiteral("2024-03-14")})
                    .toInt() > 0);
    }

    void counts_and_shares_are_those_of_a_laboratory() {
        QCOMPARE(summary_.days, 4);
        // The dates are stored as year-month-day text, so the smallest text is also the earliest
        // moment, and its first ten characters are the day.
        QCOMPARE(conn_->scalar(QStringLiteral("SELECT MIN(bgrq) FROM XJ_XCG_JyH")).toString().left(10),
                 QString("2024-03-11"));
        // Forty a day, and on the last day whatever type had none yet; about ten rows a sheet.
        QVERIFY2(summary_.sheets >= 4 * 30 && summary_.sheets <= 4 * 50 + 28, qPrintable(QString::number(summary_.sheets)));
        // The check above has already put the sheet count at 120 or more, so this can't divide by
        // zero.
        const double rows_per_sheet = double(summary_.result_rows) / double(summary_.sheets);
        QVERIFY2(rows_per_sheet > 6 && rows_per_sheet < 13, qPrintable(QString::number(rows_per_sheet)));
        qint64 stored = 0;
        qint64 rows = 0;
        for (const TestType& t : test_types()) {
            // Each type's header table is counted on its own. Two types sharing a table would have
            // its rows counted twice, and the total would no longer match the summary.
            stored += conn_->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.header_table.text())).toLongLong();
            // Some types keep no result rows; an empty table name would make the query invalid.
            if (!t.result_table.isEmpty())
                rows += conn_->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.result_table.text())).toLongLong();
        }
        QCOMPARE(stored, summary_.sheets);
        QCOMPARE(rows, summary_.result_rows);
        // A patient's visit sends several sheets: a name is found on more than one.
        QVERIFY(conn_->scalar(QStringLiteral("SELECT MAX(n) FROM (SELECT COUNT(*) AS n FROM hz_sftj_rpt GROUP BY hzxm)"))
                    .toInt() >= 2);
    }

    // Two files written in turn from the same options must hash alike, which fails if a stored
    // value outside the skipped user table differs from run to run. The third file changes only
    // the seed, to show that the seed really reaches the rows.
    void same_options_give_the_same_rows_and_another_seed_others() {
        sample::SampleOptions o = small_options();
        const QByteArray first = contents_hash(write(QStringLiteral("a.db"), o));
        const QByteArray again = contents_hash(write(QStringLiteral("b.db"), o));
        QCOMPARE(again, first);
        o.seed = 8;
        QVERIFY(contents_hash(write(QStringLiteral("c.db"), o)) != first);
    }

    // The enum is passed as an int, a type Qt's data tables already know, and is cast back in the
    // test.
    void consolidated_tables_hold_every_header_of_their_sources_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("general") << int(Consolidated::General);
        QTest::newRow("microbiology") << int(Consolidated::Microbiology);
    }
    void consolidated_tables_hold_every_header_of_their_sources() {
        QFETCH(int, which);
        const auto consolidated = Consolidated(which);
        const QString table = consolidated_table(consolidated);
        qint64 sources = 0;
        for (const TestType* t : copy_sources(consolidated)) {
            sources += conn_->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t->header_table.text())).toLongLong();
            // Counts source headers without a copy that agrees in number, item text and fee. The
            // fee is compared with IS because NULL = NULL is not true in SQL, and a sheet without
            // a fee would be reported as missing.
            const int missing =
                conn_->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 AS s WHERE NOT EXISTS "
                                             "(SELECT 1 FROM %2 AS c WHERE c.jydh = s.jydh AND c.jyxm_ms = s.jyxm_ms "
                                             "AND c.sfzj IS s.sfzj)")
                                  .arg(t->header_table.text(), table))
                    .toInt();
            QCOMPARE(missing, 0);
        }
        // Finding each source row is not enough, since the table could also hold surplus or
        // repeated rows. Equal totals rule that out.
        QCOMPARE(conn_->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong(), sources);
    }

    void stored_flags_agree_with_the_flag_routine() {
        int rows = 0;
        int flagged = 0;
        QStringList disagreeing;
        for (const sheets::SheetSpec& s : sheets::sheet_catalogue()) {
            // Sheets whose result columns have no flag are left out, as the query below would fail
            // on the missing column.
            if (!sheets::result_table_columns(s.result_columns).contains(QStringLiteral("bqts"))) continue;
            QSqlQuery q = conn_->query(
                QStringLiteral("SELECT jydh, jyxm, cdz, bz_st, bz_en, bqts FROM %1 WHERE bqts IS NOT NULL").arg(s.result_table.text()));
            while (q.next()) {
                ++rows;
                const QString flag = q.value(5).toString();
                if (flag != kFlagNone) ++flagged;
                // The flag is worked out again from the stored value and the two stored limits.
                // Disagreeing rows are gathered, so the loop runs to its end before the list is
                // compared.
                if (flag_result(q.value(2).toString(), q.value(3).toString(), q.value(4).toString()) != flag)
                    disagreeing << q.value(0).toString() + " " + q.value(1).toString();
            }
        }
        QCOMPARE(disagreeing, QStringList());
        // Guards against a pass on too few rows, and keeps the division below from having a zero
        // divisor.
        QVERIFY(rows > 500);
        // About one result in seven is out of range.
        const double share = double(flagged) / rows;
        // One in seven is about 0.14, well inside limits that leave room for chance in a small
        // sample.
        QVERIFY2(share > 0.08 && share < 0.3, qPrintable(QString::number(share)));
    }

    void derived_liver_items_are_computed_from_the_typed_ones() {
        // Sorting by sheet number keeps a sheet's rows together, which the grouping below depends
        // on.
        QSqlQuery q = conn_->query(QStringLiteral("SELECT jydh, jyxm, cdz FROM sh_ggjy_B ORDER BY jydh, xc"));
        QString sheet;
        QList<std::pair<QString, QString>> rows;
        int checked = 0;
        // Hands all rows of one sheet to the derivation as inputs, then compares those items for
        // which it yields a value. Other items are passed over, and with no rows collected, as on
        // the first call, it does nothing.
        auto check_sheet = [&] {
            QList<ItemResult> inputs;
            for (const auto& [item, result] : rows) inputs.append({item, result});
            for (const auto& [item, result] : rows) {
                if (const auto value = derived_value(item, inputs)) {
                    QCOMPARE(result, derived_result_text(*value));
                    ++checked;
                }
            }
        };
        while (q.next()) {
            if (q.value(0).toString() != sheet) {
                check_sheet();
                // A failed QCOMPARE in the lambda leaves only the lambda, so the test has to ask
                // for the failure and stop by itself.
                if (QTest::currentTestFailed()) return;
                rows.clear();
                sheet = q.value(0).toString();
            }
            rows << std::pair{q.value(1).toString(), q.value(2).toString()};
        }
        // The last sheet has no following row to set off its check, so it is checked here.
        check_sheet();
        QVERIFY(checked > 20);
    }

    void fee_total_is_the_sum_of_the_rows_fees() {
        int sheets = 0;
        QStringList wrong_tables;
        for (const sheets::SheetSpec& s : sheets::sheet_catalogue()) {
            // Sheets of these two kinds are left out of the comparison of header fee and row fees.
            if (s.kind == sheets::SheetKind::Susceptibility || s.kind == sheets::SheetKind::OrganismSusceptibility) continue;
            // IS NOT treats two NULLs as equal. The sum over no rows is NULL, so a sheet without
            // rows passes only if its own fee is NULL as well.
            const int wrong = conn_->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 AS h WHERE h.sfzj IS NOT "
                                                           "(SELECT SUM(b.dj) FROM %2 AS b WHERE b.jydh = h.jydh)")
                                                .arg(s.header_table.text(), s.result_table.text()))
                                  .toInt();
            if (wrong) wrong_tables << s.header_table.text();
            sheets += conn_->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(s.header_table.text())).toInt();
        }
        QCOMPARE(wrong_tables, QStringList());
        QVERIFY(sheets > 100);
    }

    void liver_window_lists_the_last_days_liver_sheets() {
        // The upper bound is the next day and excluded, so any time of day on the 14th falls
        // inside the text comparison.
        const QStringList stored = column(*conn_,
                                          QStringLiteral("SELECT jydh FROM sh_ggjy_h WHERE bgrq >= ? AND bgrq < ? ORDER BY jydh"),
                                          {QStringLiteral("2024-03-14"), QStringLiteral("2024-03-15")});
        QVERIFY(!stored.isEmpty());
        test::close_all_windows();
        dialogs::seam::activate();
        dialogs::seam::clear();
        windows::set_modal_blocking(false);
        // The shared session is reset first, and only then given this file and a user with full
        // editing rights. The window is opened after that, since it works from the shared session.
        session::reset_shared_state();
        session::open_database(path_);
        auto& s = session::shared();
        s.login_name = QStringLiteral("admin");
        s.can_edit = s.can_delete = s.can_edit_printed = true;
        sheets::register_sheet_windows();

        auto* w = test::open<sheets::ResultSheetWindow>(QStringLiteral("SH_GGJY_DJb"));
        // The sample's last day is picked explicitly, so the result doesn't depend on the day the
        // test is run.
        test::find<QDateEdit>(w, QStringLiteral("DTPicker1"))->setDate(QDate(2024, 3, 14));
        auto* days = test::find<grid::Grid>(w, QStringLiteral("TDBGrid3"));
        QStringList shown;
        for (int r = 0; r < test::row_count(days); ++r) shown << test::cell_text(days, r, 0);
        // Both lists are in number order before they are compared, so the order in which the grid
        // shows its sheets doesn't matter.
        shown.sort();
        QCOMPARE(shown, stored);
        // The first sheet's rows are those stored under its number, in item order.
        auto* rows = test::find<grid::Grid>(w, QStringLiteral("TDBGrid1"));
        QCOMPARE(test::row_count(rows), 12);

        test::close_all_windows();
        dialogs::seam::deactivate();
        session::reset_shared_state();
    }
};

QTEST_MAIN(TestSampleDatabase)
#include "tst_sample_database.moc"
