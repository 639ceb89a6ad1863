/*
 * Describes, as data, the query windows of the user-defined tests and the registers: their boxes,
 * number prefixes, sort order and report. Small helpers make the boxes; two members come from
 * custom, while the culture and pathology members are filled in field by field. The list is built
 * on the first call of register_query_members, which hands the report names to resolve_reports
 * before anyone sees it. fixed_entries supplies the pick lists whose entries never change.
 */
#include "analysis/register_query_catalogue.h"

#include "reports/register_reports.h"

namespace vellidor::analysis {

namespace {

using Kind = PanelField::Kind;
using List = PanelField::List;

// The number i becomes part of the box's name and says nothing of its place in the list. Captions
// are read as UTF-8 because they hold Chinese text; column names must stay plain Latin-1.
PanelField text(int i, const char* caption, const char* column, Kind kind = Kind::Text) {
    return {QStringLiteral("Text1_%1").arg(i), QString::fromUtf8(caption), QString::fromLatin1(column), kind, List::None};
}
// With the default List::None the box names no pick list, as with the test item box Combo_7.
PanelField combo(int i, const char* caption, const char* column, List list = List::None) {
    return {QStringLiteral("Combo_%1").arg(i), QString::fromUtf8(caption), QString::fromLatin1(column), Kind::Combo, list};
}

// The sheet header's boxes shared by the user-defined tests and the registers.
QList<PanelField> header_fields() {
    // Uses Text1_0 to Text1_7 and Combo_0 to Combo_6, so boxes a member appends must be numbered
    // from 8 and 7 on. The order of entries is not that of the numbers: Combo_6 stands before
    // Combo_3.
    return {text(0, "检验单号", "jydh"),         text(1, "患者姓名", "hzxm"),
            text(2, "年龄", "nl"),               combo(0, "", "sy", List::AgeUnits),
            combo(1, "性别", "xb", List::Sexes), combo(2, "病区名称", "bmmc", List::Wards),
            text(3, "病 例 号", "blh"),          combo(6, "送检材料", "sjcl", List::Materials),
            combo(3, "送检医生", "sjys", List::Doctors), text(4, "病 床 号", "bch"),
            text(5, "临床诊断", "lczd"),         combo(4, "检 验 者", "jyz", List::Testers),
            combo(5, "校 对 者", "jdz", List::Checkers), text(6, "送检时间", "sjrq"),
            text(7, "", "prt")};
}

// Arguments are all plain strings apart from the grid, so two swapped ones still compile; the
// order is window, caption, prefix, grid, grid caption, sort order, report, title table.
RegisterQueryMember custom(const char* window, const char* caption, const char* prefix, ResultGrid grid,
                         const char* grid_caption, const char* order, const char* report, const char* titles) {
    RegisterQueryMember s;
    s.window = QString::fromLatin1(window);
    s.caption = QString::fromUtf8(caption);
    // A single kind with nothing to choose between: just the prefix is filled, the other three
    // strings stay empty.
    s.kinds = {{{}, {}, QString::fromLatin1(prefix), {}}};
    s.fields = header_fields();
    s.fields << combo(7, "按\"新增\"后,请选择检验项目种类:", "jyxm_ms");
    s.results = grid;
    s.grid_caption = QString::fromUtf8(grid_caption);
    s.patients_table = QStringLiteral("hz_sftj_rpt");
    s.order = QString::fromLatin1(order);
    s.report = QString::fromLatin1(report);
    s.title_table = QString::fromLatin1(titles);
    return s;
}

QList<RegisterQueryMember> make_members() {
    QList<RegisterQueryMember> out;
    // Sorting on the first ten characters of bgrq lets the number decide among sheets that share
    // them, whatever follows in bgrq. The next member sorts on the whole value, so there the
    // number decides only between equal report times.
    out << custom("SH_ZDyjY_CX", "生化_自定义检验查询", "ZB", ResultGrid::Numeric, "生化_自定义检验项目登记表",
                  "substr(bgrq, 1, 10), jydh", "SH_SHXL_JY_RPT", "SH_ZdY_XMSZ_H");
    out << custom("MY_ZdYjY_CX", "免疫自定义检验查询", "ZM", ResultGrid::Qualitative, "免疫自定义检验结果",
                  "bgrq, jydh", "QT_FSJY_RPT", "MY_Zdy_XmSZ_H");

    RegisterQueryMember culture;
    culture.window = QStringLiteral("VS_ZdYJy_CX");
    culture.caption = QStringLiteral("微生物—自定义检验项目查询");
    // Two kinds share this window, told apart by the prefixes VY and VZ. Each brings its own
    // result caption, while the result box Text1_8 below has an empty one.
    culture.kinds = {{QStringLiteral("Option1"), QStringLiteral("分泌物检验"), QStringLiteral("VY"), QStringLiteral("检验结果:")},
                     {QStringLiteral("Option2"), QStringLiteral("真菌培养"), QStringLiteral("VZ"), QStringLiteral("培养结果:")}};
    culture.fields = header_fields();
    // The result is text in the column jyjg of the header's own fields, so no result grid or grid
    // caption is set for this member.
    culture.fields << combo(7, "检验项目:", "jyxm_ms") << text(8, "", "jyjg", Kind::Lines) << text(9, "", "btmc");
    culture.patients_table = QStringLiteral("vs_ZHTJ_RpT");
    culture.order = QStringLiteral("jyxm_ms, hzxm, bgrq, jydh");
    culture.print = RegisterPrint::TextResult;
    culture.report = QStringLiteral("QT_ZdY_TSJY_Rpt");
    out << culture;

    RegisterQueryMember pathology;
    pathology.window = QStringLiteral("QT_BLZD_CxTjB");
    pathology.caption = QStringLiteral("病理诊断查询统计表");
    pathology.kinds = {{{}, {}, QStringLiteral("BL"), {}}};
    // Written out in full instead of starting from header_fields, because the columns differ: sjdw
    // stands for bmmc and zyh for blh, bfh is added and there is no checker. Text1_8 and Text1_9
    // come before Text1_7 in the list.
    pathology.fields = {text(0, "病理编号", "jydh"),           text(1, "病人姓名", "hzxm"),
                        text(2, "年龄", "nl"),                 combo(0, "", "sy", List::AgeUnits),
                        combo(1, "性别", "xb", List::Sexes),   combo(2, "送检单位", "sjdw", List::Wards),
                        text(3, "住 院 号", "zyh"),            text(4, "病    房", "bfh"),
                        text(5, "病 床 号", "bch"),            combo(3, "送检医师", "sjys", List::Doctors),
                        text(6, "送检时间", "sjrq"),           combo(4, "主治医师", "jyz", List::Testers),
                        combo(5, "送检标本", "sjcl", List::Materials), text(8, "病理诊断:", "jyjg", Kind::Lines),
                        text(9, "备  注:", "beizhu", Kind::Lines), text(7, "", "prt")};
    pathology.ward_caption = QStringLiteral("送检单位：");
    pathology.doctor_caption = QStringLiteral("送检医师：");
    pathology.patient_caption = QStringLiteral("病人姓名：");
    // Must name the same column as the box Combo_2 above and the first sort key below; the shared
    // header fields keep the ward in bmmc instead.
    pathology.ward_column = QStringLiteral("sjdw");
    pathology.order = QStringLiteral("sjdw, sjys, hzxm, bgrq, jydh");
    pathology.print = RegisterPrint::Pathology;
    pathology.report = QStringLiteral("Qt_BLzd_Rpt");
    pathology.statistics = true;
    out << pathology;
    return out;
}

}  // namespace

// Wards, doctors, materials, testers and checkers fall through to an empty list, as does
// List::None, so an empty answer means no fixed entries, not that the box has none.
QStringList fixed_entries(PanelField::List list) {
    if (list == List::AgeUnits) return {QStringLiteral("岁"), QStringLiteral("月"), QStringLiteral("天")};
    if (list == List::Sexes) return {QStringLiteral("男"), QStringLiteral("女")};
    return {};
}

const QList<RegisterQueryMember>& register_query_members() {
    // Built once, on the first call, and kept until the program ends, so references to the list
    // and its members stay valid. Should building throw, nothing is kept and the next call starts
    // over.
    static const QList<RegisterQueryMember> members = [] {
        QList<RegisterQueryMember> out = make_members();
        // The names are gathered first so that one call resolves the reports of the whole
        // catalogue; a member added to make_members is included without further change.
        QStringList reports;
        for (const RegisterQueryMember& m : out) reports << m.report;
        reports::resolve_reports(reports, "record query catalogue");
        return out;
    }();
    return members;
}

}  // namespace vellidor::analysis
