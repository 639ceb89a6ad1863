/*
 * Holds every member of the sheet catalogue against the database schema, the tool dispatch and its
 * fellow members. Each test walks sheet_catalogue() from the start and shares no state with the
 * others, so they can run alone or in any order. Only the schema test opens a database; the rest
 * compare the specs in memory. Failure messages mostly carry the window name, since one loop
 * covers all members and the line alone would not say which one broke.
 */
#include "sheets/sheet_catalogue.h"

#include "app/rights.h"
#include "app/tool_dispatch.h"
#include "sheets/sheet_behaviour.h"
#include "sheets/sheet_kinds.h"
#include "platform/db/connection.h"
#include "test_db.h"

#include <QSet>
#include <QTest>

using namespace vellidor;
using namespace vellidor::sheets;

// The members of the result-sheet family as the database and the main window know them.
class TstSheetCatalogue : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the private slots in the order declared here; a test function declared outside
    // this section would compile but not be run.
    void every_table_and_column_is_in_the_schema();
    void every_member_is_opened_by_a_tool();
    void members_keep_apart();
    void lookup_by_window_name();
    void each_kind_has_its_own_settings();
    void only_the_full_panel_shows_results_as_numbers();
};

// Asks the database for the real columns of each table a spec names, then checks that what the
// spec and its behaviour refer to is among them. A renamed column therefore fails here rather than
// when a window runs its SQL.
void TstSheetCatalogue::every_table_and_column_is_in_the_schema() {
    test::TestDatabase db;
    db::Connection conn(db.path());
    // Column names from the schema are folded to lower case, so the names looked up in these sets
    // must be lower case too. Picker fields are folded at the check; header_columns() and the grid
    // columns are compared as written, so a capital letter there fails the test.
    auto lower = [](const QStringList& names) {
        QSet<QString> out;
        for (const QString& n : names) out << n.toLower();
        return out;
    };
    // The susceptibility kinds list antibiotics instead of test items, so their item tables are
    // held to these columns and not to item_columns.
    const QStringList antibiotic_columns{"xc", "kss", "ksszl", "pd_st", "pd_en", "jydj", "xmbh"};
    for (const SheetSpec& s : sheet_catalogue()) {
        // Items of a user-defined kind carry its code; qualitative results have no unit or range.
        QStringList item_columns{"xc", "jyxm", "bsfh", "jydj"};
        if (s.result_columns == ResultColumns::Full || s.result_columns == ResultColumns::NoBeishu)
            item_columns << "ts_yj" << "dw";
        // get_if gives null when the variant holds another alternative, so only custom-kind
        // members enter this block.
        if (const auto* custom = std::get_if<CustomKindSpec>(&s.kind_settings)) {
            item_columns << "xmbh";
            QVERIFY2(conn.table_exists(custom->kind_table.text()), qPrintable(s.window + ": " + custom->kind_table.text()));
            const QSet<QString> kinds = lower(conn.table_columns(custom->kind_table.text()));
            for (const char* c : {"xmbh", "xmmc", "btmc"})
                QVERIFY2(kinds.contains(c), qPrintable(custom->kind_table.text() + "." + c));
        }
        for (const QString& table : {s.header_table.text(), s.result_table.text(), s.item_table.text()})
            QVERIFY2(conn.table_exists(table), qPrintable(s.window + ": " + table));
        const QSet<QString> header = lower(conn.table_columns(s.header_table.text()));
        // The columns the member's behaviour reads and writes.
        for (const QString& c : make_sheet_behaviour(s.kind)->header_columns())
            QVERIFY2(header.contains(c), qPrintable(s.header_table.text() + "." + c));
        const QSet<QString> rows = lower(conn.table_columns(s.result_table.text()));
        // The result table must match as a whole set: a column too many fails as well as a missing
        // one. Header and item tables need only contain the named columns.
        QCOMPARE(rows, lower(result_table_columns(s.result_columns)));
        const QSet<QString> items = lower(conn.table_columns(s.item_table.text()));
        const bool organism = s.kind == SheetKind::OrganismSusceptibility;
        // An organism sheet counts as a susceptibility sheet too, and its group header must have
        // jm and xmbh on top of sfbz.
        const bool susceptibility = s.kind == SheetKind::Susceptibility || organism;
        for (const QString& c : susceptibility ? antibiotic_columns : item_columns)
            QVERIFY2(items.contains(c), qPrintable(s.item_table.text() + "." + c));
        if (susceptibility) {
            const db::TableName& group_header = s.settings<SusceptibilitySpec>().group_header;
            const QSet<QString> group = lower(conn.table_columns(group_header.text()));
            QVERIFY2(group.contains("sfbz"), qPrintable(group_header.text()));
            if (organism) QVERIFY(group.contains("jm") && group.contains("xmbh"));
        }
        // A grid field may come from the header or from the result rows; it fails only when
        // neither table has it.
        for (const grid::GridColumn& c : s.day_list_columns + s.result_grid_columns)
            QVERIFY2(header.contains(c.field) || rows.contains(c.field), qPrintable(s.window + ": " + c.field));
        // Only the two combination kinds hold an ItemPickerSpec. A check meant for every member
        // has to stand above this line, because the others leave the pass here.
        if (s.kind != SheetKind::Combination && s.kind != SheetKind::QualitativeCombination) continue;
        const auto& picker = s.settings<ItemPickerSpec>();
        for (const grid::GridColumn& c : picker.columns)
            QVERIFY2(items.contains(c.field.toLower()), qPrintable(s.window + ": " + c.field));
        // A picked field is copied from an item column to a row column, so both ends must exist.
        // The fixed values below have no item column, and only their row end is checked.
        for (const PickedField& p : picker.copied) {
            QVERIFY2(items.contains(p.item.toLower()), qPrintable(s.window + ": " + p.item));
            QVERIFY2(rows.contains(p.row.toLower()), qPrintable(s.window + ": " + p.row));
        }
        for (const PickedValue& v : picker.values) QVERIFY2(rows.contains(v.row.toLower()), qPrintable(v.row));
    }
}

// Follows the path a user takes: window name to dispatch entry, entry to tool, tool to a right
// whose name starts with 't'.
void TstSheetCatalogue::every_member_is_opened_by_a_tool() {
    for (const SheetSpec& s : sheet_catalogue()) {
        const app::ToolDispatch* d = app::dispatch_for_window(s.window);
        // QVERIFY2 leaves the function when it fails, so the next line never reads through a null
        // d.
        QVERIFY2(d, qPrintable(s.window));
        QVERIFY2(app::right_of_tool(d->tool).startsWith('t'), qPrintable(s.window));
    }
}

// Each member is compared with those before it and is added to the sets only at the end of its
// pass; added earlier, it would clash with itself.
void TstSheetCatalogue::members_keep_apart() {
    // Numbers, display names and tables tell the test types apart in statistics and record queries.
    QSet<QString> windows, prefixes, names, tables;
    for (const SheetSpec& s : sheet_catalogue()) {
        QVERIFY2(!windows.contains(s.window), qPrintable(s.window));
        QVERIFY2(!prefixes.contains(s.prefix), qPrintable(s.prefix));
        // A custom-kind sheet is named by the kind picked for it.
        const bool custom_kind = s.kind == SheetKind::CustomKind || s.kind == SheetKind::QualitativeCustomKind;
        // Comparing the two flags checks both directions: a custom kind must have no display name
        // and any other kind must have one. Custom kinds skip the uniqueness check because they
        // share the empty name.
        QCOMPARE(s.display_name.isEmpty(), custom_kind);
        if (!custom_kind) QVERIFY2(!names.contains(s.display_name), qPrintable(s.display_name));
        // Table names are folded because SQLite ignores their case, so two spellings would still
        // be one table.
        QVERIFY2(!tables.contains(s.header_table.text().toLower()), qPrintable(s.header_table.text()));
        QCOMPARE(s.prefix.size(), 2);
        // A combination sheet starts empty by design; every other member says where to set items up.
        QCOMPARE(s.setup_message.isEmpty(), s.kind == SheetKind::Combination || s.kind == SheetKind::QualitativeCombination);
        windows << s.window;
        prefixes << s.prefix;
        names << s.display_name;
        tables << s.header_table.text().toLower();
    }
    // No window name repeats by now, so the size of the set is the number of members. Adding or
    // removing a member means changing this number.
    QCOMPARE(windows.size(), 25);
}

void TstSheetCatalogue::lookup_by_window_name() {
    // With an empty catalogue the loop below would pass without checking anything.
    QVERIFY(!sheet_catalogue().isEmpty());
    for (const SheetSpec& s : sheet_catalogue()) {
        // Compares addresses, not contents: find_sheet must return the catalogue's own entry, and
        // sheet_catalogue() must hand out the same list on each call.
        QCOMPARE(find_sheet(s.window), &s);
        // The dispatch compares names exactly; so does the catalogue.
        for (const QString& other : {s.window.toLower(), s.window.toUpper(), s.window + " "})
            if (other != s.window) QCOMPARE(find_sheet(other), nullptr);
    }
    // A window of the main window that is no member.
    QVERIFY(app::dispatch_for_window("SH_GGJY_XMSz"));
    QCOMPARE(find_sheet("SH_GGJY_XMSz"), nullptr);
}

// Each flag is compared with ==, so a kind without its settings fails, and so does a member
// holding settings of a kind it is not. The later lines read the settings only once the matching
// alternative is known to be held.
void TstSheetCatalogue::each_kind_has_its_own_settings() {
    // What only a kind reads is held by the members of that kind, and by no other.
    for (const SheetSpec& s : sheet_catalogue()) {
        const bool picks = s.kind == SheetKind::Combination || s.kind == SheetKind::QualitativeCombination;
        const bool sets = s.kind == SheetKind::QualitativeItemSets;
        const bool organisms = s.kind == SheetKind::Susceptibility || s.kind == SheetKind::OrganismSusceptibility;
        const bool kinds = s.kind == SheetKind::CustomKind || s.kind == SheetKind::QualitativeCustomKind;
        QVERIFY2(std::holds_alternative<ItemPickerSpec>(s.kind_settings) == picks, qPrintable(s.window));
        QVERIFY2(std::holds_alternative<ItemSetSpec>(s.kind_settings) == sets, qPrintable(s.window));
        QVERIFY2(std::holds_alternative<SusceptibilitySpec>(s.kind_settings) == organisms, qPrintable(s.window));
        QVERIFY2(std::holds_alternative<CustomKindSpec>(s.kind_settings) == kinds, qPrintable(s.window));
        if (picks) QVERIFY2(!s.settings<ItemPickerSpec>().columns.isEmpty(), qPrintable(s.window));
        if (sets) QVERIFY2(!s.settings<ItemSetSpec>().options.isEmpty(), qPrintable(s.window));
        if (organisms) QVERIFY2(!s.settings<SusceptibilitySpec>().group_header.isEmpty(), qPrintable(s.window));
        if (kinds) QVERIFY2(!s.settings<CustomKindSpec>().kind_table.isEmpty(), qPrintable(s.window));
    }
}

void TstSheetCatalogue::only_the_full_panel_shows_results_as_numbers() {
    for (const SheetSpec& s : sheet_catalogue()) {
        QStringList formatted;
        for (const grid::GridColumn& c : s.result_grid_columns)
            if (c.format != grid::NumberFormat::None) {
                // Any format other than None must be GeneralNumber, whichever member carries it.
                QCOMPARE(c.format, grid::NumberFormat::GeneralNumber);
                formatted << c.caption;
            }
        const QStringList expected = s.window == "SH_Qxjy_dJ" ? QStringList{"测定值", "初值", "终值"} : QStringList{};
        // The window name is put before both sides so that a mismatch names the member. The
        // captions are joined in grid order, so their order counts as well.
        QCOMPARE(s.window + ": " + formatted.join(','), s.window + ": " + expected.join(','));
    }
}

QTEST_GUILESS_MAIN(TstSheetCatalogue)
#include "tst_sheet_catalogue.moc"
