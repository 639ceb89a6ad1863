/*
 * Holds the fixed catalogue of test types and answers questions about it: which type a prefix,
 * number, display name or header table belongs to, which types feed a consolidated table, and
 * which columns the tables have. The catalogue is built once on first use and then only read, so
 * the pointers and references handed out stay good until the program's static objects are
 * destroyed. The lookups go through it in order and return the first match.
 */
#include "common/examination_types.h"

#include "common/kind_title.h"

#include <algorithm>
#include <stdexcept>

namespace vellidor {

namespace {

constexpr Consolidated G = Consolidated::General;
constexpr Consolidated M = Consolidated::Microbiology;
constexpr HeaderLayout Section = HeaderLayout::Section;
constexpr HeaderLayout Susceptibility = HeaderLayout::Susceptibility;
constexpr HeaderLayout Register = HeaderLayout::Register;

const char* const kSheetReport = "SH_SHXL_JY_RPT";
const char* const kFullPanelReport = "SH_QXJY_RPT";
const char* const kHepatitisReport = "GY_Ygwx_Rpt";
// The titles the prints set again on their shared designers: the five items' is the hepatitis
// designer's own, the combination is titled like the series, and the myocardial and rheumatism
// sheets take the chemistry title their designers lay out.
const char* const kFiveItemsTitle = "乙肝五项检验报告单";
const char* const kHepatitisSeriesTitle = "肝炎系列检验报告单";

// Builds one catalogue row. Display names and titles are read as UTF-8 because they hold Chinese
// text; prefixes and report names are plain Latin-1. A row without a title gets nullopt, not an
// empty string.
TestType type(const char* prefix, const char* name, const char* header, const char* result, HeaderLayout layout,
              Consolidated consolidated, int place, const char* reprint = "",
              ClinicalMeaning meaning = ClinicalMeaning::None, const char* title = nullptr) {
    return TestType{
        .prefix = QString::fromLatin1(prefix),
        .display_name = QString::fromUtf8(name),
        .header_table = header,
        .result_table = result,
        .layout = layout,
        .consolidated = consolidated,
        .copy_place = place,
        .reprint_report = QString::fromLatin1(reprint),
        .clinical_meaning = meaning,
        .print_title = title ? std::optional<QString>(QString::fromUtf8(title)) : std::nullopt,
    };
}

// The copy places are numbered separately for each consolidated table, 1 to 20 for General and 1
// to 7 for Microbiology; a new row needs a place not yet used in its group. Types with an empty
// result table keep no separate result rows in the catalogue's terms, and an empty display name
// keeps a type out of the lookup by name.
QList<TestType> make_catalogue() {
    return {
        type("GA", "乙肝五项检验", "gy_ygwx_h", "gy_ygwx_b", Section, G, 1, kHepatitisReport, ClinicalMeaning::FiveItems,
             kFiveItemsTitle),
        type("GB", "肝炎系列检验", "gy_xljy_h", "gy_xljy_b", Section, G, 2, kHepatitisReport, ClinicalMeaning::Series,
             kHepatitisSeriesTitle),
        type("GZ", "肝炎系列组合检验", "GY_ZhJy_H", "GY_ZhJy_B", Section, G, 3, kHepatitisReport, ClinicalMeaning::Blank,
             kHepatitisSeriesTitle),
        type("SA", "生化全项检验", "sh_shqx_jyh", "sh_shqx_jyb", Section, G, 4, kFullPanelReport),
        type("SB", "肝功检验", "sh_ggjy_h", "sh_ggjy_B", Section, G, 5, kSheetReport),
        type("SC", "肾功检验", "sh_sgjy_h", "SH_SGJY_B", Section, G, 6, kSheetReport),
        type("SE", "离子肾功", "SH_lzsg_jyh", "SH_lzsg_jyb", Section, G, 7, kSheetReport),
        type("SD", "离子检验", "SH_lzJY_H", "SH_lzJY_B", Section, G, 8, kSheetReport),
        type("SF", "血糖血脂胆固醇", "SH_XTXZDGC_H", "SH_XTXZDGC_B", Section, G, 9, kSheetReport),
        // The combination sheet prints with the biochemistry sheet but is reprinted with the full panel's.
        type("SZ", "生化组合检验", "SH_ZHJY_H", "SH_ZHJY_B", Section, G, 10, kFullPanelReport),
        type("SG", "血淀粉酶检验", "Sh_xdfm_h", "Sh_xdfm_b", Section, G, 11, kSheetReport),
        type("SH", "尿淀粉酶检验", "Sh_ndfm_h", "Sh_ndfm_b", Section, G, 12, kSheetReport),
        type("SI", "血、尿淀粉酶检验", "sh_xndfm_h", "sh_xndfm_b", Section, G, 13, kSheetReport),
        type("XB", "血常规检验", "XJ_XCG_JyH", "XJ_XCG_Jyb", Section, G, 14, "Xj_XCG_BG_rPt"),
        type("XA", "血清成分检验", "XJ_GTXL_jyH", "XJ_GTXL_jyB", Section, G, 15, "XJ_GTXL_BG_RPT"),
        type("XJ", "心肌酶谱检验", "QT_XJMP_JYH", "QT_XJMP_JYB", Section, G, 16, kSheetReport, ClinicalMeaning::None,
             kChemistryTitle),
        type("FS", "风湿系列", "QT_FSJY_H", "QT_FSJY_B", Section, G, 17, "QT_FSJY_RPT", ClinicalMeaning::None,
             kChemistryTitle),
        type("XC", "凝血象", "XJ_XnJy_jyH", "XJ_XnJy_jyB", Section, G, 18, "XJ_XnJy_BG_RPT"),
        type("ZB", "", "qt_zdy_h", "qt_zdy_b", Section, G, 19),
        type("ZM", "", "MY_Zdy_JYH", "MY_Zdy_JYB", Section, G, 20),

        type("VA", "杆菌试敏", "vs_gjym_h", "vs_gjym_b", Susceptibility, M, 1),
        type("VD", "葡萄药敏", "vs_ptym_h", "vs_ptym_b", Susceptibility, M, 2),
        type("VB", "非发酵药敏", "vs_ffxym_h", "vs_ffxym_b", Susceptibility, M, 3),
        type("VC", "肠球药敏", "vs_cqym_h", "vs_cqym_b", Susceptibility, M, 4),
        type("VE", "其它药敏", "vs_QtYm_h", "vs_QtYm_B", Susceptibility, M, 5),
        type("VY", "", "VS_FmW_JYdjb", "", Register, M, 6),
        type("VZ", "", "qt_Zdy_JyH", "", Register, M, 7),

        // Numbered by month ("BL" + yymm + serial) and without a display name.
        type("BL", "", "Qt_BLZD_DjB", "", HeaderLayout::Pathology, Consolidated::None, 0),
    };
}

}  // namespace

const QList<TestType>& test_types() {
    static const QList<TestType> catalogue = make_catalogue();
    return catalogue;
}

// For callers that count on the prefix being there: a miss throws instead of returning null. The
// catalogue argument just names the caller's list in the message, as in "sheets: no test type QQ".
const TestType& test_type(const QString& prefix, const char* catalogue) {
    for (const TestType& t : test_types())
        if (t.prefix == prefix) return t;
    throw std::logic_error(std::string(catalogue) + ": no test type " + prefix.toStdString());
}

// The first two characters decide: "GA2403070012" finds the row with prefix "GA". Case counts, and
// a shorter number or an unknown prefix gives null.
const TestType* test_type_of_number(const QString& jydh) {
    if (jydh.size() < 2) return nullptr;
    const QString prefix = jydh.left(2);
    for (const TestType& t : test_types())
        if (t.prefix == prefix) return &t;
    return nullptr;
}

const TestType* test_type_by_display_name(const QString& name) {
    // Several rows have an empty display name; without this test an empty name would find "ZB",
    // the first of them.
    if (name.isEmpty()) return nullptr;
    for (const TestType& t : test_types())
        if (t.display_name == name) return &t;
    return nullptr;
}

const TestType* test_type_by_header_table(const QString& table) {
    // Case is ignored because the catalogue spells its tables in mixed case: "GY_YGWX_H" finds
    // "gy_ygwx_h".
    for (const TestType& t : test_types())
        if (t.header_table.compare(table, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

QString consolidated_table(Consolidated which) {
    switch (which) {
    case Consolidated::General: return QStringLiteral("hz_sftj_rpt");
    case Consolidated::Microbiology: return QStringLiteral("vs_ZHTJ_RpT");
    case Consolidated::None: break;
    }
    // None has no table and gives a null string, which callers must check before putting it into a
    // statement.
    return {};
}

QList<const TestType*> copy_sources(Consolidated which) {
    QList<const TestType*> out;
    // Without this, None would match the "BL" row, which belongs to no consolidated table.
    if (which == Consolidated::None) return out;
    for (const TestType& t : test_types())
        if (t.consolidated == which) out << &t;
    // No place occurs twice within a group, so the order is fully determined although std::sort is
    // not stable.
    std::sort(out.begin(), out.end(), [](const TestType* a, const TestType* b) { return a->copy_place < b->copy_place; });
    return out;
}

// The lists are built once and returned by reference, so callers must not expect a copy of their
// own.
const QStringList& header_layout_columns(HeaderLayout layout) {
    static const QStringList section{"jydh", "jyxm_ms", "hzxm", "nl",  "sy",   "xb",   "bmmc", "sjys", "blh",
                                     "bch",  "sjrq",    "bgrq", "jyz", "lczd", "sjcl", "jdz",  "sfzj", "prt"};
    static const QStringList susceptibility{"jydh", "jyxm_ms", "hzxm", "nl",  "sy",  "xb",   "bmmc",
                                            "sjys", "blh",     "bch",  "sjrq", "bgrq", "jyz", "hyh",
                                            "sjcl", "jdz",     "jm",   "sfzj", "prt"};
    // The register layout is the 18 section columns plus two, so a column added to section appears
    // here and in both consolidated lists as well.
    static const QStringList reg = section + QStringList{"btmc", "jyjg"};
    static const QStringList pathology{"jydh", "hzxm", "xb",   "nl",     "sy",  "zyh",  "bfh",  "bch", "sjdw",
                                       "sjys", "sjcl", "jyjg", "beizhu", "jyz", "sjrq", "bgrq", "prt"};
    switch (layout) {
    case HeaderLayout::Section: return section;
    case HeaderLayout::Susceptibility: return susceptibility;
    case HeaderLayout::Register: return reg;
    case HeaderLayout::Pathology: return pathology;
    }
    // Reached just for a value outside the enumeration; the switch covers the four layouts.
    return section;
}

const QStringList& consolidated_columns(Consolidated which) {
    static const QStringList general = header_layout_columns(HeaderLayout::Section);
    // Has to hold the columns of both microbiology layouts: hyh and jm come from Susceptibility,
    // btmc and jyjg from Register, and the rest are shared with Section. That makes 22 columns;
    // one added to the susceptibility list alone would be missing here.
    static const QStringList microbiology = general + QStringList{"hyh", "jm", "btmc", "jyjg"};
    // An empty list that outlives the call, so None can return a reference too.
    static const QStringList none;
    switch (which) {
    case Consolidated::General: return general;
    case Consolidated::Microbiology: return microbiology;
    case Consolidated::None: break;
    }
    return none;
}

}  // namespace vellidor
