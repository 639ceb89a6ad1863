#include "sheets/sheet_catalogue.h"

#include "common/examination_types.h"
#include "reports/register_reports.h"

#include <stdexcept>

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

// The same grid with 测定值, 初值 and 终值 shown as numbers ("General Number": " .75" reads
// 0.75); the stored texts are not changed.
QList<GridColumn> panel_result_grid_as_numbers() {
    QList<GridColumn> columns = panel_result_grid();
    for (GridColumn& c : columns)
        if (c.field == QLatin1String("cdz") || c.field == QLatin1String("bz_st") || c.field == QLatin1String("bz_en"))
            c.format = grid::NumberFormat::GeneralNumber;
    return columns;
}

// A biochemistry panel: derived items, printed on the biochemistry result sheet unless the member
// names its own designer, the panel's result grid unless the member gives its own, read-only
// grids as laid out, the family's defaults.
SheetSpec panel(SheetSpec s) {
    s.kind = SheetKind::Derived;
    s.day_list_columns = day_list();
    if (s.result_grid_columns.isEmpty()) s.result_grid_columns = panel_result_grid();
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
SheetSpec combination(SheetSpec s, ItemPickerSpec picker) {
    s.kind = SheetKind::Combination;
    s.kind_settings = std::move(picker);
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

// The result column of a qualitative sheet: one of the three results, chosen, never typed.
GridColumn qualitative_result(int width_twips) {
    GridColumn c = col("检验结果", "cdz", width_twips);
    c.value_list = qualitative_results();
    return c;
}

// A qualitative sheet: its results are chosen, neither ranged nor flagged; the item, its number
// and symbol come from the item table. Items are read in xc order, the order in which the
// interpretation of the hepatitis-B markers expects them.
SheetSpec qualitative(SheetSpec s) {
    s.kind = SheetKind::Qualitative;
    s.day_list_columns = day_list();
    s.result_grid_columns = {locked(col("项次", "xc", 900)), locked(col("检验项目", "jyxm", 2800)),
                             locked(col("表示符号", "bsfh", 1800)), qualitative_result(2200)};
    s.items_in_xc_order = true;
    // The Delete key, not the record selector, removes a row, and only while the sheet is edited.
    s.result_grid_editing = {.add_new = false, .update = true, .del = false};
    s.result_columns = ResultColumns::Qualitative;
    return s;
}

// A qualitative sheet whose new sheets take the items of the option button chosen over the grid.
SheetSpec qualitative_item_sets(SheetSpec s, ItemSetSpec sets) {
    s = qualitative(std::move(s));
    s.kind = SheetKind::QualitativeItemSets;
    s.kind_settings = std::move(sets);
    return s;
}

// A combination sheet with qualitative results: items picked one by one, each row starting as
// negative; no unit, range or flag.
SheetSpec qualitative_combination(SheetSpec s, ItemPickerSpec picker) {
    s.kind = SheetKind::QualitativeCombination;
    s.kind_settings = std::move(picker);
    s.day_list_columns = day_list();
    s.result_grid_columns = {col("项次", "xc", 700),
                             col("检验项目", "jyxm", 2000),
                             col("表示符号", "bsfh", 1300),
                             qualitative_result(1500),
                             locked(col("检验单号", "jydh", 1400)),
                             locked(col("收费标准", "dj", 800)),
                             locked(col("项目说明", "jyxm_sm", 1300))};
    s.items_in_xc_order = true;
    s.result_grid_editing = {.add_new = true, .update = true, .del = false};
    s.print_needs_rows = true;
    s.result_columns = ResultColumns::Qualitative;
    return s;
}

// A clinical or enzyme sheet: ranges and flags without derived items, the panel's grids, the
// items read in item order.
SheetSpec flag_only(SheetSpec s) {
    s.kind = SheetKind::FlagOnly;
    s.day_list_columns = day_list();
    s.result_grid_columns = panel_result_grid();
    s.items_in_xc_order = true;
    return s;
}

// A susceptibility sheet: one row per antibiotic of its organism group, the judgement typed, the
// breakpoints copied from the group's list and never typed. Rows are added and deleted only
// while the sheet is edited (the Delete key, not the record selector); the fee is the group's.
SheetSpec susceptibility(SheetSpec s, SusceptibilitySpec group, SheetKind kind = SheetKind::Susceptibility,
                         const char* name_caption = "姓  名") {
    s.kind = kind;
    s.kind_settings = std::move(group);
    // The number is listed on every group's sheets: two sheets of one patient on a day are told
    // apart only by it.
    s.day_list_columns = {col("检验单号", "jydh", 1500), col(name_caption, "hzxm", 900), col("印否", "prt", 400)};
    auto hidden = [](GridColumn c) {
        c.hidden = true;
        return c;
    };
    s.result_grid_columns = {hidden(col("编号", "xc", 500)),          col("抗生素", "kss", 3000),
                             col("结果判定", "cdz", 1400),             locked(col("判定点R≤(mm)", "pd_st", 1500)),
                             locked(col("判定点S≥(mm)", "pd_en", 1500)), hidden(col("检验单号", "jydh", 1400)),
                             hidden(col("收费标准", "dj", 800)),       hidden(col("抗生素种类", "ksszl", 1200))};
    s.defaults = {.submission_form = TypedDateForm::ShortYearMonthDay};
    s.bad_date_icon = dialogs::Icon::Critical;
    s.result_grid_stored = {};
    s.result_grid_editing = {.add_new = true, .update = true, .del = false};
    s.result_columns = ResultColumns::Susceptibility;
    s.print_needs_rows = true;  // no row, no preview, no message
    return s;
}

// A sheet of user-defined kinds: a new sheet starts without rows and takes the items of the kind
// picked in Combo(7) while it is added; its kind's report title heads the print. The Delete key,
// not the record selector, removes a row.
SheetSpec custom_kind(SheetSpec s, CustomKindSpec kinds, SheetKind kind) {
    s.kind = kind;
    s.kind_settings = std::move(kinds);
    s.day_list_columns = day_list();
    s.items_in_xc_order = true;
    s.result_grid_editing = {.add_new = false, .update = true, .del = false};
    return s;
}

QList<SheetSpec> make_catalogue() {
    return {
        // The reference member.
        panel({.window = "SH_GGJY_DJb",
               .caption = "生化_肝功检验报告单",
               .grid_caption = "生化_肝功检验报告",
               .type = "SB",
               .panel_name = "肝功检验",
               .item_table = "sh_ggjy_xmsz",
               .items_in_xc_order = true,
               .setup_message = "请在肝功检验项目设置中，设置项目",
               .bad_date_icon = dialogs::Icon::Information}),
        panel({.window = "SH_SGJY_DJB",
               .caption = "生化_肾功检验报告单",
               .grid_caption = "生化_肾功检验报告",
               .type = "SC",
               .panel_name = "肾功检验",
               .item_table = "SH_SGJY_XMSZ",
               .setup_message = "请在肾功检验项目设置中，设置项目"}),
        panel({.window = "SH_LZSG_DJB",
               .caption = "离子肾功检验报告单",
               .grid_caption = "生化_离子肾功检验报告",
               .type = "SE",
               .panel_name = "离子肾功",
               .item_table = "sh_lzsgjy_xmsz",
               // Names the panel's own item settings, "离子肾功检验项目设置".
               .setup_message = "请在离子肾功检验项目设置中，设置项目"}),
        panel({.window = "SH_LZJY_DJB",
               .caption = "生化_离子检验报告单",
               .grid_caption = "生化_离子检验报告",
               .type = "SD",
               .panel_name = "离子检验",
               .item_table = "sh_lzjy_xmsz",
               // Names the panel's own item settings, "离子检验项目设置".
               .setup_message = "请在离子检验项目设置中，设置项目"}),
        panel({.window = "SH_XtXzDGC_DJB",
               .caption = "生化_血糖血脂胆固醇报告",
               .grid_caption = "生化_血糖血脂胆固醇报告",
               .type = "SF",
               .panel_name = "血糖血脂胆固醇",
               .item_table = "SH_XTXZDGC_XMSZ",
               .setup_message = "请在血糖检验项目设置中，设置项目"}),
        // The full panel shows its results and bounds as numbers and prints on its own designer;
        // everything else is the family's.
        panel({.window = "SH_Qxjy_dJ",
               .caption = "临床化学检验_生化全项检验登记",
               .grid_caption = "临床化学检验_生化全项检验",
               .type = "SA",
               .panel_name = "生化全项检验",
               .item_table = "Sh_SHQx_XMsZ",
               .items_in_xc_order = true,
               .setup_message = "请在生化检验项目设置中，设置项目",
               .result_grid_columns = panel_result_grid_as_numbers(),
               .report = "SH_QXJY_RPT"}),
        // The reference combination member.
        combination({.window = "SH_zHjY_DJB",
                     .caption = "生化系列_项目组合检验_报告单",
                     .grid_caption = "生化_组合检验报告",
                     .type = "SZ",
                     .item_table = "sh_sf_ck_szb",
                     .defaults = {.sex = "", .submission_form = TypedDateForm::ShortYearMonthDay},
                     .report = "SH_SHXL_JY_RPT"},
                    {.caption = "生化系列检验项目_选项表",
                     .columns = {col("项次", "xc", 600), col("检验项目", "jyxm", 2200), col("表示符号", "bsfh", 1200),
                                 col("单位", "dw", 1000), col("收费标准", "jydj", 1200), col("提示依据", "ts_yj", 1200)}}),
        // The amylase sheets: their own specimen at 新增. The age that chooses a range is read as
        // the number it begins with, as on every member, so a blank age never stops the entry.
        panel({.window = "SH_xYdFM_DjB",
               .caption = "血淀粉酶检验报告单",
               .grid_caption = "血淀粉酶检验报告",
               .type = "SG",
               .panel_name = "血淀粉酶检验",
               .item_table = "Sh_Xdfm_Xmsz",
               .defaults = {.specimen = "血"},
               .setup_message = "请在血淀粉酶项目设置中，设置项目"}),
        panel({.window = "Sh_Ndfm_DjB",
               .caption = "尿淀粉酶检验报告单",
               .grid_caption = "尿淀粉酶检验报告",
               .type = "SH",
               .panel_name = "尿淀粉酶检验",
               .item_table = "Sh_ndfm_Xmsz",
               .defaults = {.specimen = "尿"},
               .setup_message = "请在尿淀粉酶项目设置中，设置项目"}),
        panel({.window = "SH_XNDFM_DJB",
               .caption = "血尿淀粉酶检验",
               .grid_caption = "血尿淀粉酶检验",
               .type = "SI",
               .panel_name = "血、尿淀粉酶检验",
               .item_table = "Sh_XnDfM_XMSZ",
               .defaults = {.specimen = "血、尿"},
               .setup_message = "请在血尿淀粉酶项目设置中，设置项目"}),
        // The reference flag-only member. Each row keeps its item's power of ten for the print,
        // and only the number box is tested before printing.
        flag_only({.window = "Xj_XcG_jyDj",
                   .caption = "血常规检验登记表",
                   .grid_caption = "血常规检验结果",
                   .type = "XB",
                   .panel_name = "血常规检验",
                   .item_table = "Xj_xcg_ck_sf_szb",
                   .defaults = {.specimen = "全血"},
                   .setup_message = "请在血常规检验项目设置中，设置项目",
                   .report = "Xj_XCG_BG_rPt",
                   .items_carry_beishu = true,
                   .print_guard = PrintGuard::TestNumber,
                   .print_refusal = "没有记录，不能打印"}),
        // Serum calcium, iron, zinc and phosphorus: no power of ten; the elderly and child
        // bounds as the item list holds them.
        flag_only({.window = "xj_GTXL_jYdj",
                   .caption = "血清成分检验登记表",
                   .grid_caption = "钙铁锌磷检验结果",
                   .type = "XA",
                   .panel_name = "血清成分检验",
                   .item_table = "Xj_gtxl_ck_sf_szb",
                   .setup_message = "请在血清成分检验项目设置中，设置项目",
                   .report = "XJ_GTXL_BG_RPT",
                   .result_columns = ResultColumns::NoBeishu,
                   .untrimmed_age_bounds = true}),
        // Myocardial enzymes print on the biochemistry sheet under its own laid-out title, set
        // again for every print (their test type's print title) since other sheets title the
        // shared designer their own way.
        flag_only({.window = "QT_XJMP_DJB",
                   .caption = "心肌酶谱_检验报告单",
                   .grid_caption = "心肌酶谱检验结果",
                   .type = "XJ",
                   .panel_name = "心肌酶谱检验",
                   .item_table = "QT_XJMP_XMSZ",
                   .setup_message = "请在心肌酶谱检验项目设置中，设置项目",
                   .report = "SH_SHXL_JY_RPT"}),
        // Coagulation: the blood routine's print test, the minerals' bounds, no power of ten.
        flag_only({.window = "XJ_XnJy_DjB",
                   .caption = "临床检验_血凝检验登记表",
                   .grid_caption = "血凝检验结果",
                   .type = "XC",
                   .panel_name = "凝血象",
                   .item_table = "xj_xnjy_xmsz",
                   .setup_message = "请在血凝检验项目设置中，设置项目",
                   .report = "XJ_XnJy_BG_RPT",
                   .result_columns = ResultColumns::NoBeishu,
                   .untrimmed_age_bounds = true,
                   .print_guard = PrintGuard::TestNumber,
                   .print_refusal = "没有记录，不能打印"}),
        // The reference qualitative member: the first five hepatitis items are the five markers.
        qualitative({.window = "GY_ygwx_JYdj",
                     .caption = "乙肝五项检验登记",
                     .grid_caption = "乙肝五项检验结果",
                     .height_cut_twips = 500,
                     .type = "GA",
                     .panel_name = "乙肝五项",
                     .item_table = "gy_sf_ck_szb",
                     .setup_message = "请在肝炎系列项目设置中，设置检验项目",
                     .picked_day_order = DayOrder::TestNumber,
                     .report = "GY_Ygwx_Rpt",
                     .items_taken = 5}),
        qualitative_item_sets({.window = "GY_GYXL_jydj",
                               .caption = "肝炎系列检验登记",
                               .grid_caption = "肝炎系列检验结果",
                               .type = "GB",
                               .panel_name = "肝炎系列",
                               .item_table = "gy_sf_ck_szb",
                               .setup_message = "请在肝炎系列项目设置中，设置检验项目",
                               .report = "GY_Ygwx_Rpt"},
                              {.options = {{"Op1", "甲乙丙肝检验", 7},
                                           {"Op2", "甲乙丙丁肝", 8},
                                           {"Op3", "甲乙丙丁戊庚", 10},
                                           {"Op4", "自定义选项", 0}},
                               .none_chosen_message = "请选择检验项目后，再添加记录。",
                               .empty_set_message = "点确认，请双击表格添加项目."}),
        qualitative({.window = "QT_FSjy_DJB",
                     .caption = "抗\"O\"类风湿免疫检验报告单",
                     .grid_caption = "抗\"O\"类风湿免疫检验结果",
                     .type = "FS",
                     .panel_name = "风湿系列",
                     .item_table = "QT_FSJY_XMSZ",
                     .setup_message = "请在风湿系列项目设置中，设置检验项目",
                     .report = "QT_FSJY_RPT"}),
        // The hepatitis combination: picked from the hepatitis item list; printed on the hepatitis
        // designer with an empty line of clinical meaning.
        qualitative_combination({.window = "GY_ZHJY_DJB",
                                 .caption = "肝炎系列组合检验_登记表",
                                 .grid_caption = "肝炎系列_组合检验结果",
                                 .height_cut_twips = 500,
                                 .type = "GZ",
                                 .panel_name = "肝炎组合检验",
                                 .item_table = "gy_sf_ck_szb",
                                 .report = "GY_Ygwx_Rpt"},
                                {.caption = "肝炎系列检验项目_选项表",
                                 .columns = {col("项次", "xc", 600), col("检验项目", "jyxm", 2600),
                                             col("表示符号", "bsfh", 1600), col("收费标准", "jydj", 1200)},
                                 .copied = {{"xc", "xc"}, {"jyxm", "jyxm"}, {"bsfh", "bsfh"}, {"jydj", "dj"}},
                                 .values = {{"cdz", kQualitativeNegative}, {"jyxm_sm", "肝炎组合检验"}}}),
        // The susceptibility sheets; the bacilli sheet is the reference member.
        susceptibility({.window = "Vs_GjYm_Djb",
                        .caption = "微生物杆菌_抗生素药敏登记表",
                        .grid_caption = "微生物杆菌_药敏报告",
                        .type = "VA",
                        .item_table = "Vs_gjym_xmSZ",
                        .setup_message = "请在杆菌药敏检验项目设置中，设置项目",
                        .report = "VS_gjJy_Rpt"},
                       {.group_header = "Vs_gjym_xmSZ_H", .bed_number_last = true}),
        susceptibility({.window = "Vs_FFXYm_DjB",
                        .caption = "非发酶_药敏报告单",  // 酶, as the window has always been captioned
                        .grid_caption = "非发酵_药敏报告",
                        .type = "VB",
                        .item_table = "VS_FFXym_xmsz",
                        .setup_message = "请在非发酵菌药敏检验项目设置中，设置项目",
                        .report = "VS_FFxYm_Rpt"},
                       {.group_header = "VS_FFXym_xmsz_H"}),
        susceptibility({.window = "VS_CqYm_DjB",
                        .caption = "肠球药敏报告单",
                        .grid_caption = "肠球_抗生素药敏报告",
                        .type = "VC",
                        .item_table = "vs_cqym_xmsz",
                        .setup_message = "请在肠球药敏检验项目设置中，设置项目",
                        .report = "Vs_CqYm_Rpt"},
                       {.group_header = "vs_cqym_xmsz_H"}),
        susceptibility({.window = "Vs_PTYm_DjB",
                        .caption = "微生物_葡萄药敏登记表",
                        .grid_caption = "微生物葡萄_抗生素药敏报告",
                        .type = "VD",
                        .item_table = "VS_PTym_xmsz",
                        .setup_message = "请在葡萄球菌药敏检验项目设置中，设置项目",
                        .report = "Vs_PtYm_Rpt"},
                       {.group_header = "VS_PTym_xmsz_H"}),
        // Every other organism: one list per organism, its rows and fee chosen with the organism.
        susceptibility({.window = "Vs_QtYm_DjB",
                        .caption = "微生物_其它药敏报告",
                        .grid_caption = "微生物其它_抗生素药敏报告",
                        .type = "VE",
                        .item_table = "Vs_QTym_xmSZ",
                        .setup_message = "请在其它菌类药敏检验项目设置中，设置项目",
                        .report = "VS_QtYm_Rpt"},
                       {.group_header = "Vs_QTym_xmSZ_H"},
                       SheetKind::OrganismSusceptibility, "姓 名"),
        // The user-defined kinds: biochemistry results ranged and flagged as on a panel sheet,
        // immunology results qualitative.
        custom_kind({.window = "SH_ZdY_Jy_DjB",
                     .caption = "生化_自定义检验项目登记表",
                     .grid_caption = "生化_自定义检验项目登记表",
                     .type = "ZB",
                     .item_table = "SH_ZdY_XMSZ_B",
                     .setup_message = "请在自定检验项目设置中，设置项目",
                     .result_grid_columns = panel_result_grid(),
                     .report = "SH_SHXL_JY_RPT",
                     .result_columns = ResultColumns::Full,
                     .fee_zero_without_rows = true},
                    {.kind_table = "SH_ZdY_XMSZ_H"}, SheetKind::CustomKind),
        custom_kind({.window = "MY_XDY_JY_DJB",
                     .caption = "免疫_自定义检验登记表",
                     .grid_caption = "免疫自定义检验结果",
                     .type = "ZM",
                     .item_table = "MY_Zdy_XmSZ_B",
                     .setup_message = "请在免疫自定检验项目设置中，设置项目",
                     .result_grid_columns = {locked(col("项次", "xc", 900)), locked(col("检验项目", "jyxm", 2800)),
                                             locked(col("表示符号", "bsfh", 1800)), qualitative_result(2200)},
                     .report = "QT_FSJY_RPT",
                     .result_columns = ResultColumns::QualitativeNoPanel},
                    {.kind_table = "MY_Zdy_XmSZ_H"}, SheetKind::QualitativeCustomKind),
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
    case ResultColumns::Susceptibility:
        return {"jydh", "xc", "kss", "ksszl", "pd_st", "pd_en", "cdz", "dj"};
    case ResultColumns::QualitativeNoPanel:
        return {"jydh", "xc", "jyxm", "bsfh", "cdz", "dj"};
    }
    return {};
}

const QStringList& header_table_columns() { return header_layout_columns(HeaderLayout::Section); }

QString from_test_type(const QString& own, const QString& of_type, const QString& row, const char* catalogue) {
    // A type without the fact gives none (null): a header then stores NULL, not an empty text.
    if (own.isEmpty()) return of_type.isEmpty() ? QString() : of_type;
    if (own.compare(of_type, Qt::CaseInsensitive) == 0)
        throw std::logic_error(std::string(catalogue) + ": " + row.toStdString() + " repeats its test type's " +
                               own.toStdString());
    return own;
}

const QList<SheetSpec>& sheet_catalogue() {
    static const QList<SheetSpec> catalogue = [] {
        const char* const name = "sheet catalogue";
        return complete_catalogue(make_catalogue(), name, [name](SheetSpec& s, const TestType& t) {
            s.prefix = from_test_type(s.prefix, t.prefix, s.window, name);
            s.display_name = from_test_type(s.display_name, t.display_name, s.window, name);
            s.header_table = from_test_type(s.header_table.text(), t.header_table.text(), s.window, name);
            s.result_table = from_test_type(s.result_table.text(), t.result_table.text(), s.window, name);
        });
    }();
    return catalogue;
}

const SheetSpec* find_sheet(const QString& window) {
    for (const SheetSpec& s : sheet_catalogue())
        if (s.window == window) return &s;
    return nullptr;
}

QStringList windows_entering(const QString& prefix) {
    QStringList out;
    for (const SheetSpec& s : sheet_catalogue())
        if (s.prefix == prefix) out << s.window;
    return out;
}

}  // namespace vellidor::sheets
