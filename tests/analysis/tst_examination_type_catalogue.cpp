/*
 * Checks the catalogue of test types against the other places that know the types: the tables of a
 * test database, the sheet and register catalogues and the window dispatch. The first two tests
 * walk the whole catalogue and use registration_of to join a type, by its prefix, to the window
 * and name table belonging to it. The others pin the copy order, the three lookups and the print
 * titles. The tests share no state, so their order does not matter, and only the layout test opens
 * a database.
 */
#include "common/examination_types.h"

#include "app/tool_dispatch.h"
#include "platform/db/connection.h"
#include "sheets/register_catalogue.h"
#include "sheets/sheet_catalogue.h"
#include "test_db.h"

#include <QSet>
#include <QTest>

using namespace vellidor;

namespace {

// Folds the names to lower case and drops their order, since SQLite ignores case in column names.
// Two lists then compare equal when they hold the same columns, however spelled or arranged.
QSet<QString> lower(const QStringList& names) {
    QSet<QString> out;
    for (const QString& n : names) out << n.toLower();
    return out;
}

// The window that registers the type's sheets, and the table and column its sheets take a chosen
// name from (none where the type's name is fixed), as the sheet and register catalogues have them.
struct Registration {
    QString window;
    db::TableName names;
    QString name_column;
};

// Sheets are searched before registers, so a prefix found in both would give the sheet's window.
Registration registration_of(const TestType& t) {
    for (const sheets::SheetSpec& s : sheets::sheet_catalogue()) {
        if (s.prefix != t.prefix) continue;
        // A sheet of custom kinds takes its name from the kind table. Any other sheet returns an
        // empty table name, which makes the callers skip or fail the name check.
        if (const auto* kinds = std::get_if<sheets::CustomKindSpec>(&s.kind_settings))
            return {s.window, kinds->kind_table, QStringLiteral("xmmc")};
        return {s.window, {}, {}};
    }
    for (const sheets::RegisterSpec& r : sheets::register_catalogue())
        if (r.prefix == t.prefix) return {r.window, r.item_table, QStringLiteral("jyxm")};
    // An unknown prefix gives an empty window, which every_type_keeps_apart reports as a type
    // registered by no window.
    return {};
}

}  // namespace

// The test-type catalogue as the database, the sheets and the main window know the types.
class TstTestTypeCatalogue : public QObject {
    Q_OBJECT
private slots:
    void every_table_holds_its_layout();
    void every_type_keeps_apart();
    void copy_sources_in_copy_order();
    void lookups_data();
    void lookups();
    void print_titles_data();
    void print_titles();
};

void TstTestTypeCatalogue::every_table_holds_its_layout() {
    test::TestDatabase db;
    db::Connection conn(db.path());
    for (const TestType& t : test_types()) {
        QVERIFY2(conn.table_exists(t.header_table.text()), qPrintable(t.header_table.text()));
        // Compared as whole sets, so an extra column in the table fails just as a lacking one
        // does.
        QCOMPARE(lower(conn.table_columns(t.header_table.text())), lower(header_layout_columns(t.layout)));
        if (!t.result_table.isEmpty()) QVERIFY2(conn.table_exists(t.result_table.text()), qPrintable(t.result_table.text()));
        const Registration r = registration_of(t);
        // The lowered set is searched for the column name as it stands, so the names set in
        // registration_of must stay in lower case.
        if (!r.names.isEmpty())
            QVERIFY2(lower(conn.table_columns(r.names.text())).contains(r.name_column), qPrintable(r.names.text() + "." + r.name_column));
    }
    for (Consolidated c : {Consolidated::General, Consolidated::Microbiology})
        QCOMPARE(lower(conn.table_columns(consolidated_table(c))), lower(consolidated_columns(c)));
}

void TstTestTypeCatalogue::every_type_keeps_apart() {
    // A fixed count: adding or removing a type means changing it here too.
    QCOMPARE(test_types().size(), 28);
    QSet<QString> prefixes, names, headers, windows;
    for (const TestType& t : test_types()) {
        QCOMPARE(t.prefix.size(), 2);
        QVERIFY2(!prefixes.contains(t.prefix), qPrintable(t.prefix));
        // Header tables are compared in lower case because SQLite would take two spellings for one
        // table.
        QVERIFY2(!headers.contains(t.header_table.text().toLower()), qPrintable(t.header_table.text()));
        const Registration r = registration_of(t);
        QVERIFY2(!r.window.isEmpty(), qPrintable(t.prefix + " is registered by no window"));
        QVERIFY2(!windows.contains(r.window), qPrintable(r.window));
        if (t.has_fixed_name()) {
            // Only fixed names have to differ. A type without one must have a table to take names
            // from, unless its layout is Pathology.
            QVERIFY2(!names.contains(t.display_name), qPrintable(t.display_name));
            names << t.display_name;
        } else if (t.layout != HeaderLayout::Pathology) {
            QVERIFY2(!r.names.isEmpty(), qPrintable(t.prefix + " names its sheets from nowhere"));
        }
        // Recorded only after the checks above, otherwise each type would clash with itself.
        prefixes << t.prefix;
        headers << t.header_table.text().toLower();
        windows << r.window;
        // Every type is registered by a window of the main window's tools.
        QVERIFY2(app::dispatch_for_window(r.window), qPrintable(r.window));
    }
}

void TstTestTypeCatalogue::copy_sources_in_copy_order() {
    const QList<const TestType*> general = copy_sources(Consolidated::General);
    QCOMPARE(general.size(), 20);
    QCOMPARE(general.first()->header_table, QString("gy_ygwx_h"));
    QCOMPARE(general.last()->header_table, QString("MY_Zdy_JYH"));
    QStringList micro;
    for (const TestType* t : copy_sources(Consolidated::Microbiology)) micro << t->header_table.text().toLower();
    QCOMPARE(micro, QStringList({"vs_gjym_h", "vs_ptym_h", "vs_ffxym_h", "vs_cqym_h", "vs_qtym_h", "vs_fmw_jydjb",
                                 "qt_zdy_jyh"}));
    for (Consolidated c : {Consolidated::General, Consolidated::Microbiology}) {
        const QList<const TestType*> sources = copy_sources(c);
        // Places count from 1 without gaps, separately for each consolidated table: index 0 holds
        // place 1, and the last general source, at index 19, holds place 20.
        for (int i = 0; i < sources.size(); ++i) QCOMPARE(sources.at(i)->copy_place, i + 1);
    }
    QVERIFY(copy_sources(Consolidated::None).isEmpty());
    // The pathology register is copied nowhere.
    QCOMPARE(test_type_of_number("BL04030001")->consolidated, Consolidated::None);
}

void TstTestTypeCatalogue::lookups_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("expected");  // header table found, empty for none
    // The header is typed in another case than the catalogue's on purpose: SH_NDFM_H must find the
    // type whose table is spelled Sh_ndfm_h.
    QTest::newRow("urine amylase") << "SH0403120001" << "尿淀粉酶检验" << "SH_NDFM_H" << "Sh_ndfm_h";
    QTest::newRow("blood and urine amylase") << "SI0403120001" << "血、尿淀粉酶检验" << "sh_xndfm_h" << "sh_xndfm_h";
    QTest::newRow("culture register") << "VZ0403120001" << "" << "QT_ZDY_JYH" << "qt_Zdy_JyH";
    QTest::newRow("custom kind of biochemistry") << "ZB0403120001" << "" << "qt_zdy_h" << "qt_zdy_h";
    // Unlike table names, number prefixes are matched by case, so sb finds nothing although SB is
    // a type.
    QTest::newRow("lower-case prefix") << "sb0403120001" << "" << "" << "";
    QTest::newRow("unknown") << "QQ0403120001" << "某检验" << "no_such_h" << "";
    // One character is shorter than a prefix, and the lookup must answer with null.
    QTest::newRow("too short") << "S" << "" << "" << "";
}

void TstTestTypeCatalogue::lookups() {
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, header);
    QFETCH(QString, expected);
    const TestType* by_number = test_type_of_number(number);
    // A null result is turned into an empty string, so an empty expected value means that no type
    // may be found.
    QCOMPARE(by_number ? by_number->header_table.text() : QString(), expected);
    if (!header.isEmpty()) {
        const TestType* by_table = test_type_by_header_table(header);
        QCOMPARE(by_table ? by_table->header_table.text() : QString(), expected);
    }
    // Types without a fixed name must not be reachable through an empty name, hence the lookup
    // runs even when the row gives none.
    const TestType* by_name = test_type_by_display_name(name);
    if (!name.isEmpty()) QCOMPARE(by_name ? by_name->header_table.text() : QString(), expected);
    else QVERIFY(!by_name);
}

// The title every print of a type's sheet sets on its designer, whichever window prints it; the
// other types keep their designers' own.
void TstTestTypeCatalogue::print_titles_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("title");  // empty: none set
    const QHash<QString, QString> titled{{"GA", "乙肝五项检验报告单"},
                                         {"GB", "肝炎系列检验报告单"},
                                         {"GZ", "肝炎系列检验报告单"},
                                         {"XJ", "临床化学检验报告单"},
                                         {"FS", "临床化学检验报告单"}};
    // Every type gets a row. A prefix absent from the hash yields an empty title, so a title set
    // on any other type fails.
    for (const TestType& t : test_types()) QTest::newRow(qPrintable(t.prefix)) << t.prefix << titled.value(t.prefix);
}

void TstTestTypeCatalogue::print_titles() {
    QFETCH(QString, prefix);
    QFETCH(QString, title);
    const std::optional<QString>& set = test_type(prefix, "test").print_title;
    // An optional holding an empty string fails here, because it has a value while no title is
    // expected.
    QCOMPARE(set.has_value(), !title.isEmpty());
    if (set) QCOMPARE(*set, title);
}

QTEST_GUILESS_MAIN(TstTestTypeCatalogue)
#include "tst_examination_type_catalogue.moc"
