/*
 * Fills the item tables of a sample database from lists built into the code, and hands the same
 * rows back in memory as ItemSettings, so that a caller can use them without reading the file
 * again. write_item_settings drives it all: numeric lists name their items, each name is looked up
 * in one shared table of analytes, and the resulting rows are first inserted and then kept.
 * Antibiotic lists take the class of each drug from a master list in the same way. Numeric,
 * qualitative, group and register lists are stored under the lower-case table name, which the
 * lookups rely on. Row numbers and most codes come from positions in the lists, so reordering a
 * list changes what is written.
 */
#include "sample_items.h"

#include "common/ranges.h"
#include "platform/dbfiles/db_error.h"
#include "sample_sqlite.h"

#include <QStringList>

namespace vellidor::sample {

namespace {

// The range an analyte has besides its normal one.
enum class Special { None, Woman, Elderly, Child };

// Entries are filled by position, so one that needs beishu but has no special range must still
// spell out Special::None and two null pointers, as 血小板 does. The bounds are text and not numbers,
// so that "4.0" reaches the table as written, with its trailing zero.
struct Analyte {
    const char* name;
    const char* symbol;
    const char* unit;
    double fee;
    int decimals;
    const char* low;
    const char* high;
    // An analyte can have one special range at most. When this is not None, special_low and
    // special_high must both be given, since numeric_item copies the two without testing them.
    Special special = Special::None;
    const char* special_low = nullptr;
    const char* special_high = nullptr;
    // The power of ten that goes with the unit: 白细胞 has the unit /L and "9" here, so its normal
    // range of 4.0 to 10.0 counts in 10^9/L. Null means that the item has none.
    const char* beishu = nullptr;
};

// Every measured item of the laboratory, once; the lists below take theirs from here by name.
const std::vector<Analyte>& analytes() {
    // Built once, on the first call, so references into it stay valid until the program ends. The
    // name is the key and must be unique; the symbol is not, since 钙 and 血清钙 are both Ca with
    // different ranges.
    static const std::vector<Analyte> all{
        // Liver function; 球蛋白, 白蛋白/球蛋白, 间接胆红素 and 谷草/谷丙 are computed on the sheet.
        {"总蛋白", "TP", "g/L", 3, 1, "60", "80"},
        {"白蛋白", "ALB", "g/L", 3, 1, "35", "55"},
        {"球蛋白", "GLB", "g/L", 0, 1, "20", "30"},
        {"白蛋白/球蛋白", "A/G", "", 0, 2, "1.2", "2.4"},
        {"总胆红素", "TBIL", "μmol/L", 3, 1, "3.4", "17.1"},
        {"直接胆红素", "DBIL", "μmol/L", 3, 1, "0", "6.8"},
        {"间接胆红素", "IBIL", "μmol/L", 0, 1, "1.7", "13.7"},
        {"谷丙转氨酶", "ALT", "U/L", 4, 0, "0", "40"},
        {"谷草转氨酶", "AST", "U/L", 4, 0, "0", "40"},
        {"谷草/谷丙", "AST/ALT", "", 0, 2, "0.5", "2.5"},
        {"碱性磷酸酶", "ALP", "U/L", 4, 0, "40", "150", Special::Child, "40", "500"},
        {"γ-谷氨酰转移酶", "GGT", "U/L", 4, 0, "11", "50", Special::Woman, "7", "32"},
        {"总胆汁酸", "TBA", "μmol/L", 8, 1, "0", "10"},
        // Kidney function
        {"尿素氮", "BUN", "mmol/L", 3, 2, "2.9", "8.2", Special::Elderly, "3.6", "9.5"},
        {"肌酐", "CREA", "μmol/L", 3, 0, "53", "106", Special::Woman, "44", "97"},
        {"尿酸", "UA", "μmol/L", 4, 0, "208", "428", Special::Woman, "155", "357"},
        {"二氧化碳结合力", "CO2CP", "mmol/L", 3, 1, "22", "29"},
        // Ions
        {"钾", "K", "mmol/L", 3, 2, "3.5", "5.5"},
        {"钠", "Na", "mmol/L", 3, 1, "135", "145"},
        {"氯", "Cl", "mmol/L", 3, 1, "96", "108"},
        {"钙", "Ca", "mmol/L", 3, 2, "2.1", "2.7", Special::Child, "2.2", "2.8"},
        {"镁", "Mg", "mmol/L", 3, 2, "0.7", "1.1"},
        {"无机磷", "P", "mmol/L", 3, 2, "0.87", "1.45", Special::Child, "1.45", "2.1"},
        // Glucose and lipids
        {"葡萄糖", "GLU", "mmol/L", 2, 2, "3.9", "6.1"},
        {"总胆固醇", "TC", "mmol/L", 3, 2, "2.8", "5.7"},
        {"甘油三酯", "TG", "mmol/L", 3, 2, "0.56", "1.7"},
        {"高密度脂蛋白胆固醇", "HDL-C", "mmol/L", 5, 2, "1.04", "1.9"},
        {"低密度脂蛋白胆固醇", "LDL-C", "mmol/L", 5, 2, "1.5", "3.37"},
        // Amylase
        {"血淀粉酶", "AMY", "U/L", 6, 0, "25", "125"},
        {"尿淀粉酶", "UAMY", "U/L", 6, 0, "32", "641"},
        // Myocardial enzymes
        {"乳酸脱氢酶", "LDH", "U/L", 5, 0, "109", "245"},
        {"肌酸激酶", "CK", "U/L", 5, 0, "24", "195", Special::Woman, "24", "170"},
        {"肌酸激酶同工酶", "CK-MB", "U/L", 8, 0, "0", "25"},
        {"α-羟丁酸脱氢酶", "HBDH", "U/L", 5, 0, "72", "182"},
        // Blood routine
        {"白细胞", "WBC", "/L", 2, 1, "4.0", "10.0", Special::Child, "5.0", "12.0", "9"},
        {"红细胞", "RBC", "/L", 2, 2, "4.0", "5.5", Special::Woman, "3.5", "5.0", "12"},
        {"血红蛋白", "HGB", "g/L", 2, 0, "120", "160", Special::Woman, "110", "150"},
        {"红细胞压积", "HCT", "%", 1, 1, "40", "50", Special::Woman, "37", "48"},
        {"平均红细胞体积", "MCV", "fL", 1, 1, "80", "100"},
        {"平均血红蛋白量", "MCH", "pg", 1, 1, "27", "34"},
        {"平均血红蛋白浓度", "MCHC", "g/L", 1, 0, "320", "360"},
        {"红细胞分布宽度", "RDW-CV", "%", 1, 1, "11.0", "16.0"},
        {"血小板", "PLT", "/L", 2, 0, "100", "300", Special::None, nullptr, nullptr, "9"},
        {"平均血小板体积", "MPV", "fL", 1, 1, "7.0", "11.0"},
        {"淋巴细胞百分比", "LYM%", "%", 1, 1, "20", "40"},
        {"中间细胞百分比", "MID%", "%", 1, 1, "3", "10"},
        {"中性粒细胞百分比", "GRAN%", "%", 1, 1, "50", "70"},
        {"淋巴细胞数", "LYM#", "/L", 1, 1, "0.8", "4.0", Special::None, nullptr, nullptr, "9"},
        {"中性粒细胞数", "GRAN#", "/L", 1, 1, "2.0", "7.0", Special::None, nullptr, nullptr, "9"},
        {"中间细胞数", "MID#", "/L", 1, 1, "0.1", "0.9", Special::None, nullptr, nullptr, "9"},
        {"红细胞分布宽度-SD", "RDW-SD", "fL", 1, 1, "35.0", "56.0"},
        {"血小板分布宽度", "PDW", "%", 1, 1, "9.0", "17.0"},
        {"血小板压积", "PCT", "%", 1, 3, "0.108", "0.282"},
        {"大血小板比率", "P-LCR", "%", 1, 1, "13.0", "43.0"},
        // Serum minerals
        {"血清钙", "Ca", "mmol/L", 5, 2, "2.25", "2.75", Special::Child, "2.2", "2.7"},
        {"血清铁", "Fe", "μmol/L", 5, 1, "11", "30", Special::Woman, "9", "27"},
        {"血清锌", "Zn", "μmol/L", 8, 1, "11.5", "22.9", Special::Child, "10.7", "17.7"},
        {"血清磷", "P", "mmol/L", 5, 2, "0.97", "1.62", Special::Child, "1.29", "1.94"},
        {"血清镁", "Mg", "mmol/L", 5, 2, "0.8", "1.2", Special::Elderly, "0.7", "1.1"},
        {"血清铜", "Cu", "μmol/L", 8, 1, "11", "22"},
        // Coagulation
        {"凝血酶原时间", "PT", "s", 8, 1, "11.0", "14.5"},
        {"国际标准化比值", "INR", "", 0, 2, "0.8", "1.2"},
        {"活化部分凝血活酶时间", "APTT", "s", 8, 1, "28.0", "43.5"},
        {"凝血酶时间", "TT", "s", 8, 1, "14.0", "21.0"},
        {"纤维蛋白原", "FIB", "g/L", 10, 2, "2.0", "4.0", Special::Elderly, "2.0", "4.5"},
        // Biochemistry kinds of the laboratory's own
        {"糖化血红蛋白", "HbA1c", "%", 40, 1, "4.0", "6.0"},
        {"同型半胱氨酸", "HCY", "μmol/L", 30, 1, "5", "15", Special::Elderly, "5", "20"},
        {"脂肪酶", "LPS", "U/L", 20, 0, "13", "60"},
        {"脑钠肽前体", "NT-proBNP", "pg/mL", 120, 0, "0", "125", Special::Elderly, "0", "450"},
        {"尿微量白蛋白", "mALB", "mg/L", 20, 1, "0", "30"},
        {"β2-微球蛋白", "β2-MG", "mg/L", 20, 2, "1.0", "3.0"},
        {"超敏C反应蛋白", "hs-CRP", "mg/L", 25, 2, "0", "3"},
    };
    return all;
}

// Compares the whole name byte for byte. A name missing from analytes() is a mistake in the lists
// of this file and not a condition to recover from, so qFatal ends the program and the function
// needs no return after it.
const Analyte& analyte(const char* name) {
    for (const Analyte& a : analytes())
        if (qstrcmp(a.name, name) == 0) return a;
    qFatal("no analyte %s", name);
}

// Turns an analyte into row number xc of some list. The bounds have to be in place before
// range_basis runs at the end, because it reads them back through value_of; when it yields
// nothing, basis is left as it was.
NumericItem numeric_item(int xc, const Analyte& a, const QString& kind_code = {}) {
    NumericItem item;
    item.xc = xc;
    item.name = QString::fromUtf8(a.name);
    item.symbol = QString::fromUtf8(a.symbol);
    item.unit = QString::fromUtf8(a.unit);
    item.fee = a.fee;
    item.decimals = a.decimals;
    if (a.beishu) item.beishu = QString::fromLatin1(a.beishu);
    item.bounds[0] = QString::fromLatin1(a.low);
    item.bounds[1] = QString::fromLatin1(a.high);
    // The pair number picks two neighbouring slots of bounds, in the order of kBoundColumns: 1 for
    // women, 2 for the elderly, 3 for children. For 肌酐, pair 1 puts "44" in slot 2 (woman_st) and
    // "97" in slot 3 (woman_en). Pair 0 is the normal range, already set above, so it doubles as
    // the sign that there is nothing more to store.
    const int pair = a.special == Special::Woman ? 1 : a.special == Special::Elderly ? 2 : a.special == Special::Child ? 3 : 0;
    if (pair) {
        item.bounds[size_t(2 * pair)] = QString::fromLatin1(a.special_low);
        item.bounds[size_t(2 * pair + 1)] = QString::fromLatin1(a.special_high);
    }
    item.kind_code = kind_code;
    // ts_yj as the settings window writes it on 确认.
    if (const auto basis = range_basis([&](const QString& f) { return item.value_of(f); })) item.basis = *basis;
    return item;
}

// xc is the place in the list, counted from 1: the size is read before the new item is added, so
// the first item gets 0 + 1. The same analyte can therefore have a different xc in each table.
std::vector<NumericItem> numeric_list(const std::vector<const char*>& names) {
    std::vector<NumericItem> out;
    for (const char* n : names) out.push_back(numeric_item(int(out.size()) + 1, analyte(n)));
    return out;
}

// The names in this and the following lists must match analytes() exactly, and their order becomes
// xc. Items computed on the sheet, such as 球蛋白, are listed among the measured ones and take a row
// number like them.
const std::vector<const char*> kLiver{"总蛋白", "白蛋白", "球蛋白", "白蛋白/球蛋白", "总胆红素", "直接胆红素",
                                      "间接胆红素", "谷丙转氨酶", "谷草转氨酶", "谷草/谷丙", "碱性磷酸酶",
                                      "γ-谷氨酰转移酶"};
const std::vector<const char*> kKidney{"尿素氮", "肌酐", "尿酸", "二氧化碳结合力"};
const std::vector<const char*> kIons{"钾", "钠", "氯", "钙", "镁"};
const std::vector<const char*> kIonsKidney{"钾", "钠", "氯", "钙", "尿素氮", "肌酐", "尿酸"};
const std::vector<const char*> kGlucoseLipids{"葡萄糖", "总胆固醇", "甘油三酯", "高密度脂蛋白胆固醇",
                                              "低密度脂蛋白胆固醇"};
const std::vector<const char*> kFullPanel{
    "总蛋白", "白蛋白", "球蛋白", "白蛋白/球蛋白", "总胆红素", "直接胆红素", "间接胆红素", "谷丙转氨酶",
    "谷草转氨酶", "谷草/谷丙", "碱性磷酸酶", "γ-谷氨酰转移酶", "总胆汁酸", "尿素氮", "肌酐", "尿酸",
    "钾", "钠", "氯", "钙", "葡萄糖", "总胆固醇", "甘油三酯", "高密度脂蛋白胆固醇", "低密度脂蛋白胆固醇",
    "血淀粉酶", "乳酸脱氢酶", "肌酸激酶"};
const std::vector<const char*> kEnzymes{"谷草转氨酶", "乳酸脱氢酶", "肌酸激酶", "肌酸激酶同工酶", "α-羟丁酸脱氢酶"};
// Holds every item of the liver, kidney, ion, glucose and lipid, full and enzyme panels above, and
// 无机磷 besides. An item added to one of those panels needs adding here too if that is to stay so.
// Numbers are not shared between the lists: 葡萄糖 is row 1 in kGlucoseLipids and row 24 here.
const std::vector<const char*> kMaster{
    "总蛋白", "白蛋白", "球蛋白", "白蛋白/球蛋白", "总胆红素", "直接胆红素", "间接胆红素", "谷丙转氨酶",
    "谷草转氨酶", "谷草/谷丙", "碱性磷酸酶", "γ-谷氨酰转移酶", "总胆汁酸", "尿素氮", "肌酐", "尿酸",
    "二氧化碳结合力", "钾", "钠", "氯", "钙", "镁", "无机磷", "葡萄糖", "总胆固醇", "甘油三酯",
    "高密度脂蛋白胆固醇", "低密度脂蛋白胆固醇", "血淀粉酶", "乳酸脱氢酶", "肌酸激酶", "肌酸激酶同工酶",
    "α-羟丁酸脱氢酶"};
// The one list written with the beishu column, as its cell counts are the analytes that carry a
// power of ten.
const std::vector<const char*> kBloodRoutine{
    "白细胞", "红细胞", "血红蛋白", "红细胞压积", "平均红细胞体积", "平均血红蛋白量", "平均血红蛋白浓度",
    "红细胞分布宽度", "血小板", "平均血小板体积", "淋巴细胞百分比", "中间细胞百分比", "中性粒细胞百分比",
    "淋巴细胞数", "中性粒细胞数", "中间细胞数", "红细胞分布宽度-SD", "血小板分布宽度", "血小板压积", "大血小板比率"};
const std::vector<const char*> kMinerals{"血清钙", "血清铁", "血清锌", "血清磷", "血清镁", "血清铜"};
const std::vector<const char*> kCoagulation{"凝血酶原时间", "国际标准化比值", "活化部分凝血活酶时间", "凝血酶时间",
                                            "纤维蛋白原"};

// The position of a column here is its index in NumericItem::bounds, with the lower bound at even
// and the upper at odd places. numeric_item, write_numeric and value_of all depend on this order,
// so it cannot be changed in one of them alone.
const QStringList kBoundColumns{"zc_st", "zc_en", "woman_st", "woman_en", "oldman_st", "oldman_en", "child_st", "child_en"};

// The two flags say which optional columns the table has. They are tested once for the column
// names and again for every row, in the same order, because cells are matched to columns by
// position alone; a column added in one place must be added at the same point in the other.
void write_numeric(SqliteFile& file, const QString& table, const std::vector<NumericItem>& items, bool beishu,
                   bool kind_code) {
    QStringList columns{"xc", "jyxm", "bsfh", "jydj", "dw"};
    columns << kBoundColumns << "ts_yj";
    if (beishu) columns << "beishu";
    if (kind_code) columns << "xmbh";
    Insert insert(file, table, columns);
    for (const NumericItem& i : items) {
        QList<Cell> row{i.xc, i.name, i.symbol, i.fee, i.unit};
        for (const QString& b : i.bounds) row << b;
        row << i.basis;
        if (beishu) row << i.beishu;
        if (kind_code) row << i.kind_code;
        insert.run(row);
    }
}

// The last three values do not all reach the file: write_qualitative stores the kind when asked
// to, but positive and weak are kept only in the settings that are handed back.
QualitativeItem qual(int xc, const char* name, const char* symbol, double fee, double positive, double weak,
                     const QString& kind = {}) {
    return {xc, QString::fromUtf8(name), QString::fromUtf8(symbol), fee, positive, weak, kind};
}

// As in write_numeric, the flag has to add the xmbh column and its cell together, or the row no
// longer fits the column list.
void write_qualitative(SqliteFile& file, const QString& table, const std::vector<QualitativeItem>& items,
                       bool kind_code) {
    QStringList columns{"xc", "jyxm", "bsfh", "jydj"};
    if (kind_code) columns << "xmbh";
    Insert insert(file, table, columns);
    for (const QualitativeItem& i : items) {
        QList<Cell> row{i.xc, i.name, i.symbol, i.fee};
        if (kind_code) row << i.kind_code;
        insert.run(row);
    }
}

// The code written here as xmbh is the one the item rows of the kind carry in their own xmbh,
// which is what joins an item to its kind.
void write_kinds(SqliteFile& file, const QString& table, const std::vector<Kind>& kinds) {
    Insert insert(file, table, {"xmbh", "xmmc", "btmc"});
    for (const Kind& k : kinds) insert.run({k.code, k.name, k.title});
}

// Pads to four digits, so 7 gives XM0007. Padding never cuts, so a number above 9999 would simply
// make a longer code.
QString kind_code(int n) { return QStringLiteral("XM") + QString::number(n).rightJustified(4, QLatin1Char('0')); }

// ---- Antibiotics

struct AntibioticDef {
    const char* name;
    const char* klass;
};

// Serves two purposes: it is written out as the antibiotic master table, numbered in this order,
// and class_of takes the class of each listed drug from it.
const std::vector<AntibioticDef>& antibiotic_master() {
    static const std::vector<AntibioticDef> all{
        {"青霉素G", "青霉素类"},          {"氨苄西林", "青霉素类"},
        {"哌拉西林", "青霉素类"},          {"苯唑西林", "青霉素类"},
        {"氨苄西林/舒巴坦", "β-内酰胺/酶抑制剂"}, {"阿莫西林/克拉维酸", "β-内酰胺/酶抑制剂"},
        {"哌拉西林/他唑巴坦", "β-内酰胺/酶抑制剂"}, {"头孢哌酮/舒巴坦", "β-内酰胺/酶抑制剂"},
        {"头孢唑林", "头孢菌素类"},        {"头孢呋辛", "头孢菌素类"},
        {"头孢曲松", "头孢菌素类"},        {"头孢噻肟", "头孢菌素类"},
        {"头孢他啶", "头孢菌素类"},        {"头孢吡肟", "头孢菌素类"},
        {"头孢西丁", "头霉素类"},          {"亚胺培南", "碳青霉烯类"},
        {"美罗培南", "碳青霉烯类"},        {"氨曲南", "单环β-内酰胺类"},
        {"庆大霉素", "氨基糖苷类"},        {"阿米卡星", "氨基糖苷类"},
        {"妥布霉素", "氨基糖苷类"},        {"环丙沙星", "喹诺酮类"},
        {"左氧氟沙星", "喹诺酮类"},        {"红霉素", "大环内酯类"},
        {"阿奇霉素", "大环内酯类"},        {"克林霉素", "林可酰胺类"},
        {"万古霉素", "糖肽类"},            {"替考拉宁", "糖肽类"},
        {"复方新诺明", "磺胺类"},          {"四环素", "四环素类"},
        {"米诺环素", "四环素类"},          {"呋喃妥因", "硝基呋喃类"},
        {"利奈唑胺", "噁唑烷酮类"},        {"氯霉素", "氯霉素类"},
        {"利福平", "安沙霉素类"},          {"磷霉素", "磷霉素类"},
    };
    return all;
}

// Every drug in a breakpoint list passes through here, so one that the master list lacks stops the
// program instead of being written without a class.
QString class_of(const char* name) {
    for (const AntibioticDef& a : antibiotic_master())
        if (qstrcmp(a.name, name) == 0) return QString::fromUtf8(a.klass);
    qFatal("no antibiotic %s", name);
}

// Zone diameters in millimetres, as text: r is the largest that counts as resistant, s the
// smallest that counts as susceptible. With "13" and "17", a zone of 13 is resistant, 17 is
// susceptible, and 14 to 16 lie between the two.
struct Breakpoint {
    const char* name;
    const char* r;  // empty: none
    const char* s;
};

// Numbers the drugs from 1 within this list and adds the class of each. point() reads the first
// character, so an unused breakpoint has to be an empty string and never a null pointer; it
// becomes a null QString, where fromLatin1 alone would give an empty one that is not null.
std::vector<ListAntibiotic> antibiotic_list(const std::vector<Breakpoint>& points) {
    std::vector<ListAntibiotic> out;
    // A breakpoint the laboratory does not use is left empty, as the settings grid leaves a cell.
    auto point = [](const char* mm) { return *mm ? QString::fromLatin1(mm) : QString(); };
    for (const Breakpoint& p : points)
        out.push_back({int(out.size()) + 1, QString::fromUtf8(p.name), class_of(p.name), point(p.r), point(p.s)});
    return out;
}

std::vector<QString> texts(std::initializer_list<const char*> list) {
    std::vector<QString> out;
    for (const char* t : list) out.push_back(QString::fromUtf8(t));
    return out;
}

// Shared by the headers of the four fixed groups and those of the other organisms, so that all of
// them carry the same report title.
const QString kSusceptibilityTitle = QStringLiteral("细菌鉴定及药敏报告单");

// r goes to pd_st and s to pd_en. Every row of the list gets the same code, which is how several
// lists can share one table.
void write_list(SqliteFile& file, const QString& table, const std::vector<ListAntibiotic>& list, const QString& code) {
    Insert insert(file, table, {"xc", "kss", "ksszl", "pd_st", "pd_en", "xmbh"});
    for (const ListAntibiotic& a : list) insert.run({a.xc, a.name, a.klass, a.r, a.s, code});
}

// Writes one header row and the drug list of a group, then keeps the group in out. The organisms
// are not written to either table; they exist only in the returned settings.
void write_group(SqliteFile& file, ItemSettings& out, const char* header_table, const char* list_table,
                 const char* code, const char* item_name, double fee, const std::vector<Breakpoint>& points,
                 std::initializer_list<const char*> organisms) {
    Insert header(file, QString::fromLatin1(header_table), {"btmc", "xmmc", "sfbz", "xmbh"});
    header.run({kSusceptibilityTitle, QString::fromUtf8(item_name), fee, QString::fromLatin1(code)});
    OrganismGroup group{QString::fromLatin1(list_table), fee, antibiotic_list(points), texts(organisms)};
    // The settings window leaves the list rows' 项目种类 as the user typed it; here it names the group.
    write_list(file, group.list_table, group.list, QString::fromLatin1(code));
    // Stored under the lower-case name, while group.list_table keeps the spelling it was given. A
    // second group with the same list table would replace the first in memory, though the rows of
    // both would be in the file.
    out.groups[group.list_table.toLower()] = group;
}

// ---- Register items

RegisterItem register_item(const char* name, const char* title, double fee, std::initializer_list<const char*> results,
                           std::initializer_list<const char*> specimens, const char* sex = "") {
    // Results and specimens are for the caller alone, as is sex: write_register_items puts none of
    // them in the table.
    return {QString::fromUtf8(name), QString::fromUtf8(title), fee, texts(results), texts(specimens),
            QString::fromUtf8(sex)};
}

// Codes are the prefix and the row number padded to three digits, so the third item under FM
// becomes FM003. Putting an item in the middle of a list therefore changes the code of each one
// after it.
void write_register_items(SqliteFile& file, ItemSettings& out, const QString& table, const char* code_prefix,
                          const std::vector<RegisterItem>& items) {
    Insert insert(file, table, {"xc", "btmc", "jyxm", "jydj", "xmbh"});
    int xc = 0;
    for (const RegisterItem& i : items) {
        ++xc;
        insert.run({xc, i.title, i.name, i.fee,
                    QString::fromLatin1(code_prefix) + QString::number(xc).rightJustified(3, QLatin1Char('0'))});
    }
    out.registers[table.toLower()] = items;
}

}  // namespace

// Reads a range field by its column name, in any case. For 肌酐, WOMAN_ST is found at index 2 and
// gives "44", while child_st was never set and gives an invalid QVariant. An unknown field gives
// the same invalid value, so a caller cannot tell a misspelt name from an unset bound.
QVariant NumericItem::value_of(const QString& field) const {
    const int i = int(kBoundColumns.indexOf(field.toLower()));
    if (i >= 0) return bounds[size_t(i)].isNull() ? QVariant() : QVariant(bounds[size_t(i)]);
    if (field.compare(QLatin1String("ts_yj"), Qt::CaseInsensitive) == 0)
        return basis.isNull() ? QVariant() : QVariant(basis);
    return {};
}

// The name may be given in any case, since the keys are stored in lower case. An unknown table
// throws instead of returning an empty list. The reference points into this object, so it must not
// outlive it.
const std::vector<NumericItem>& ItemSettings::numeric_list(const QString& table) const {
    const auto found = numeric.find(table.toLower());
    if (found == numeric.end()) throw db::DbError(QStringLiteral("生成样本数据库"), {}, QStringLiteral("没有项目表 %1").arg(table));
    return found->second;
}

// Works like numeric_list, on the separate map of qualitative tables; a numeric table asked for
// here counts as unknown.
const std::vector<QualitativeItem>& ItemSettings::qualitative_list(const QString& table) const {
    const auto found = qualitative.find(table.toLower());
    if (found == qualitative.end())
        throw db::DbError(QStringLiteral("生成样本数据库"), {}, QStringLiteral("没有项目表 %1").arg(table));
    return found->second;
}

// Only inserts rows, so the tables must already exist in file. It is meant for tables that are
// still empty: numbering starts at 1 on every call, and a second call would add the same rows
// again.
ItemSettings write_item_settings(SqliteFile& file) {
    ItemSettings out;
    // The panels, the master lists and the clinical lists: table, items, power of ten.
    const struct {
        // The mixed case is harmless for the inserts, as SQLite ignores case in table names, but
        // the map does not, which is why the loop below lowers the name before using it as a key.
        const char* table;
        std::vector<const char*> items;
        bool beishu;
    } lists[] = {
        {"sh_ggjy_xmsz", kLiver, false},          {"SH_SGJY_XMSZ", kKidney, false},
        {"sh_lzjy_xmsz", kIons, false},           {"sh_lzsgjy_xmsz", kIonsKidney, false},
        {"SH_XTXZDGC_XMSZ", kGlucoseLipids, false}, {"Sh_SHQx_XMsZ", kFullPanel, false},
        {"Sh_Xdfm_Xmsz", {"血淀粉酶"}, false},    {"Sh_ndfm_Xmsz", {"尿淀粉酶"}, false},
        {"Sh_XnDfM_XMSZ", {"血淀粉酶", "尿淀粉酶"}, false}, {"QT_XJMP_XMSZ", kEnzymes, false},
        {"sh_sf_ck_szb", kMaster, false},         {"Xj_xcg_ck_sf_szb", kBloodRoutine, true},
        {"Xj_gtxl_ck_sf_szb", kMinerals, false},  {"xj_xnjy_xmsz", kCoagulation, false},
    };
    // Each table gets its own copies of the items, as xc differs between lists. They are written
    // first and moved into the map afterwards, because the move leaves items without its contents.
    for (const auto& l : lists) {
        const QString table = QString::fromLatin1(l.table);
        std::vector<NumericItem> items = numeric_list(l.items);
        write_numeric(file, table, items, l.beishu, false);
        out.numeric[table.toLower()] = std::move(items);
    }

    // Hepatitis: the five hepatitis-B markers first, in the order their interpretation reads them.
    std::vector<QualitativeItem> hepatitis{
        qual(1, "乙肝表面抗原", "HBsAg", 10, 0.08, 0.01),   qual(2, "乙肝表面抗体", "抗-HBs", 10, 0.55, 0.05),
        qual(3, "乙肝核心抗体", "抗-HBc", 10, 0.2, 0.03),   qual(4, "乙肝e抗原", "HBeAg", 10, 0.03, 0.01),
        qual(5, "乙肝e抗体", "抗-HBe", 10, 0.1, 0.02),      qual(6, "甲肝抗体IgM", "抗-HAV-IgM", 15, 0.01, 0.005),
        qual(7, "丙肝抗体", "抗-HCV", 20, 0.02, 0.005),     qual(8, "丁肝抗体", "抗-HDV", 20, 0.005, 0.002),
        qual(9, "戊肝抗体IgM", "抗-HEV-IgM", 20, 0.01, 0.005), qual(10, "庚肝抗体", "抗-HGV", 20, 0.005, 0.002)};
    write_qualitative(file, QStringLiteral("gy_sf_ck_szb"), hepatitis, false);
    // Keys typed by hand must be in lower case like this one. qualitative_list lowers the name it
    // is asked for, so a key with a capital letter would never be found.
    out.qualitative[QStringLiteral("gy_sf_ck_szb")] = hepatitis;

    std::vector<QualitativeItem> rheumatism{qual(1, "抗链球菌溶血素“O”", "ASO", 10, 0.12, 0.04),
                                            qual(2, "类风湿因子", "RF", 10, 0.1, 0.04),
                                            qual(3, "C反应蛋白", "CRP", 15, 0.25, 0.05),
                                            qual(4, "抗环瓜氨酸肽抗体", "抗-CCP", 60, 0.06, 0.02)};
    write_qualitative(file, QStringLiteral("QT_FSJY_XMSZ"), rheumatism, false);
    out.qualitative[QStringLiteral("qt_fsjy_xmsz")] = rheumatism;

    // The biochemistry kinds of the laboratory's own, and their items.
    const QString chemistry_title = QStringLiteral("临床化学检验报告单");
    const struct {
        const char* name;
        std::vector<const char*> items;
    } chemistry[] = {{"糖化血红蛋白", {"糖化血红蛋白"}},
                     {"同型半胱氨酸", {"同型半胱氨酸"}},
                     {"胰腺功能", {"脂肪酶"}},
                     {"心衰标志物", {"脑钠肽前体"}},
                     {"肾早期损伤", {"尿微量白蛋白", "β2-微球蛋白"}},
                     {"超敏C反应蛋白", {"超敏C反应蛋白"}}};
    // The items of all kinds go into one table, told apart by the code of their kind.
    std::vector<NumericItem> chemistry_items;
    for (const auto& k : chemistry) {
        // The size is read before the kind is added, so codes run from XM0001 in the order above;
        // 肾早期损伤, the fifth, is XM0005.
        const Kind kind{kind_code(int(out.chemistry_kinds.size()) + 1), QString::fromUtf8(k.name), chemistry_title};
        out.chemistry_kinds.push_back(kind);
        // Numbering starts again for each kind: under 肾早期损伤, 尿微量白蛋白 is 1 and β2-微球蛋白 is 2. A row
        // of this table is thus identified by its code and xc together.
        int xc = 0;
        for (const char* n : k.items) chemistry_items.push_back(numeric_item(++xc, analyte(n), kind.code));
    }
    write_kinds(file, QStringLiteral("SH_ZdY_XMSZ_H"), out.chemistry_kinds);
    write_numeric(file, QStringLiteral("SH_ZdY_XMSZ_B"), chemistry_items, false, true);
    out.numeric[QStringLiteral("sh_zdy_xmsz_b")] = chemistry_items;

    const QString immunology_title = QStringLiteral("免疫检验报告单");
    const struct {
        const char* name;
        std::vector<QualitativeItem> items;
    } immunology[] = {
        {"梅毒抗体", {qual(1, "梅毒螺旋体抗体", "TP-Ab", 20, 0.02, 0.01), qual(2, "快速血浆反应素试验", "RPR", 10, 0.01, 0.005)}},
        {"艾滋病抗体", {qual(1, "人类免疫缺陷病毒抗体", "HIV-Ab", 30, 0.002, 0.001)}},
        {"术前四项",
         {qual(1, "乙型肝炎病毒表面抗原", "HBsAg", 10, 0.07, 0.01), qual(2, "丙型肝炎病毒抗体", "HCV-Ab", 20, 0.02, 0.005),
          qual(3, "梅毒特异性抗体", "TPPA", 20, 0.02, 0.005), qual(4, "艾滋病病毒抗体", "抗-HIV", 30, 0.002, 0.001)}},
        {"早孕试验", {qual(1, "人绒毛膜促性腺激素", "HCG", 10, 0.4, 0.05)}},
        {"结核抗体", {qual(1, "结核分枝杆菌抗体", "TB-Ab", 25, 0.05, 0.02)}},
    };
    std::vector<QualitativeItem> immunology_items;
    for (const auto& k : immunology) {
        // These codes start at XM0001 again, so they repeat those of the chemistry kinds and mean
        // something only together with their own tables.
        const Kind kind{kind_code(int(out.immunology_kinds.size()) + 1), QString::fromUtf8(k.name), immunology_title};
        out.immunology_kinds.push_back(kind);
        // Taken by value on purpose: the kinds above are const, and the code can only be filled in
        // on a copy. xc comes from the literals, which count from 1 within each kind.
        for (QualitativeItem i : k.items) {
            i.kind_code = kind.code;
            immunology_items.push_back(i);
        }
    }
    write_kinds(file, QStringLiteral("MY_Zdy_XmSZ_H"), out.immunology_kinds);
    write_qualitative(file, QStringLiteral("MY_Zdy_XmSZ_B"), immunology_items, true);
    out.qualitative[QStringLiteral("my_zdy_xmsz_b")] = immunology_items;

    // The antibiotic master list.
    {
        // The class comes before the name here, the other way round from write_list, so the cells
        // below follow this order. The rows belong to no group and get a null xmbh.
        Insert insert(file, QStringLiteral("VS_KSS_XMSZ"), {"xc", "ksszl", "kss", "xmbh"});
        int xc = 0;
        for (const AntibioticDef& a : antibiotic_master())
            insert.run({++xc, QString::fromUtf8(a.klass), QString::fromUtf8(a.name), QString()});
    }

    // The four fixed groups: breakpoints R <= and S >= in mm, as a laboratory would have set them.
    write_group(file, out, "Vs_gjym_xmSZ_H", "Vs_gjym_xmSZ", "VSGJ", "杆菌鉴定及药敏", 80,
                {{"氨苄西林", "13", "17"}, {"氨苄西林/舒巴坦", "11", "15"}, {"哌拉西林/他唑巴坦", "17", "21"},
                 {"头孢唑林", "19", "23"}, {"头孢呋辛", "14", "18"}, {"头孢曲松", "19", "23"},
                 {"头孢他啶", "17", "21"}, {"头孢吡肟", "18", "25"}, {"头孢西丁", "14", "18"},
                 {"亚胺培南", "19", "23"}, {"美罗培南", "19", "23"}, {"庆大霉素", "12", "15"},
                 {"阿米卡星", "14", "17"}, {"环丙沙星", "15", "21"}, {"左氧氟沙星", "13", "17"},
                 {"复方新诺明", "10", "16"}},
                {"大肠埃希菌", "肺炎克雷伯菌", "奇异变形杆菌", "阴沟肠杆菌", "产气肠杆菌", "弗劳地枸橼酸杆菌"});
    // The same drug can have other limits in another group, so breakpoints must be looked up in
    // the list of the organism's own group. For 头孢他啶 a zone of 19 is susceptible here, with 14 and
    // 18, but falls between the limits 17 and 21 of the group above.
    write_group(file, out, "VS_FFXym_xmsz_H", "VS_FFXym_xmsz", "VSFFX", "非发酵菌鉴定及药敏", 80,
                {{"哌拉西林", "14", "21"}, {"哌拉西林/他唑巴坦", "14", "21"}, {"头孢哌酮/舒巴坦", "15", "21"},
                 {"头孢他啶", "14", "18"}, {"头孢吡肟", "14", "18"}, {"亚胺培南", "15", "19"},
                 {"美罗培南", "15", "19"}, {"氨曲南", "15", "22"}, {"庆大霉素", "12", "15"},
                 {"妥布霉素", "12", "15"}, {"阿米卡星", "14", "17"}, {"环丙沙星", "15", "21"},
                 {"左氧氟沙星", "13", "17"}},
                {"铜绿假单胞菌", "鲍曼不动杆菌", "嗜麦芽窄食单胞菌", "洋葱伯克霍尔德菌"});
    // For 青霉素G the limits 28 and 29 are neighbours, so no whole millimetre lies between resistant
    // and susceptible.
    write_group(file, out, "VS_PTym_xmsz_H", "VS_PTym_xmsz", "VSPT", "葡萄球菌鉴定及药敏", 80,
                {{"青霉素G", "28", "29"}, {"苯唑西林", "10", "13"}, {"头孢西丁", "21", "22"},
                 {"红霉素", "13", "23"}, {"克林霉素", "14", "21"}, {"庆大霉素", "12", "15"},
                 {"环丙沙星", "15", "21"}, {"左氧氟沙星", "15", "19"}, {"复方新诺明", "10", "16"},
                 {"四环素", "14", "19"}, {"利福平", "16", "20"}, {"利奈唑胺", "20", "21"}, {"万古霉素", "", ""}},
                {"金黄色葡萄球菌", "表皮葡萄球菌", "溶血葡萄球菌", "腐生葡萄球菌"});
    write_group(file, out, "vs_cqym_xmsz_H", "vs_cqym_xmsz", "VScQ", "肠球菌鉴定及药敏", 80,
                {{"青霉素G", "14", "15"}, {"氨苄西林", "16", "17"}, {"万古霉素", "14", "17"},
                 {"替考拉宁", "10", "14"}, {"红霉素", "13", "23"}, {"环丙沙星", "15", "21"},
                 {"左氧氟沙星", "13", "17"}, {"呋喃妥因", "14", "17"}, {"利奈唑胺", "20", "23"},
                 {"四环素", "14", "19"}},
                {"粪肠球菌", "屎肠球菌"});

    // The other organisms: one header row and one list each.
    const struct {
        const char* name;
        double fee;
        std::vector<Breakpoint> points;
    } organisms[] = {
        {"肺炎链球菌", 80,
         {{"苯唑西林", "19", "20"}, {"红霉素", "15", "21"}, {"克林霉素", "15", "19"}, {"复方新诺明", "15", "19"},
          {"左氧氟沙星", "13", "17"}, {"四环素", "18", "23"}, {"万古霉素", "", "17"}, {"氯霉素", "20", "21"},
          {"利奈唑胺", "", "21"}}},
        {"流感嗜血杆菌", 80,
         {{"氨苄西林", "18", "22"}, {"氨苄西林/舒巴坦", "19", "20"}, {"头孢呋辛", "16", "20"}, {"头孢曲松", "", "26"},
          {"阿奇霉素", "", "12"}, {"左氧氟沙星", "", "17"}, {"复方新诺明", "10", "16"}, {"氯霉素", "25", "29"},
          {"四环素", "25", "29"}}},
        {"β溶血链球菌", 70,
         {{"青霉素G", "", "24"}, {"头孢曲松", "", "24"}, {"红霉素", "15", "21"}, {"克林霉素", "15", "19"},
          {"左氧氟沙星", "13", "17"}, {"万古霉素", "", "17"}, {"四环素", "18", "23"}}},
        {"淋病奈瑟菌", 60, {{"青霉素G", "26", "47"}, {"头孢曲松", "", "35"}, {"环丙沙星", "27", "41"}, {"四环素", "30", "38"}}},
    };
    {
        // Unlike the fixed groups, which have a pair of tables each, these organisms share one
        // header table and one list table. The organism's name goes into jm, while xmmc is the
        // same on every row.
        Insert header(file, QStringLiteral("Vs_QTym_xmSZ_H"), {"xmbh", "btmc", "xmmc", "sfbz", "jm"});
        for (const auto& o : organisms) {
            // The code is taken from the number of organisms stored so far, so 肺炎链球菌 becomes
            // XM0001 and 淋病奈瑟菌 XM0004. It is put on the header row and on each list row, and is
            // the only thing that separates the lists, as xc starts at 1 in every one.
            Organism organism{kind_code(int(out.organisms.size()) + 1), QString::fromUtf8(o.name), o.fee,
                              antibiotic_list(o.points)};
            header.run({organism.code, kSusceptibilityTitle, QStringLiteral("其它菌类鉴定及药敏"), organism.fee,
                        organism.name});
            write_list(file, QStringLiteral("Vs_QTym_xmSZ"), organism.list, organism.code);
            out.organisms.push_back(organism);
        }
    }

    // The culture and secretion registers.
    write_register_items(
        file, out, QStringLiteral("QT_Zdy_XmSz_B"), "ZJ",
        {register_item("真菌培养", "真菌培养检验报告单", 30,
                       {"培养48小时无真菌生长。", "检出白色念珠菌。", "检出热带念珠菌。", "检出光滑念珠菌。"},
                       {"痰", "尿液", "分泌物", "大便"}),
         register_item("真菌涂片镜检", "真菌检验报告单", 10,
                       {"未找到真菌。", "找到真菌孢子。", "找到真菌孢子及假菌丝。"}, {"皮屑", "甲屑", "分泌物", "痰"}),
         register_item("深部真菌培养", "真菌培养检验报告单", 40,
                       {"培养72小时无真菌生长。", "检出白色念珠菌。", "检出曲霉菌。", "检出新型隐球菌。"},
                       {"血液", "脑脊液", "胸水", "腹水"})});
    // The two items with a sex, 女 and 男, pass it as the last argument; the others leave it at the
    // default. It does not reach the table, so only users of the returned settings can respect it.
    write_register_items(
        file, out, QStringLiteral("VS_FmW_JY_XmSZ"), "FM",
        {register_item("白带常规", "分泌物检验报告单", 10,
                       {"清洁度Ⅱ度，未见滴虫，未见霉菌。", "清洁度Ⅲ度，未见滴虫，见霉菌孢子。",
                        "清洁度Ⅲ度，见滴虫，未见霉菌。", "清洁度Ⅰ度，未见滴虫，未见霉菌。"},
                       {"白带"}, "女"),
         register_item("前列腺液常规", "分泌物检验报告单", 10,
                       {"卵磷脂小体+++，白细胞0-2/HP，红细胞未见。", "卵磷脂小体+，白细胞10-15/HP，红细胞0-1/HP。"},
                       {"前列腺液"}, "男"),
         register_item("淋球菌涂片", "分泌物检验报告单", 15,
                       {"未找到革兰阴性双球菌。", "找到细胞内革兰阴性双球菌。"}, {"分泌物", "尿道分泌物"}),
         register_item("脓液涂片革兰染色", "分泌物检验报告单", 10,
                       {"找到革兰阳性球菌。", "找到革兰阴性杆菌。", "未找到细菌。"}, {"脓液", "分泌物"}),
         register_item("痰涂片抗酸染色", "分泌物检验报告单", 10, {"未找到抗酸杆菌。", "找到抗酸杆菌（+）。"}, {"痰"})});
    return out;
}

}  // namespace vellidor::sample
