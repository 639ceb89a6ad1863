/*
 * Builds the fixed table that drives the case analysis windows: for each window its captions, the
 * kind of its rows, its comparison report and the types the user can choose. Short builder
 * functions turn rows of literals into types, make_members() assembles the windows, and
 * case_analysis_members() passes the report names through resolve_reports() before it hands the
 * list out. A type stores just its header table; test_type() uses that name to reach the result
 * table, print title and reprint designer kept with the test types. The list is static and
 * constant, so callers can keep pointers into it and compare them by address.
 */
#include "analysis/case_analysis_catalogue.h"

#include "reports/comparison_reports.h"
#include "reports/register_reports.h"

#include <stdexcept>

namespace vellidor::analysis {

namespace {

// Follows a type's stem to make the comparison title: the stem 血常规 gives 血常规_患者检验对照分析表.
const QString kComparisonSuffix = QStringLiteral("_患者检验对照分析表");

// Builds a type that has a comparison title and no susceptibility designer. The Qualitative
// hepatitis window uses it too, so the name says nothing about the member's kind.
CaseAnalysisType numeric(const char* entry, const char* header, const char* caption, const char* find_caption,
                         const char* stem) {
    // Designated initializers must follow the declaration order of CaseAnalysisType, so reordering
    // its fields means reordering them here and in group().
    return CaseAnalysisType{.entry = QString::fromUtf8(entry),
                            .header_table = header,
                            .caption_after_type = QString::fromUtf8(caption),
                            .caption_after_find = QString::fromUtf8(find_caption),
                            .comparison_title = QString::fromUtf8(stem) + kComparisonSuffix};
}

// A biochemistry type: its captions are the stem with "_临床化学检验" and "_临床化学检验结果".
CaseAnalysisType chemistry(const char* entry, const char* header, const char* stem,
                           const char* caption_stem = nullptr, const char* find_stem = nullptr) {
    const QString e = QString::fromUtf8(entry);
    // The captions start from the entry text unless a caption stem is given, and the caption after
    // 查询 falls back to the one after picking. For 组合检验 the stems are 组合检验 and 生化组合, giving
    // 组合检验_临床化学检验 and then 生化组合_临床化学检验结果; 钙铁锌磷 passes neither and uses its entry for both.
    const QString c = caption_stem ? QString::fromUtf8(caption_stem) : e;
    const QString f = find_stem ? QString::fromUtf8(find_stem) : c;
    // The third argument reaches just the comparison title; the two empty captions are replaced
    // below.
    CaseAnalysisType t = numeric(entry, header, "", "", stem);
    t.caption_after_type = c + QStringLiteral("_临床化学检验");
    t.caption_after_find = f + QStringLiteral("_临床化学检验结果");
    return t;
}

// A susceptibility type shows one caption after picking and after 查询, for example 杆菌_抗生素药敏结果, and
// keeps an empty comparison title because its window has no comparison.
CaseAnalysisType group(const char* entry, const char* header, const char* report, bool by_place_first = false) {
    const QString caption = QString::fromUtf8(entry) + QStringLiteral("_抗生素药敏结果");
    return CaseAnalysisType{.entry = QString::fromUtf8(entry),
                            .header_table = header,
                            .caption_after_type = caption,
                            .caption_after_find = caption,
                            .susceptibility_report = QString::fromLatin1(report),
                            .by_place_first = by_place_first};
}

// The order of the types is their order in the window's type box. An entry must be unique within
// its member, since find_type() returns the first match, but may recur in another: 组合检验 stands for
// SH_ZHJY_H in the first window and GY_ZhJy_H in the second.
QList<CaseAnalysisMember> make_members() {
    CaseAnalysisMember chem{.window = QStringLiteral("SH_xLjY_CxFx"),
                          .caption = QStringLiteral("生化_系列检验查询_患者病例分析"),
                          .kind = CaseAnalysisKind::Numeric,
                          .type_caption = QStringLiteral("检验项目："),
                          .initial_caption = QStringLiteral("生化全项检验报告"),
                          .comparison_report = QString::fromLatin1(reports::kNumericComparisonReport),
                          .types = {
                              chemistry("肝功检验", "sh_ggjy_h", "肝功检验", "肝功"),
                              chemistry("肾功检验", "sh_sgjy_h", "肾功检验", "肾功"),
                              chemistry("离子检验", "SH_lzJY_H", "离子检验", "离子"),
                              chemistry("离子肾功", "SH_lzsg_jyh", "离子肾功检验"),
                              chemistry("生化全项", "sh_shqx_jyh", "生化全项检验"),
                              chemistry("血糖血脂胆固醇", "SH_XTXZDGC_H", "血糖血脂胆固醇"),
                              chemistry("组合检验", "SH_ZHJY_H", "生化组合检验", "组合检验", "生化组合"),
                              chemistry("血淀粉酶检验", "Sh_xdfm_h", "血淀粉酶检验", "血淀粉酶"),
                              chemistry("尿淀粉酶检验", "Sh_ndfm_h", "尿淀粉酶检验", "尿淀粉酶"),
                              chemistry("血、尿淀粉酶检验", "sh_xndfm_h", "血、尿淀粉酶检验", "血、尿淀粉酶"),
                              chemistry("钙铁锌磷", "XJ_GTXL_jyH", "钙铁锌磷"),
                              chemistry("心肌酶谱", "QT_XJMP_JYH", "心肌酶谱"),
                          }};

    CaseAnalysisType five = numeric("乙肝五项", "gy_ygwx_h", "乙肝五项检验结果", "乙肝五项检验结果", "乙肝五项");
    CaseAnalysisType series = numeric("肝炎系列", "gy_xljy_h", "肝炎系列检验结果", "肝炎系列检验结果", "肝炎系列");
    // Shares the stem 肝炎系列 with the series type, so both print the same comparison title although
    // their header tables differ.
    CaseAnalysisType combination =
        numeric("组合检验", "GY_ZhJy_H", "肝炎系列_组合检验结果", "肝炎系列_组合检验结果", "肝炎系列");
    // The kind and the comparison report have to agree: the form builds the comparison query from
    // the kind and hands its rows to this report.
    CaseAnalysisMember hepatitis{.window = QStringLiteral("GY_XLjY_CxFX"),
                               .caption = QStringLiteral("肝炎与风湿_档案查询病例分析"),
                               .kind = CaseAnalysisKind::Qualitative,
                               .type_caption = QStringLiteral("检验项目："),
                               .initial_caption = QStringLiteral("肝炎系列检验结果"),
                               .comparison_report = QString::fromLatin1(reports::kQualitativeComparisonReport),
                               .types = {five, series, combination,
                                         numeric("风湿系列", "QT_FSJY_H", "风湿类_检验结果", "风湿类检验_检验结果",
                                                 "风湿系列")}};

    CaseAnalysisMember clinical{.window = QStringLiteral("XJ_XZjy_CxFx"),
                              .caption = QStringLiteral("临床检验_查询"),
                              .kind = CaseAnalysisKind::Numeric,
                              .type_caption = QStringLiteral("检验项目："),
                              .initial_caption = QStringLiteral("临床_检验报告"),
                              .comparison_report = QString::fromLatin1(reports::kNumericComparisonReport),
                              .types = {
                                  numeric("血常规检验", "XJ_XCG_JyH", "血常规_临床化学检验", "血常规_临床化学检验结果",
                                          "血常规"),
                                  numeric("凝血象", "XJ_XnJy_jyH", "血凝_临床化学检验", "血凝_临床化学检验结果",
                                          "血凝检验"),
                              }};

    // With no comparison report the form leaves out the 列印 button. 肠球菌 alone sets by_place_first.
    CaseAnalysisMember susceptibility{.window = QStringLiteral("VS_Dj_Cx"),
                                    .caption = QStringLiteral("抗生素药敏查询"),
                                    .kind = CaseAnalysisKind::Susceptibility,
                                    .type_caption = QStringLiteral("试敏项目："),
                                    .initial_caption = QStringLiteral("肠球_抗生素药敏报告"),
                                    .comparison_report = {},
                                    .types = {
                                        group("杆菌", "vs_gjym_h", "VS_gjJy_Rpt"),
                                        group("非发酵菌", "vs_ffxym_h", "VS_FFxYm_Rpt"),
                                        group("肠球菌", "vs_cqym_h", "Vs_CqYm_Rpt", true),
                                        group("葡萄球菌", "vs_ptym_h", "Vs_PtYm_Rpt"),
                                        group("其它病菌", "vs_qtym_h", "VS_QtYm_Rpt"),
                                    }};
    return {chem, hepatitis, clinical, susceptibility};
}

}  // namespace

const TestType& CaseAnalysisType::test_type() const {
    // A null result means the two catalogues disagree on a table name, which is a programming
    // error, hence logic_error. case_analysis_members() calls this for each type, so a mismatch
    // shows on first use of the catalogue.
    const TestType* t = test_type_by_header_table(header_table.text());
    if (!t) throw std::logic_error("case analysis: no test type with header table " + header_table.text().toStdString());
    return *t;
}

// Null is an ordinary answer, as callers pass whatever text the type box holds. The pointer refers
// into this member's own list.
const CaseAnalysisType* CaseAnalysisMember::find_type(const QString& text) const {
    for (const CaseAnalysisType& t : types)
        if (t.entry == text) return &t;
    return nullptr;
}

const QList<CaseAnalysisMember>& case_analysis_members() {
    // Built on the first call. If the builder throws, the static stays uninitialized and the next
    // call tries again.
    static const QList<CaseAnalysisMember> members = [] {
        QList<CaseAnalysisMember> out = make_members();
        QStringList reports;
        for (const CaseAnalysisMember& m : out) {
            // Empty names go in as well, from the member without a comparison and from types
            // without a susceptibility designer.
            reports << m.comparison_report;
            for (const CaseAnalysisType& t : m.types) reports << t.susceptibility_report << t.test_type().reprint_report;
        }
        reports::resolve_reports(reports, "case analysis catalogue");
        return out;
    }();
    return members;
}

// Matches the window name exactly and returns null for an unknown one. The result lives as long as
// the program, which suits a form that holds its spec by reference.
const CaseAnalysisMember* find_case_analysis_member(const QString& window) {
    for (const CaseAnalysisMember& s : case_analysis_members())
        if (s.window == window) return &s;
    return nullptr;
}

}  // namespace vellidor::analysis
