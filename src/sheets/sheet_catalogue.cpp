#include "sheets/sheet_catalogue.h"

namespace vellidor::sheets {

namespace {

using grid::GridColumn;

GridColumn col(const char* caption, const char* field, int width_twips) {
    GridColumn c;
    c.caption = QString::fromUtf8(caption);
    c.field = QString::fromLatin1(field);
    c.width_twips = width_twips;
    return c;
}

// The day list of every panel sheet: number, name (two blanks inside), printed mark.
QList<GridColumn> day_list() {
    return {col("检验单号", "jydh", 1500), col("姓  名", "hzxm", 560), col("印否", "prt", 400)};
}

// 项次 to 终值 over the result rows; the columns fill the grid's width (7785 twips).
QList<GridColumn> panel_result_grid() {
    return {col("项次", "xc", 500),   col("检验项目", "jyxm", 1800), col("符号", "bsfh", 1000),
            col("测定值", "cdz", 1000), col("单位", "dw", 1000),       col("提示", "bqts", 500),
            col("初值", "bz_st", 900),  col("终值", "bz_en", 900)};
}

// A biochemistry panel: derived items, printed on the biochemistry result sheet unless the member
// names its own designer, read-only grids as laid out, the family's defaults.
SheetSpec panel(SheetSpec s) {
    s.branch = SheetBranch::Derived;
    s.day_list_columns = day_list();
    s.result_grid_columns = panel_result_grid();
    if (s.report.isEmpty()) s.report = QStringLiteral("SH_SHXL_JY_RPT");
    s.result_columns = ResultColumns::Full;
    return s;
}

GridColumn locked(GridColumn c) {
    c.locked = true;
    return c;
}

// A combination sheet: rows are picked one by one from the master item list; the number, the
// fee and the range basis of a row come with the pick and are not typed.
SheetSpec combination(SheetSpec s) {
    s.branch = SheetBranch::Combination;
    s.day_list_columns = day_list();
    s.result_grid_columns = {col("项次", "xc", 450),         col("检验项目", "jyxm", 1500), col("符号", "bsfh", 700),
                             col("测定值", "cdz", 800),      col("单位", "dw", 700),        col("提示", "bqts", 400),
                             col("初值", "bz_st", 600),      col("终值", "bz_en", 600),
                             locked(col("检验单号", "jydh", 1400)), locked(col("收费标准", "dj", 700)),
                             locked(col("提示依据", "ts_yj", 700))};
    // The Delete key, not the record selector, removes a row, and only while the sheet is edited.
    s.result_grid_editing = {.add_new = true, .update = true, .del = false};
    s.print_needs_rows = true;
    s.result_columns = ResultColumns::Full;
    s.fee_zero_without_rows = true;
    return s;
}

// A sheet of user-defined kinds: a new sheet starts without rows and takes the items of the kind
// picked in Combo(7) while it is added; its kind's report title heads the print, and the printed
// mark is written by statement. The Delete key, not the record selector, removes a row.
SheetSpec custom_kind(SheetSpec s) {
    s.branch = SheetBranch::CustomKind;
    s.day_list_columns = day_list();
    s.items_in_xc_order = true;
    s.result_grid_editing = {.add_new = false, .update = true, .del = false};
    s.mark_printed = MarkPrinted::UpdateStatement;
    return s;
}

QList<SheetSpec> make_catalogue() {
    return {
        // The reference member.
        panel({.window = "SH_GGJY_DJb",
               .caption = "生化_肝功检验报告单",
               .grid_caption = "生化_肝功检验报告",
               .prefix = "SB",
               .display_name = "肝功检验",
               .panel_name = "肝功检验",
               .header_table = "sh_ggjy_h",
               .result_table = "sh_ggjy_B",
               .item_table = "sh_ggjy_xmsz",
               .items_in_xc_order = true,
               .setup_message = "请在肝功检验项目设置中，设置项目",
               .bad_date_icon = dialogs::Icon::Information}),
        panel({.window = "SH_SGJY_DJB",
               .caption = "生化_肾功检验报告单",
               .grid_caption = "生化_肾功检验报告",
               .prefix = "SC",
               .display_name = "肾功检验",
               .panel_name = "肾功检验",
               .header_table = "sh_sgjy_h",
               .result_table = "SH_SGJY_B",
               .item_table = "SH_SGJY_XMSZ",
               .setup_message = "请在肾功检验项目设置中，设置项目"}),
        panel({.window = "SH_LZSG_DJB",
               .caption = "离子肾功检验报告单",
               .grid_caption = "生化_离子肾功检验报告",
               .prefix = "SE",
               .display_name = "离子肾功",
               .panel_name = "离子肾功",
               .header_table = "SH_lzsg_jyh",
               .result_table = "SH_lzsg_jyb",
               .item_table = "sh_lzsgjy_xmsz",
               // Names the panel's own item settings, "离子肾功检验项目设置".
               .setup_message = "请在离子肾功检验项目设置中，设置项目"}),
        panel({.window = "SH_LZJY_DJB",
               .caption = "生化_离子检验报告单",
               .grid_caption = "生化_离子检验报告",
               .prefix = "SD",
               .display_name = "离子检验",
               .panel_name = "离子检验",
               .header_table = "SH_lzJY_H",
               .result_table = "SH_lzJY_B",
               .item_table = "sh_lzjy_xmsz",
               // Names the panel's own item settings, "离子检验项目设置".
               .setup_message = "请在离子检验项目设置中，设置项目"}),
        panel({.window = "SH_XtXzDGC_DJB",
               .caption = "生化_血糖血脂胆固醇报告",
               .grid_caption = "生化_血糖血脂胆固醇报告",
               .prefix = "SF",
               .display_name = "血糖血脂胆固醇",
               .panel_name = "血糖血脂胆固醇",
               .header_table = "SH_XTXZDGC_H",
               .result_table = "SH_XTXZDGC_B",
               .item_table = "SH_XTXZDGC_XMSZ",
               .setup_message = "请在血糖检验项目设置中，设置项目"}),
        // The full panel prints on its own designer; everything else is the family's.
        panel({.window = "SH_Qxjy_dJ",
               .caption = "临床化学检验_生化全项检验登记",
               .grid_caption = "临床化学检验_生化全项检验",
               .prefix = "SA",
               .display_name = "生化全项检验",
               .panel_name = "生化全项检验",
               .header_table = "sh_shqx_jyh",
               .result_table = "sh_shqx_jyb",
               .item_table = "Sh_SHQx_XMsZ",
               .items_in_xc_order = true,
               .setup_message = "请在生化检验项目设置中，设置项目",
               .report = "SH_QXJY_RPT"}),
        // The reference combination member.
        combination({.window = "SH_zHjY_DJB",
                     .caption = "生化系列_项目组合检验_报告单",
                     .grid_caption = "生化_组合检验报告",
                     .prefix = "SZ",
                     .display_name = "生化组合检验",
                     .header_table = "SH_ZHJY_H",
                     .result_table = "SH_ZHJY_B",
                     .item_table = "sh_sf_ck_szb",
                     .defaults = {.sex = "", .submission_form = TypedDateForm::ShortYearMonthDay},
                     .report = "SH_SHXL_JY_RPT",
                     .picker = {.caption = "生化系列检验项目_选项表",
                                .columns = {col("项次", "xc", 600), col("检验项目", "jyxm", 2200),
                                            col("表示符号", "bsfh", 1200), col("单位", "dw", 1000),
                                            col("收费标准", "jydj", 1200), col("提示依据", "ts_yj", 1200)}}}),
        // The amylase sheets: their own specimen at 新增. The age that chooses a range is read as
        // the number it begins with, as on every member, so a blank age never stops the entry.
        panel({.window = "SH_xYdFM_DjB",
               .caption = "血淀粉酶检验报告单",
               .grid_caption = "血淀粉酶检验报告",
               .prefix = "SG",
               .display_name = "血淀粉酶检验",
               .panel_name = "血淀粉酶检验",
               .header_table = "Sh_xdfm_h",
               .result_table = "Sh_xdfm_b",
               .item_table = "Sh_Xdfm_Xmsz",
               .defaults = {.specimen = "血"},
               .setup_message = "请在血淀粉酶项目设置中，设置项目"}),
        panel({.window = "Sh_Ndfm_DjB",
               .caption = "尿淀粉酶检验报告单",
               .grid_caption = "尿淀粉酶检验报告",
               .prefix = "SH",
               .display_name = "尿淀粉酶检验",
               .panel_name = "尿淀粉酶检验",
               .header_table = "Sh_ndfm_h",
               .result_table = "Sh_ndfm_b",
               .item_table = "Sh_ndfm_Xmsz",
               .defaults = {.specimen = "尿"},
               .setup_message = "请在尿淀粉酶项目设置中，设置项目"}),
        panel({.window = "SH_XNDFM_DJB",
               .caption = "血尿淀粉酶检验",
               .grid_caption = "血尿淀粉酶检验",
               .prefix = "SI",
               .display_name = "血、尿淀粉酶检验",
               .panel_name = "血、尿淀粉酶检验",
               .header_table = "sh_xndfm_h",
               .result_table = "sh_xndfm_b",
               .item_table = "Sh_XnDfM_XMSZ",
               .defaults = {.specimen = "血、尿"},
               .setup_message = "请在血尿淀粉酶项目设置中，设置项目"}),
        // The user-defined kinds: biochemistry results ranged and flagged as on a panel sheet,
        // immunology results qualitative.
        custom_kind({.window = "SH_ZdY_Jy_DjB",
                     .caption = "生化_自定义检验项目登记表",
                     .grid_caption = "生化_自定义检验项目登记表",
                     .prefix = "ZB",
                     .header_table = "qt_zdy_h",
                     .result_table = "qt_zdy_b",
                     .item_table = "SH_ZdY_XMSZ_B",
                     .setup_message = "请在自定检验项目设置中，设置项目",
                     .result_grid_columns = panel_result_grid(),
                     .report = "SH_SHXL_JY_RPT",
                     .result_columns = ResultColumns::Full,
                     .kind_table = "SH_ZdY_XMSZ_H",
                     .fee_zero_without_rows = true}),
        custom_kind({.window = "MY_XDY_JY_DJB",
                     .caption = "免疫_自定义检验登记表",
                     .grid_caption = "免疫自定义检验结果",
                     .prefix = "ZM",
                     .header_table = "MY_Zdy_JYH",
                     .result_table = "MY_Zdy_JYB",
                     .item_table = "MY_Zdy_XmSZ_B",
                     .setup_message = "请在免疫自定检验项目设置中，设置项目",
                     .result_grid_columns = {locked(col("项次", "xc", 900)), locked(col("检验项目", "jyxm", 2800)),
                                             locked(col("表示符号", "bsfh", 1800)), col("检验结果", "cdz", 2200)},
                     .report = "QT_FSJY_RPT",
                     .result_columns = ResultColumns::QualitativeNoPanel,
                     .kind_table = "MY_Zdy_XmSZ_H"}),
    };
}

}  // namespace

QStringList result_table_columns(ResultColumns set) {
    switch (set) {
    case ResultColumns::Full:
        return {"jydh", "xc", "jyxm", "bsfh", "cdz", "dw", "dj", "bqts", "ts_yj", "jyxm_sm", "bz_st", "bz_en", "beishu"};
    case ResultColumns::NoBeishu:
        return {"jydh", "xc", "jyxm", "bsfh", "cdz", "dw", "dj", "bqts", "ts_yj", "jyxm_sm", "bz_st", "bz_en"};
    case ResultColumns::Qualitative:
        return {"jydh", "xc", "jyxm", "bsfh", "dj", "jyxm_sm", "cdz"};
    case ResultColumns::QualitativeNoPanel:
        return {"jydh", "xc", "jyxm", "bsfh", "cdz", "dj"};
    }
    return {};
}

const QStringList& header_table_columns() {
    static const QStringList columns{"jydh", "jyxm_ms", "hzxm", "nl",  "sy",  "xb",  "bmmc", "sjys", "blh",
                                     "bch",  "sjrq",    "bgrq", "jyz", "lczd", "sjcl", "jdz", "sfzj", "prt"};
    return columns;
}

const QList<SheetSpec>& sheet_catalogue() {
    static const QList<SheetSpec> catalogue = make_catalogue();
    return catalogue;
}

const SheetSpec* find_sheet(const QString& window) {
    for (const SheetSpec& s : sheet_catalogue())
        if (s.window == window) return &s;
    return nullptr;
}

}  // namespace vellidor::sheets
