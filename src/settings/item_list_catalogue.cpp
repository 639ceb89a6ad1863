/*
 * Holds the item-list windows as data: each ItemListSpec gives a window's names, table, query,
 * grid columns and switches. The small builders col, bounds and panel_columns make the columns,
 * panel and master add what their family shares, and three make_ functions gather the rows into
 * lists. Each list is built on first use, kept for the life of the program and handed out by
 * reference, and find_item_list searches all three by window name. The forms look grid columns up
 * by field name, so the field strings matter beyond display.
 */
#include "settings/item_list_catalogue.h"

namespace vellidor::settings {

namespace {

using grid::GridColumn;
using grid::NumberFormat;

constexpr auto kGeneral = NumberFormat::GeneralNumber;
constexpr auto kNone = NumberFormat::None;

// Captions hold Chinese text and are read as UTF-8, while field names are plain ASCII. The number
// test ignores case because the lists spell their fields differently: JYdj is marked as a number
// just like jydj.
GridColumn col(const char* caption, const char* field, NumberFormat format = kNone) {
    GridColumn c;
    c.caption = QString::fromUtf8(caption);
    c.field = QString::fromLatin1(field);
    c.format = format;
    // 项次 and the fees are stored as numbers (INTEGER, REAL) and take nothing else; the bounds and
    // the power of ten are texts in their tables and stay free.
    c.number = c.field.compare(QLatin1String("xc"), Qt::CaseInsensitive) == 0 ||
               c.field.compare(QLatin1String("jydj"), Qt::CaseInsensitive) == 0;
    return c;
}

// The eight bounds, each with its format (none where a list gives none).
QList<GridColumn> bounds(const QList<NumberFormat>& formats = {}) {
    // The two arrays run in parallel, captions[i] heading fields[i], so an entry moved in one must
    // move in the other.
    static const char* const captions[] = {"初值", "终值", "女初值", "女终值", "老年初", "老年终", "儿童初", "儿童终"};
    static const char* const fields[] = {"zc_st", "zc_en", "woman_st", "woman_en",
                                         "oldman_st", "oldman_en", "child_st", "child_en"};
    QList<GridColumn> out;
    // Past the end of formats, value returns kNone, so a short list formats only the leading
    // bounds: with {kGeneral}, zc_st is a general number and i = 1 to 7 stay plain.
    for (int i = 0; i < 8; ++i) out << col(captions[i], fields[i], formats.value(i, kNone));
    return out;
}

// 项次, 检验项目, 符号, 单位, 单价 and the bounds: the panel item settings' order (unit first).
QList<GridColumn> panel_columns(const QList<NumberFormat>& bound_formats = {}) {
    // 项次 has to stay first, because make_item_settings changes the field of columns[0] for one
    // list.
    return QList<GridColumn>{col("项次", "xc"), col("检验项目", "jyxm"), col("符号", "bsfh"), col("单位", "dw"),
                             col("单价", "jydj")} +
           bounds(bound_formats);
}

// The pick column and the range basis are switched on for each panel; a window that differs has
// its members changed after the call.
ItemListSpec panel(const char* window, const char* caption, const char* grid_caption, const char* table,
                   QList<GridColumn> columns) {
    ItemListSpec s;
    s.window = QString::fromLatin1(window);
    s.caption = QString::fromUtf8(caption);
    s.grid_caption = QString::fromUtf8(grid_caption);
    s.table = QString::fromLatin1(table);
    // The query text is made from s.table, which must therefore be assigned first.
    // ItemSettingsForm runs the same query again on 确认 and numbers the rows in its order, so the
    // row with the third-lowest idh gets xc 3, whatever number was typed.
    s.record_source = {QStringLiteral("SELECT * FROM %1 ORDER BY idh").arg(s.table.text()), {}, s.table};
    s.data_control = QStringLiteral("AdoprimaryRS");
    s.columns = std::move(columns);
    s.pick_column = true;
    s.range_basis = true;
    return s;
}

QList<ItemListSpec> make_item_settings() {
    // The liver panel's formats: 初值, 女终值 and 老年初 as general numbers.
    const QList<NumberFormat> panel_formats{kGeneral, kNone, kNone, kGeneral, kGeneral};
    QList<ItemListSpec> list;
    list << panel("SH_GGJY_XMSz", "生化系列_肝功检验设置", "肝功检验项目设置", "sh_ggjy_xmsz", panel_columns(panel_formats));
    ItemListSpec kidney = panel("SH_SGjy_XMsz", "生化系列-肾功检验项目设置", "肾功检验项目设置", "SH_SGJY_XMSZ",
                                panel_columns(panel_formats));
    // Set before the row is appended: the list stores a copy, which a later change to kidney would
    // not reach.
    kidney.default_button_font = true;
    list << kidney;
    list << panel("SH_LZjy_XMSZ", "生化-离子检验项目设置", "离子检验项目设置", "sh_lzjy_xmsz", panel_columns(panel_formats));
    list << panel("SH_LzSGjy_XMSZ", "生化-离子肾功检验项目设置", "离子肾功检验项目设置", "sh_lzsgjy_xmsz",
                  panel_columns(panel_formats));
    list << panel("SH_xTXzDGC_xmsz", "生化—血糖血脂胆固醇设置", "血糖血脂胆固醇检验项目设置", "SH_XTXZDGC_XMSZ",
                  panel_columns(panel_formats));
    list << panel("Sh_SHQX_XmSz", "生化全项检验_项目设置", "生化全项_检验项目设置", "Sh_SHQx_XMsZ", panel_columns());
    list << panel("SH_XdfM_XMsZ", "血淀粉酶项目设置", "血淀粉酶设置", "Sh_Xdfm_Xmsz", panel_columns());
    ItemListSpec urine = panel("SH_NDFM_xMsZ", "尿淀粉酶设置", "尿淀粉酶项目设置", "Sh_ndfm_Xmsz", panel_columns());
    urine.dialog_frame = true;
    list << urine;
    list << panel("SH_XnDfM_XmSz", "血、尿淀粉酶设置", "血、尿淀粉酶设置", "Sh_XnDfM_XMSZ", panel_columns());
    ItemListSpec enzymes = panel("QT_XJMP_XMSZ", "心肌酶谱项目设置", "心肌酶谱检验项目设置", "QT_XJMP_XMSZ",
                                 panel_columns());
    // Only the spelling of the field changes; the number flag that col set for xc stays true.
    enzymes.columns[0].field = QStringLiteral("XC");
    enzymes.pick_column = false;  // names and every other cell are typed
    list << enzymes;
    return list;
}

// Unlike panel, this leaves pick_column false, as the item names are typed here, and lets the
// caller drop the range basis.
ItemListSpec master(const char* window, const char* caption, const char* grid_caption, const char* table,
                    QList<GridColumn> columns, bool range_basis = true) {
    ItemListSpec s;
    s.window = QString::fromLatin1(window);
    s.caption = QString::fromUtf8(caption);
    s.grid_caption = QString::fromUtf8(grid_caption);
    s.table = QString::fromLatin1(table);
    // Reading in xc order puts the highest stored number last, and MasterItemListForm counts on
    // from the last row when it adds one.
    s.record_source = {QStringLiteral("SELECT * FROM %1 ORDER BY xc").arg(s.table.text()), {}, s.table};
    s.data_control = QStringLiteral("AdoprimaryRS");
    s.columns = std::move(columns);
    s.range_basis = range_basis;
    return s;
}

QList<ItemListSpec> make_master_lists() {
    QList<ItemListSpec> list;
    // The panel windows' pick column offers the items of this table. A picked item is copied by
    // field name, so it does no harm that price and unit stand in the other order here.
    list << master("SH_qxjy_XMsz", "生化系列检验_检验项目及收费标准", "生化系列检验项目及收费标准表", "sh_sf_ck_szb",
                   QList<GridColumn>{col("项次", "xc"), col("检验项目", "jyxm"), col("符  号", "bsfh"),
                                     col("单价", "jydj", NumberFormat::Currency), col("单位", "dw")} +
                       bounds());
    list << master("XJ_XcG_XMsZ", "血检_血常规检验项目_收费标准", "血检_血常规验项目及收费标准表", "Xj_xcg_ck_sf_szb",
                   QList<GridColumn>{col("项次", "xc"), col("检验项目", "jyxm"), col("符号", "bsfh"),
                                     col("单价", "jydj", kGeneral), col("10n次幂", "beishu"), col("单位", "dw")} +
                       bounds());
    // Four formats for eight bounds: zc_st, zc_en and woman_en are general numbers, woman_st is
    // Standard, and the old-age and child bounds have none.
    list << master("XJ_GtXl_XMSZ", "血检_钙铁锌磷_项目及收费设置", "血清检验项目及收费标准表", "Xj_gtxl_ck_sf_szb",
                   QList<GridColumn>{col("项次", "xc"), col("检验项目", "jyxm"), col("符号", "bsfh"),
                                     col("单价", "jydj", kGeneral), col("单位", "dw")} +
                       bounds({kGeneral, kGeneral, NumberFormat::Standard, kGeneral}));
    list << master("XJ_XnJy_XmSz", "临床化学检验_血凝检验项目设置", "血凝检验项目及收费标准表", "xj_xnjy_xmsz",
                   QList<GridColumn>{col("项次", "xc"), col("检验项目", "jyxm"), col("符号", "bsfh"),
                                     col("单价", "jydj", kGeneral), col("单位", "dw")} +
                       bounds({kGeneral}));
    // This list has no bound columns, so range_basis is false and 确认 writes the typed rows without
    // a second pass over them.
    list << master("GY_Xljy_XMsz", "肝炎系列_检验项目及收费标准_设置", "肝炎系列检验项目及收费标准（注意录入顺序）",
                   "gy_sf_ck_szb",
                   {col("项次", "xc"), col("检验项目", "jyxm"), col("表示符号", "bsfh"), col("检验单价", "jydj", kGeneral)},
                   false);
    return list;
}

QList<ItemListSpec> make_simple_lists() {
    QList<ItemListSpec> list;
    // This list is read by idh and has no bounds; pick_column and range_basis keep their default
    // of false.
    ItemListSpec rheumatism;
    rheumatism.window = QStringLiteral("Qt_FSJY_XmSz");
    rheumatism.caption = QString::fromUtf8("风湿类检验项目及收费标准");
    rheumatism.grid_caption = QString::fromUtf8("风湿类检验项目设置");
    rheumatism.table = QStringLiteral("QT_FSJY_XMSZ");
    rheumatism.record_source = {QStringLiteral("SELECT * FROM QT_FSJY_XMSZ ORDER BY idh"), {}, rheumatism.table};
    rheumatism.data_control = QStringLiteral("AdoprimaryRS");
    rheumatism.columns = {col("项次", "xc"), col("检验项目", "jyxm"), col("符号", "bsfh"), col("单价", "jydj", kGeneral)};
    list << rheumatism;

    // The culture and secretion lists have no idh: they are read, and renumbered, in xc order.
    auto register_list = [](const char* window, const char* caption, const char* table) {
        ItemListSpec s;
        s.window = QString::fromLatin1(window);
        s.caption = QString::fromUtf8(caption);
        s.grid_caption = s.caption;
        s.table = QString::fromLatin1(table);
        s.record_source = {QStringLiteral("SELECT * FROM %1 ORDER BY xc").arg(s.table.text()), {}, s.table};
        s.data_control = QStringLiteral("Adodc_Body_General");
        // XMBH is not one of the number fields, so codes are not held to numeric input.
        s.columns = {col("项次", "xc"), col("报表标题", "BTMC"), col("项目名称", "jyxm"), col("单价", "JYdj"),
                     col("项目代码", "XMBH")};
        s.wrap_cell_pointer = true;
        return s;
    };
    list << register_list("VS_ZJPY_XMSZ", "真菌类培养项目设置", "QT_Zdy_XmSz_B");
    list << register_list("VS_FMW_JY_XmSz", "分泌物检验项目设置", "VS_FmW_JY_XmSZ");
    return list;
}

}  // namespace

// The static is initialised once, even with several threads calling, and is const, so references
// and pointers to its rows stay valid until the program ends.
const QList<ItemListSpec>& item_settings_catalogue() {
    static const QList<ItemListSpec> list = make_item_settings();
    return list;
}

const QList<ItemListSpec>& master_item_list_catalogue() {
    static const QList<ItemListSpec> list = make_master_lists();
    return list;
}

const QList<ItemListSpec>& simple_item_list_catalogue() {
    static const QList<ItemListSpec> list = make_simple_lists();
    return list;
}

const ItemListSpec* find_item_list(const QString& window) {
    // The loop runs over addresses, so no list is copied and the result points into the catalogue
    // itself; the caller must not delete it. The comparison is case-sensitive: SH_LZJY_XMSZ does
    // not find SH_LZjy_XMSZ.
    for (const auto* catalogue : {&item_settings_catalogue(), &master_item_list_catalogue(), &simple_item_list_catalogue()})
        for (const ItemListSpec& s : *catalogue)
            if (s.window == window) return &s;
    return nullptr;
}

}  // namespace vellidor::settings
