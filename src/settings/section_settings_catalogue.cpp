/*
 * Builds the fixed descriptions of the section settings windows as plain data: names, captions,
 * tables, header boxes and grid columns. Small helpers make the columns and boxes,
 * make_custom_kinds() and make_antibiotic_lists() put them together, and each catalogue function
 * keeps its result in a static list built on the first call. The find functions return pointers
 * into those lists. Table names go into the SQL of settings_store.cpp as they stand, so a change
 * here changes the statements run there.
 */
#include "settings/section_settings_catalogue.h"

#include "common/antibiotic_classes.h"

namespace vellidor::settings {

namespace {

using grid::GridColumn;

// Captions may hold Chinese text and are read as UTF-8; field names are plain ASCII. The field
// alone decides the number flag: "jydj" gives a number column, "zc_st" a text column.
GridColumn col(const char* caption, const char* field) {
    GridColumn c;
    c.caption = QString::fromUtf8(caption);
    c.field = QString::fromLatin1(field);
    // 项次 and the fees are numbers in their tables; names, bounds and breakpoints are texts.
    c.number = c.field == QLatin1String("xc") || c.field == QLatin1String("jydj");
    return c;
}

// The kind code of a list row: filled by the window, never typed.
GridColumn kind_code_column(const char* caption) {
    // Though hidden, the column belongs in the list: xmbh ties a list row to its kind, and
    // kind_rows_source() selects by it.
    GridColumn c = col(caption, "xmbh");
    c.hidden = true;
    c.locked = true;
    return c;
}

HeaderBox box(int index, const char* field, int line, const char* label) {
    HeaderBox b;
    b.index = index;
    b.field = QString::fromLatin1(field);
    b.line = line;
    b.label = QString::fromUtf8(label);
    return b;
}

// Has no label, so the accessible name is what identifies the box.
HeaderBox kind_code_box() {
    HeaderBox b;
    b.index = 0;
    b.field = QStringLiteral("xmbh");
    b.accessible = QStringLiteral("项目编号");
    b.kind_code = true;
    return b;
}

// Both callers pass 0 as the new value, so a new header row starts with a fee of 0 rather than an
// empty one.
HeaderBox fee_box(int index, int line, const QVariant& new_value) {
    HeaderBox b = box(index, "sfbz", line, "收费标准:");
    b.after = QStringLiteral("元");
    b.number = true;
    b.new_value = new_value;
    return b;
}

// Read while the catalogues are being built, so the first call to a catalogue function has to come
// after static initialization.
const QString kReportTitle = QStringLiteral("细菌鉴定及药敏报告单");

QList<CustomKindSpec> make_custom_kinds() {
    QList<CustomKindSpec> list;

    CustomKindSpec biochemistry;
    // Refers to the layout inside biochemistry. The list takes a copy, so everything must be set
    // before the append; the same holds for the kinds below.
    HeaderListSpec& b = biochemistry.layout;
    b.window = QStringLiteral("SH_ZdY_jY_XMSZ");
    b.caption = QStringLiteral("生化＿自定义检验项目");
    b.grid_caption = QStringLiteral("生化＿自定义检验项目设置");
    b.header_table = QStringLiteral("SH_ZdY_XMSZ_H");
    b.list_table = QStringLiteral("SH_ZdY_XMSZ_B");
    b.boxes = {kind_code_box(), box(1, "btmc", 0, "报表标题:"), box(2, "xmmc", 0, "检验项目种类:")};
    // The bounds come in four pairs, general, 女, 老年 and 儿童, each a start and an end field. col()
    // leaves them as text; only xc and jydj are numbers here.
    b.columns = {col("项次", "xc"),         col("项目", "jyxm"),         col("符号", "bsfh"),
                 col("单位", "dw"),         col("价格", "jydj"),         col("初值", "zc_st"),
                 col("终值", "zc_en"),      col("女初", "woman_st"),     col("女终", "woman_en"),
                 col("老年初", "oldman_st"), col("老年终", "oldman_en"), col("儿童初", "child_st"),
                 col("儿童终", "child_en"), kind_code_column("项目种类")};
    b.height_cut_twips = 500;
    // This is the only kind with range columns, so the only one where 确认 has a basis to set.
    biochemistry.range_basis = true;
    list << biochemistry;

    CustomKindSpec immunology;
    HeaderListSpec& m = immunology.layout;
    m.window = QStringLiteral("MY_ZDy_jY_XMSZ");
    m.caption = QStringLiteral("免疫_自定义检验项目设置");
    m.grid_caption = QStringLiteral("免疫_自定义检验项目设置");
    m.header_table = QStringLiteral("MY_Zdy_XmSZ_H");
    m.list_table = QStringLiteral("MY_Zdy_XmSZ_B");
    m.boxes = {kind_code_box(), box(1, "btmc", 0, "报表标题:"), box(2, "xmmc", 0, "检验项目类别:")};
    m.columns = {col("项次", "xc"), col("项目", "jyxm"), col("符号", "bsfh"), kind_code_column("项目编号"),
                 col("收费标准", "jydj")};
    m.height_cut_twips = 500;
    list << immunology;

    CustomKindSpec organisms;
    HeaderListSpec& o = organisms.layout;
    o.window = QStringLiteral("Vs_QtYm_XmSz");
    o.caption = QStringLiteral("微生物_其它菌类鉴定及药敏设置");
    o.grid_caption = QStringLiteral("微生物其它菌_抗生素药敏设置");
    o.header_table = QStringLiteral("Vs_QTym_xmSZ_H");
    o.list_table = QStringLiteral("Vs_QTym_xmSZ");
    HeaderBox title = box(1, "btmc", 0, "报表标题:");
    // Unlike the two kinds above, this one fills in the title, name and fee of a new header row;
    // the organism's name is left for the user.
    title.new_value = kReportTitle;
    HeaderBox name = box(2, "xmmc", 0, "检验项目:");
    name.new_value = QStringLiteral("其它菌类鉴定及药敏");
    // Lines count from 0, so this box stands alone on the second header line and takes its whole
    // width.
    HeaderBox organism = box(4, "jm", 1, "菌   名:");
    organism.wide = true;
    o.boxes = {kind_code_box(), title, name, fee_box(3, 0, 0), organism};
    o.columns = {col("项次", "xc"),        col("抗生素名称", "kss"), col("抗生素种类", "ksszl"),
                 col("判定点Ｒ", "pd_st"), col("判定点S", "pd_en"),  kind_code_column("项目编号")};
    o.height_cut_twips = 500;
    organisms.antibiotics = true;
    list << organisms;

    return list;
}

// 项次, 抗生素名称, 抗生素种类, 判定点Ｒ, 判定点S, 项目种类: the columns of every group list.
QList<GridColumn> group_columns() {
    // Here xmbh comes from col() and not from kind_code_column(), so it is not set hidden or
    // locked as in the lists of user-defined kinds.
    return {col("项次", "xc"),        col("抗生素名称", "kss"), col("抗生素种类", "ksszl"),
            col("判定点Ｒ", "pd_st"), col("判定点S", "pd_en"),  col("项目种类", "xmbh")};
}

AntibioticListSpec group(const char* window, const char* caption, const char* grid_caption, const char* header_table,
                         const char* list_table, const char* code, const char* item_name) {
    AntibioticListSpec s;
    HeaderListSpec& l = s.layout;
    l.window = QString::fromLatin1(window);
    l.caption = QString::fromUtf8(caption);
    l.grid_caption = QString::fromUtf8(grid_caption);
    l.header_table = QString::fromLatin1(header_table);
    l.list_table = QString::fromLatin1(list_table);
    // Not kind_code_box(): the code of a group is fixed, so kind_code stays false and a new header
    // row starts with it, for example "VSGJ" in the window "Vs_gjym_XmSz".
    HeaderBox code_box;
    code_box.index = 0;
    code_box.field = QStringLiteral("xmbh");
    code_box.accessible = QStringLiteral("项目编号");
    code_box.new_value = QString::fromLatin1(code);
    HeaderBox title = box(1, "btmc", 0, "报表标题:");
    title.label_name = QStringLiteral("Label1_0");
    title.new_value = kReportTitle;
    HeaderBox name = box(2, "xmmc", 0, "检验项目:");
    name.label_name = QStringLiteral("Label1_1");
    name.new_value = QString::fromUtf8(item_name);
    HeaderBox fee = fee_box(3, 0, 0);
    fee.label_name = QStringLiteral("Label1_2");
    fee.after_name = QStringLiteral("Label1_3");
    l.boxes = {code_box, title, name, fee};
    l.columns = group_columns();
    s.drop_down_field = QStringLiteral("kss");
    s.drop_down = antibiotic_master_source();
    // Needs both kss and ksszl among the columns: the name is picked in the first and its class
    // goes into the second.
    s.fill_class = true;
    return s;
}

// Each of the four groups has its own header and list table, so their rows never mix; the master
// list comes last and is built by hand because it has no header.
QList<AntibioticListSpec> make_antibiotic_lists() {
    QList<AntibioticListSpec> list;
    list << group("Vs_gjym_XmSz", "杆菌_药敏抗生素设置", "微生物＿杆菌鉴定及药敏项目设置", "Vs_gjym_xmSZ_H",
                  "Vs_gjym_xmSZ", "VSGJ", "杆菌鉴定及药敏");
    list << group("VS_FFX_XmSz", "微生物非发酵抗生素药敏设置", "微生物非发酵抗生素药敏设置", "VS_FFXym_xmsz_H",
                  "VS_FFXym_xmsz", "VSFFX", "非发酵菌鉴定及药敏");
    list << group("Vs_Ptym_Xmsz", "微生物葡萄_抗生素药敏设置", "微生物葡萄_抗生素药敏设置", "VS_PTym_xmsz_H",
                  "VS_PTym_xmsz", "VSPT", "葡萄球菌鉴定及药敏");
    list << group("Vs_CqYm_Xmsz", "微生物肠球_抗生素药敏设置", "微生物肠球_抗生素药敏设置", "vs_cqym_xmsz_H",
                  "vs_cqym_xmsz", "VScQ", "肠球菌鉴定及药敏");

    // header_table and boxes stay empty, which marks a window without header. fill_class stays
    // false, since this list is itself where the classes come from.
    AntibioticListSpec master;
    HeaderListSpec& l = master.layout;
    l.window = QStringLiteral("Vs_YPZHSZ_RpT");
    l.caption = QStringLiteral("微生物_抗生素综合设置");
    l.grid_caption = QStringLiteral("微生物_抗生素综合设置");
    l.list_table = QStringLiteral("VS_KSS_XMSZ");
    l.columns = {col("项次", "xc"), col("抗生素种类", "ksszl"), col("抗生素名称", "kss"), col("项目种类", "xmbh")};
    master.drop_down_field = QStringLiteral("ksszl");
    // Each class once; a class of blanks is no class.
    master.drop_down = {QStringLiteral("SELECT DISTINCT ksszl FROM VS_KSS_XMSZ WHERE TRIM(ksszl) <> ? ORDER BY ") +
                            antibiotic_class_order(),
                        {QStringLiteral("")}};
    // The drop-down reads the same table that this window edits, so without reading it again a
    // class just stored would not be offered.
    master.reread_drop_down = true;
    list << master;
    return list;
}

}  // namespace

// A row whose ksszl is NULL drops out as well, because a comparison with NULL is never true.
// Within a class the rows follow xc.
db::Query antibiotic_master_source() {
    return {QStringLiteral("SELECT DISTINCT * FROM VS_KSS_XMSZ WHERE TRIM(ksszl) <> ? ORDER BY %1, xc")
                .arg(antibiotic_class_order()),
            {QStringLiteral("")}};
}

const QList<CustomKindSpec>& custom_kind_catalogue() {
    // Built once and never changed afterwards, so pointers to its elements stay valid until the
    // program ends.
    static const QList<CustomKindSpec> list = make_custom_kinds();
    return list;
}

const QList<AntibioticListSpec>& antibiotic_list_catalogue() {
    static const QList<AntibioticListSpec> list = make_antibiotic_lists();
    return list;
}

// The name must match exactly, including case. The result points into the static catalogue: don't
// delete it, and expect null for a name that is not listed.
const CustomKindSpec* find_custom_kind(const QString& window) {
    for (const CustomKindSpec& s : custom_kind_catalogue())
        if (s.layout.window == window) return &s;
    return nullptr;
}

const AntibioticListSpec* find_antibiotic_list(const QString& window) {
    for (const AntibioticListSpec& s : antibiotic_list_catalogue())
        if (s.layout.window == window) return &s;
    return nullptr;
}

}  // namespace vellidor::settings
