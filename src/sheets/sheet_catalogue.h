#pragma once

#include "common/date_text.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid_column.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vellidor::sheets {

// The result-sheet family: one window, configured by one row of this catalogue per member.
// The tool that opens a member, the right that governs the tool, modality and the height cut of
// the placement belong to the main window's dispatch table (app/tool_dispatch), found there by
// the window name; they are not repeated here.

// The printed mark of the header column prt.
inline constexpr const char* kPrintedMark = "已印";
// The result a qualitative row starts with.
inline constexpr const char* kQualitativeNegative = "阴性（－）";

// How a member treats its results: the window's branch points follow it (the behaviour itself
// is the window's). Only the first is filled in so far; the others name the later members.
enum class SheetBranch {
    Derived,         // ranges, flags and the derived liver items
    FlagOnly,        // ranges and flags, nothing derived
    Qualitative,     // 阴性 / 阳性 / 弱阳 chosen from a list
    Combination,     // items picked one by one, charged item by item
    CustomKind,      // items of a chosen user-defined kind
    Register,        // one table, a single text result
    Susceptibility,  // one row per antibiotic of an organism group
};

// The columns of a member's result table.
enum class ResultColumns {
    Full,         // jydh xc jyxm bsfh cdz dw dj bqts ts_yj jyxm_sm bz_st bz_en beishu
    NoBeishu,     // the same without beishu (serum minerals, coagulation)
    Qualitative,  // jydh xc jyxm bsfh dj jyxm_sm cdz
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

// How 打印 writes the printed mark: through the header data control's current row, or with an
// UPDATE of the header table followed by a requery and a search for the same number.
enum class MarkPrinted { BoundRecord, UpdateStatement };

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

// The item picker of a combination member: a list of the master item table (the member's
// item_table) laid over the header boxes while an item number is typed into a result row.
struct ItemPickerSpec {
    QString caption{};                    // caption bar of the picker grid TDBGrid2
    QList<grid::GridColumn> columns{};    // fields of the item table
};

// One member of the family. Every member has a default, so a row names only what it sets.
struct SheetSpec {
    QString window{};        // window name: registry key, objectName, key of the dispatch row
    QString caption{};       // window caption
    QString grid_caption{};  // caption bar of the result grid
    QString prefix{};        // two letters that begin every test number
    QString display_name{};  // jyxm_ms of a new header; statistics and record queries know the type by it
    QString panel_name{};    // jyxm_sm of every inserted result row
    QString header_table{};
    QString result_table{};
    QString item_table{};             // read by 新增 and by the range look-up
    bool items_in_xc_order = false;   // 新增 reads the item table ordered by xc
    SheetDefaults defaults{};
    QString setup_message{};          // 新增 found no item: shown, then the new sheet is cancelled
    dialogs::Icon setup_icon = dialogs::Icon::Information;
    dialogs::Icon bad_date_icon = dialogs::Icon::Critical;  // "日期格式输入有误，请重新录入。"
    SheetBranch branch = SheetBranch::Derived;
    QList<grid::GridColumn> day_list_columns{};     // TDBGrid3
    QList<grid::GridColumn> result_grid_columns{};  // TDBGrid1
    GridPermissions result_grid_stored{};           // view mode, as laid out
    GridPermissions result_grid_editing{.add_new = false, .update = true, .del = true};  // 新增 / 修改
    DayOrder picked_day_order = DayOrder::PatientName;  // a day picked in DTPicker1 (at load: TestNumber)
    QString report{};        // the designer that prints the sheet
    QString report_title{};  // set into the designer's title label L_BT; empty: the layout's own title
    MarkPrinted mark_printed = MarkPrinted::BoundRecord;
    ResultColumns result_columns = ResultColumns::Full;
    // 打印 of a sheet without result rows: false prints the header alone; true refuses, with
    // no_rows_message when it is set and silently otherwise (no preview, no printed mark).
    bool print_needs_rows = false;
    QString no_rows_message{};
    ItemPickerSpec picker{};  // SheetBranch::Combination only
    // SheetBranch::CustomKind: the user-defined kinds (xmbh, xmmc, btmc) whose names the kind box
    // Combo(7) lists; a kind picked while a sheet is added gives it the kind's items of
    // item_table, and its report title btmc heads the print.
    QString kind_table{};
    bool fee_zero_without_rows = false;  // 确认 of a sheet without rows stores 0, not nothing
};

// Every member, in the order of the side bar.
const QList<SheetSpec>& sheet_catalogue();
// The member whose window name equals window (letter case counts, as the dispatch compares), or
// nullptr.
const SheetSpec* find_sheet(const QString& window);

}  // namespace vellidor::sheets
