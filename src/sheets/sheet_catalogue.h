#pragma once

#include "common/date_text.h"
#include "common/qualitative_results.h"
#include "common/examination_types.h"
#include "platform/db/table_name.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid_column.h"
#include "reports/register_reports.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace vellidor::sheets {

// The result-sheet family: one window, configured by one row of this catalogue per member. A
// row holds the member's height cut of its placement over the work area. The tool that opens a
// member and its modality are the main window's dispatch table's (app/tool_dispatch), found there
// by the window name; the right that governs that tool is the login's rights table's (app/rights).

using vellidor::kQualitativeNegative;
using vellidor::qualitative_results;

// How a member treats its results: the one field that chooses the member's behaviour
// (sheet_kinds.h maps each kind to the behaviour that implements it). Everything else a
// behaviour needs is data of the member's row.
enum class SheetKind {
    Derived,                 // ranges, flags and the derived liver items
    FlagOnly,                // ranges and flags, nothing derived
    Qualitative,             // 阴性 / 阳性 / 弱阳 chosen from a list
    QualitativeItemSets,     // qualitative, the items of a new sheet chosen by option buttons (item_sets)
    Combination,             // items picked one by one, ranged and flagged, charged item by item
    QualitativeCombination,  // items picked one by one, their results chosen
    CustomKind,              // items of a chosen user-defined kind (kind_table), ranged and flagged
    QualitativeCustomKind,   // items of a chosen user-defined kind, their results chosen
    Susceptibility,          // one row per antibiotic of an organism group
    OrganismSusceptibility,  // one row per antibiotic of the organism chosen while the sheet is added
};

// The columns of a member's result table.
enum class ResultColumns {
    Full,         // jydh xc jyxm bsfh cdz dw dj bqts ts_yj jyxm_sm bz_st bz_en beishu
    NoBeishu,     // the same without beishu (serum minerals, coagulation)
    Qualitative,  // jydh xc jyxm bsfh dj jyxm_sm cdz
    Susceptibility,  // jydh xc kss ksszl pd_st pd_en cdz dj
    QualitativeNoPanel,  // jydh xc jyxm bsfh cdz dj: no jyxm_sm (immunology user-defined tests)
};
// The result table's columns, in the order above.
QStringList result_table_columns(ResultColumns set);
// The header table's columns (SectionHeaderRow), in the order the printed sheet reads them,
// then sfzj and prt.
const QStringList& header_table_columns();

// The order of a day list.
enum class DayOrder {
    TestNumber,   // jydh
    PatientName,  // hzxm, in Chinese order
};

// What 打印 tests before it prints; a sheet that fails the test gets the member's refusal.
enum class PrintGuard {
    PatientName,  // the patient name trimmed of blanks, and a current sheet
    TestNumber,   // the number box trimmed of blanks, and a current sheet; the name is not tested
};

// AllowAddNew, AllowUpdate and AllowDelete of a grid.
struct GridPermissions {
    bool add_new = false;
    bool update = false;
    bool del = false;
};

// What 新增 puts into the header boxes besides the number, bgrq and jyxm_ms.
struct SheetDefaults {
    QString specimen = QStringLiteral("血清");  // sjcl
    QString age_unit = QStringLiteral("岁");    // sy
    QString sex = QStringLiteral("男");         // xb; empty where a member presets none
    TypedDateForm submission_form = TypedDateForm::MonthDayYear;  // sjrq: today in this form
};

// A field of a picked item and the result-row field it is written into.
struct PickedField {
    QString item;
    QString row;
};
// A value every pick writes into a result-row field.
struct PickedValue {
    QString row;
    QString value;
};

// The own settings of a combination member (SheetKind::Combination, QualitativeCombination):
// its item picker, a list of the master item table (the member's
// item_table) laid over the header boxes while an item number is typed into a result row.
struct ItemPickerSpec {
    QString caption{};                    // caption bar of the picker grid TDBGrid2
    QList<grid::GridColumn> columns{};    // fields of the item table
    // What a pick writes into the current result row besides the sheet's number jydh: these
    // fields of the item, then these values.
    QList<PickedField> copied{{"xc", "xc"}, {"jyxm", "jyxm"}, {"bsfh", "bsfh"},
                              {"dw", "dw"}, {"jydj", "dj"},   {"ts_yj", "ts_yj"}};
    QList<PickedValue> values{};
};

// An option button over the result grid: the items every later 新增 takes while it is chosen.
struct ItemSetOption {
    QString name;     // control name
    QString caption;
    int items = 0;    // the first items of the item table; 0: none, the sheet begins without rows
};

// The own settings of a member whose new sheets take the items of an option button
// (SheetKind::QualitativeItemSets).
struct ItemSetSpec {
    QList<ItemSetOption> options{};
    QString none_chosen_message{};  // 新增 while no option is chosen (question icon): nothing is added
    QString empty_set_message{};    // 新增 with a set of no items, once the sheet is begun (information icon)
};

// The own settings of a susceptibility member: the organism group's header, whose first row gives a new sheet its
// fee (SheetKind::OrganismSusceptibility: the organisms jm, their codes xmbh and fees).
struct SusceptibilitySpec {
    db::TableName group_header{};  // sfbz
    bool bed_number_last = false;  // Enter reaches 病 床 号 last, after 菌名
};

// The own settings of a custom-kind member (SheetKind::CustomKind, QualitativeCustomKind): the
// user-defined kinds (xmbh, xmmc, btmc) whose names the kind box Combo(7) lists; a kind picked
// while a sheet is added gives it the kind's items of item_table, and its report title btmc
// heads the print.
struct CustomKindSpec {
    db::TableName kind_table{};
};

// What only the member's kind reads: nothing, or the settings of its kind.
using KindSettings = std::variant<std::monostate, ItemPickerSpec, ItemSetSpec, SusceptibilitySpec, CustomKindSpec>;

// One member of the family. Every member has a default, so a row names only what it sets.
struct SheetSpec {
    QString window{};        // window name: registry key, objectName, key of the dispatch row
    QString caption{};       // window caption
    QString grid_caption{};  // caption bar of the result grid
    int height_cut_twips = 400;  // taken off the work area's height when the window is placed
    // The member's test type (its prefix in examination_types.h). The catalogue fills prefix,
    // display_name, header_table and result_table from it; a row sets one of them only where its
    // value differs from the type's.
    QString type{};
    QString prefix{};        // two letters that begin every test number
    QString display_name{};  // jyxm_ms of a new header; statistics and record queries know the type by it
    QString panel_name{};    // jyxm_sm of every inserted result row
    db::TableName header_table{};
    db::TableName result_table{};
    db::TableName item_table{};             // read by 新增 and by the range look-up
    bool items_in_xc_order = false;   // 新增 reads the item table ordered by xc
    SheetDefaults defaults{};
    QString setup_message{};          // 新增 found no item: shown, then the new sheet is cancelled
    dialogs::Icon setup_icon = dialogs::Icon::Information;
    dialogs::Icon bad_date_icon = dialogs::Icon::Critical;  // "日期格式输入有误，请重新录入。"
    SheetKind kind = SheetKind::Derived;
    QList<grid::GridColumn> day_list_columns{};     // TDBGrid3
    QList<grid::GridColumn> result_grid_columns{};  // TDBGrid1
    GridPermissions result_grid_stored{};           // view mode, as laid out
    GridPermissions result_grid_editing{.add_new = false, .update = true, .del = true};  // 新增 / 修改
    DayOrder picked_day_order = DayOrder::PatientName;  // a day picked in DTPicker1 (at load: TestNumber)
    QString report{};  // the designer that prints the sheet, under its test type's print title
    ResultColumns result_columns = ResultColumns::Full;
    // 打印 of a sheet without result rows: false prints the header alone; true refuses, with
    // no_rows_message when it is set and silently otherwise (no preview, no printed mark).
    bool print_needs_rows = false;
    QString no_rows_message{};
    // 新增 copies each item's power of ten beishu into its result row (shown only on the print).
    bool items_carry_beishu = false;
    // For an item whose basis is 老年 or 儿童 the row takes the bounds exactly as the item table
    // holds them, outer blanks included, whichever pair applies; the flag still reads them as
    // numbers. Otherwise the bounds are trimmed of blanks.
    bool untrimmed_age_bounds = false;
    PrintGuard print_guard = PrintGuard::PatientName;
    QString print_refusal = QStringLiteral("没有当前记录，不能打印！");  // critical icon
    // 新增 takes the first items_taken items of the item table, and none unless it holds as
    // many (then setup_message); none: every item. Option buttons, when a member has them, decide
    // it instead, for every 新增 while one is chosen.
    std::optional<int> items_taken{};
    bool fee_zero_without_rows = false;  // 确认 of a sheet without rows stores 0, not nothing
    KindSettings kind_settings{};  // set by the kind's catalogue routine with the kind

    // The settings of the member's own kind; asking for another kind's is a fault of the
    // catalogue and throws std::bad_variant_access.
    template <class Own>
    const Own& settings() const {
        return std::get<Own>(kind_settings);
    }
};

// A field a catalogue row takes from its test type: the type's value where the row sets none,
// the row's own where it differs (table names in any letter case, as the database matches them).
// A row that repeats its type's value throws std::logic_error naming the catalogue and the row,
// so that every fact of a type is written in one place.
QString from_test_type(const QString& own, const QString& of_type, const QString& row, const char* catalogue);

// A catalogue's rows completed as it is first built: fill(row, type) takes each row's fields
// from its test type, and the reports the rows name are resolved; an unknown type or report
// stops the catalogue.
template <class Row, class Fill>
QList<Row> complete_catalogue(QList<Row> rows, const char* catalogue, Fill fill) {
    QStringList reports;
    for (Row& row : rows) {
        fill(row, test_type(row.type, catalogue));
        reports << row.report;
    }
    reports::resolve_reports(reports, catalogue);
    return rows;
}

// Every member, in the order of the side bar.
const QList<SheetSpec>& sheet_catalogue();
// The member whose window name equals window (letter case counts, as the dispatch compares), or
// nullptr.
const SheetSpec* find_sheet(const QString& window);
// The windows of the members that enter sheets of the test type with this prefix (exact letters).
QStringList windows_entering(const QString& prefix);

}  // namespace vellidor::sheets
