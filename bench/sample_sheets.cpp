/*
 * Makes up the contents of laboratory sheets and inserts them, one header row a sheet and, for
 * most types, its result rows. The SheetWriter constructor pairs each test type with its catalogue
 * entry, chooses a Shape and prepares the insert statements in a Member; write then follows that
 * Shape to draw items, results, bounds, flags and fee. Numbers come from next_number, which
 * remembers the last one given for each type, and the caller passes the number on to write. For
 * registers, suits must have returned true for the patient before write is called. The rows are
 * built from the item settings passed in, so the names, fees and ranges on a sheet agree with
 * those settings.
 */
#include "sample_sheets.h"

#include "common/codes.h"
#include "common/date_text.h"
#include "common/derived_items.h"
#include "common/numbers.h"
#include "common/printed_mark.h"
#include "common/qualitative_results.h"
#include "common/result_flags.h"
#include "common/examination_numbers.h"
#include "common/examination_types.h"
#include "common/text.h"
#include "platform/dbfiles/db_error.h"
#include "sample_random.h"
#include "sample_sqlite.h"
#include "sheets/register_catalogue.h"
#include "sheets/sheet_catalogue.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace vellidor::sample {

namespace {

using sheets::SheetKind;
using sheets::SheetSpec;

// The operation named in the DbErrors thrown from here.
const QString kWriting = QStringLiteral("生成样本数据库");

// How a type's sheets are filled.
enum class Shape {
    Panel,                   // every item of the panel, ranged and flagged (derived items where the sheet has them)
    Combination,             // items picked from the biochemistry master list
    Qualitative,             // the first items of a qualitative list
    QualitativeCombination,  // hepatitis items picked one by one
    ChemistryKind,           // the items of a user-defined biochemistry kind, ranged and flagged
    ImmunologyKind,          // the items of a user-defined immunology kind, qualitative
    Susceptibility,          // the antibiotics of a fixed organism group
    OtherOrganism,           // the antibiotics of the organism chosen
    Register,                // one row: item and result text
    Pathology,               // one row of the pathology register
};

// The share of a day's sheets each type has, by prefix (blood routine, liver, kidney, ions,
// glucose and lipids most; susceptibility, registers and pathology a few a day).
double weight_of(const QString& prefix) {
    // Only the proportions count, the figures need not add up to anything: XB with 300 weighs 75
    // times as much as BL with 4.
    static const std::map<QString, double> weights{
        {"XB", 300}, {"SB", 125}, {"SC", 60}, {"SE", 50}, {"SD", 50}, {"SF", 90}, {"SA", 80}, {"SZ", 30},
        {"SG", 10},  {"SH", 8},   {"SI", 6},  {"XA", 20}, {"XJ", 30}, {"XC", 35}, {"GA", 60}, {"GB", 20},
        {"GZ", 12},  {"FS", 25},  {"ZB", 15}, {"ZM", 20}, {"VA", 8},  {"VD", 6},  {"VB", 4},  {"VC", 3},
        {"VE", 4},   {"VY", 10},  {"VZ", 6},  {"BL", 4}};
    // A type without an entry gets 1.0, so it still turns up, though rarely.
    const auto found = weights.find(prefix);
    return found == weights.end() ? 1.0 : found->second;
}

// ---- Rows by column

enum ResultField { R_jydh, R_xc, R_jyxm, R_bsfh, R_cdz, R_dw, R_dj, R_bqts, R_ts_yj, R_jyxm_sm, R_bz_st, R_bz_en,
                   R_beishu, R_kss, R_ksszl, R_pd_st, R_pd_en, kResultFields };
// Listed in the order of ResultField, since field_map uses the position of a name as the index
// into the record. A new column needs its enumerator and its name at the same place in both lists.
const char* const kResultNames[kResultFields] = {"jydh",    "xc",    "jyxm",  "bsfh",   "cdz",  "dw",
                                                 "dj",      "bqts",  "ts_yj", "jyxm_sm", "bz_st", "bz_en",
                                                 "beishu",  "kss",   "ksszl", "pd_st",  "pd_en"};

enum HeaderField { H_jydh, H_jyxm_ms, H_hzxm, H_nl, H_sy, H_xb, H_bmmc, H_sjys, H_blh, H_bch, H_sjrq, H_bgrq,
                   H_jyz, H_lczd, H_hyh, H_sjcl, H_jdz, H_jm, H_sfzj, H_prt, H_btmc, H_jyjg, H_zyh, H_bfh,
                   H_sjdw, H_beizhu, kHeaderFields };
// Same pairing as above, with HeaderField.
const char* const kHeaderNames[kHeaderFields] = {"jydh", "jyxm_ms", "hzxm", "nl",   "sy",   "xb",   "bmmc",
                                                 "sjys", "blh",     "bch",  "sjrq", "bgrq", "jyz",  "lczd",
                                                 "hyh",  "sjcl",    "jdz",  "jm",   "sfzj", "prt",  "btmc",
                                                 "jyjg", "zyh",     "bfh",  "sjdw", "beizhu"};

// One cell for each column known here, whatever table it ends up in. Columns a sheet does not fill
// keep a default-constructed Cell.
template <size_t N>
using Record = std::array<Cell, N>;
using ResultRow = Record<kResultFields>;
using HeaderRow = Record<kHeaderFields>;

// Where each column of a statement takes its value from.
template <size_t N>
std::vector<int> field_map(const QStringList& columns, const char* const (&names)[N]) {
    std::vector<int> out;
    for (const QString& c : columns) {
        // Matching ignores case. A column without a known name throws, and as the maps are built
        // in the SheetWriter constructor, that happens before a sheet is written.
        int found = -1;
        for (size_t i = 0; i < N; ++i)
            if (c.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) found = int(i);
        if (found < 0) throw db::DbError(kWriting, {}, QStringLiteral("不认识的列：%1").arg(c));
        out.push_back(found);
    }
    return out;
}

// Puts the cells in the order of the statement's columns and drops those the table lacks, so a
// shape may fill more fields than its layout has. A map of {0, 4} yields jydh and then cdz.
template <size_t N>
QList<Cell> values_of(const Record<N>& record, const std::vector<int>& map) {
    QList<Cell> out;
    out.reserve(qsizetype(map.size()));
    for (int i : map) out << record[size_t(i)];
    return out;
}

// A numeric result as a person types it: most inside the bounds, about one in seven outside.
QString typed_result(Random& random, const QString& lower, const QString& upper, int decimals) {
    // An empty lower bound counts as 0 and an empty upper one as twice the lower plus 1, so an
    // item with only a lower bound of 60 is drawn as if it ran to 121.
    const double lo = lower.isEmpty() ? 0 : leading_number(lower);
    double hi = upper.isEmpty() ? lo * 2 + 1 : leading_number(upper);
    // Keeps the span positive when the bounds are equal or reversed.
    if (hi <= lo) hi = lo + 1;
    const double span = hi - lo;
    // The smallest value that can be typed with these decimals: 0.01 for two.
    const double step = std::pow(10.0, -decimals);
    double value;
    const double r = random.unit();
    if (r < 0.85) {
        // 85% fall around the middle. The clamp keeps the value 2% of the span away from either
        // bound: for 3.9 to 6.1 it lies between 3.944 and 6.056.
        value = lo + span * std::clamp(0.5 + random.bell() * 0.17, 0.02, 0.98);
    } else if (r < 0.955 || lo <= step) {
        // Too high, by 3% to 93% of the span. Multiplying two uniform draws makes small excesses
        // the usual ones. Items whose lower bound is no more than one step come here as well, as
        // there is no room for a lower result.
        value = hi + span * (0.03 + 0.9 * random.unit() * random.unit());
    } else {
        // Too low, but never under half the lower bound. For 3.9 to 6.1 the largest drop is 0.33 *
        // 2.2 = 0.726, which gives 3.174.
        value = lo - std::min(lo * 0.5, span * (0.03 + 0.3 * random.unit()));
    }
    // Prevents a result that would print as zero or less.
    value = std::max(value, step);
    return QString::number(value, 'f', decimals);
}

// The result of a qualitative item by how often it is found positive.
QString qualitative_result(Random& random, const QualitativeItem& item) {
    static const QStringList results = qualitative_results();
    const double r = random.unit();
    // Both shares are cut from one draw: with positive 0.1 and weak 0.05, r = 0.12 gives the third
    // text. Their sum must stay at or below 1.
    return r < item.positive ? results.at(1) : r < item.positive + item.weak ? results.at(2) : results.at(0);
}

// The five hepatitis-B markers (HBsAg, anti-HBs, anti-HBc, HBeAg, anti-HBe) as they come
// together in patients: vaccinated, never infected, past infection, carriers.
std::array<bool, 5> hepatitis_b_pattern(Random& random) {
    // The weights add up to 100 and read as percentages; the three patterns with HBsAg make up 10.
    // The flags stand in the order of the first five items of the hepatitis list, because write
    // matches them by position.
    static const std::vector<std::pair<double, std::array<bool, 5>>> patterns{
        {42, {false, true, false, false, false}},  {22, {false, false, false, false, false}},
        {12, {false, true, true, false, true}},    {7, {false, true, true, false, false}},
        {5, {false, false, true, false, false}},   {5, {true, false, true, false, true}},
        {3, {true, false, true, true, false}},     {2, {false, false, true, false, true}},
        {2, {true, false, true, false, false}}};
    std::vector<double> weights;
    for (const auto& p : patterns) weights.push_back(p.first);
    return patterns[size_t(random.weighted(weights))].second;
}

// Combinations of items asked for together on the combination sheet.
const std::vector<std::vector<const char*>>& combination_profiles() {
    // The names must equal the jyxm of the master list character for character; write leaves out a
    // name it does not find. The ratio 谷草/谷丙 stands with both of its enzymes, since only values on
    // the same sheet are available to compute it.
    static const std::vector<std::vector<const char*>> profiles{
        {"谷丙转氨酶", "谷草转氨酶", "谷草/谷丙"},
        {"葡萄糖"},
        {"葡萄糖", "总胆固醇", "甘油三酯"},
        {"钾", "钠", "氯"},
        {"尿素氮", "肌酐"},
        {"总蛋白", "白蛋白", "球蛋白", "白蛋白/球蛋白"},
        {"肌酸激酶", "肌酸激酶同工酶"},
        {"血淀粉酶"},
        {"尿酸"},
        {"总胆红素", "直接胆红素", "间接胆红素"}};
    return profiles;
}

// UTF-8 literals, turned into QString where the row is filled.
struct PathologyCase {
    const char* specimen;
    const char* diagnosis;
    const char* sex;  // "" for either
};

// At least one case must stay open to either sex, as write redraws until a case suits the patient.
const std::vector<PathologyCase>& pathology_cases() {
    static const std::vector<PathologyCase> cases{
        {"胃窦粘膜组织", "（胃窦）慢性浅表性胃炎，轻度肠上皮化生。", ""},
        {"子宫及肌瘤", "子宫平滑肌瘤。", "女"},
        {"阑尾", "急性化脓性阑尾炎。", ""},
        {"胆囊", "慢性胆囊炎伴胆囊结石。", ""},
        {"甲状腺结节", "结节性甲状腺肿。", ""},
        {"乳腺肿物", "乳腺纤维腺瘤。", "女"},
        {"宫颈活检组织", "慢性宫颈炎伴鳞状上皮化生。", "女"},
        {"结肠息肉", "结肠管状腺瘤，低级别上皮内瘤变。", ""},
        {"淋巴结", "淋巴结反应性增生。", ""},
        {"皮肤肿物", "皮脂腺囊肿。", ""},
        {"前列腺组织", "前列腺增生症。", "男"},
    };
    return cases;
}

// 痰 and 尿液 appear twice on purpose of frequency: with an even pick over eight entries each comes
// up in a quarter of the sheets, the others in an eighth.
const std::vector<QString>& microbiology_specimens() {
    static const std::vector<QString> list{QStringLiteral("痰"),   QStringLiteral("尿液"),  QStringLiteral("血液"),
                                           QStringLiteral("脓液"), QStringLiteral("分泌物"), QStringLiteral("胆汁"),
                                           QStringLiteral("痰"),   QStringLiteral("尿液")};
    return list;
}

const std::vector<QString>& infections() {
    static const std::vector<QString> list{QStringLiteral("肺部感染"),   QStringLiteral("泌尿系感染"),
                                           QStringLiteral("切口感染"),   QStringLiteral("败血症"),
                                           QStringLiteral("慢性支气管炎急性发作"), QStringLiteral("胆道感染")};
    return list;
}

QString susceptibility_judgement(Random& random) {
    const double r = random.unit();
    return r < 0.62 ? QStringLiteral("S") : r < 0.72 ? QStringLiteral("I") : QStringLiteral("R");
}

}  // namespace

// One test type made ready for writing. type and spec point into the lists returned by
// test_types() and sheets::sheet_catalogue(), which therefore have to outlive the writer. spec may
// be null for registers and pathology.
struct SheetWriter::Member {
    const TestType* type = nullptr;
    const SheetSpec* spec = nullptr;
    QString register_items;  // a register's item table, in small letters
    Shape shape = Shape::Panel;
    double weight = 1;
    // Statement and map come from the same column list: entry k of the map is the record index of
    // the value bound at place k.
    std::unique_ptr<Insert> header;
    std::vector<int> header_map;
    // Stays null for a type without a sheet entry or a result table.
    std::unique_ptr<Insert> rows;
    std::vector<int> row_map;
    // The numbers given so far in the current day (month for pathology).
    QString period;
    // Empty until the first number of a period has been given.
    std::optional<QString> last_number;
};

// Prepares a Member for each test type, in the order of test_types(); that position is the index
// the other methods take. Throws db::DbError for a type that has no sheet entry although it needs
// one, and for a column field_map does not know.
SheetWriter::SheetWriter(SqliteFile& file, const ItemSettings& settings, const Hospital& hospital, Random& random)
    : file_(file), settings_(settings), hospital_(hospital), random_(random) {
    for (const TestType& t : test_types()) {
        auto m = std::make_unique<Member>();
        m->type = &t;
        m->weight = weight_of(t.prefix);
        for (const SheetSpec& s : sheets::sheet_catalogue())
            if (s.prefix == t.prefix) m->spec = &s;
        // The layout is looked at before the entry, so pathology and register types pass without
        // one.
        if (t.layout == HeaderLayout::Pathology) {
            m->shape = Shape::Pathology;
        } else if (t.layout == HeaderLayout::Register) {
            // The item table is stored in lower case because the settings key their lists that
            // way. Were no register to match, the name would stay empty and the at() lookups in
            // suits and write would throw.
            m->shape = Shape::Register;
            for (const sheets::RegisterSpec& r : sheets::register_catalogue())
                if (r.prefix == t.prefix) m->register_items = r.item_table.text().toLower();
        } else if (!m->spec) {
            throw db::DbError(kWriting, {}, QStringLiteral("检验类别 %1 没有检验单").arg(t.prefix));
        } else {
            // Several kinds share a shape where the rows are built alike; write looks at
            // spec->kind again for what differs, such as the computed rows of Derived.
            switch (m->spec->kind) {
            case SheetKind::Derived:
            case SheetKind::FlagOnly: m->shape = Shape::Panel; break;
            case SheetKind::Qualitative:
            case SheetKind::QualitativeItemSets: m->shape = Shape::Qualitative; break;
            case SheetKind::Combination: m->shape = Shape::Combination; break;
            case SheetKind::QualitativeCombination: m->shape = Shape::QualitativeCombination; break;
            case SheetKind::CustomKind: m->shape = Shape::ChemistryKind; break;
            case SheetKind::QualitativeCustomKind: m->shape = Shape::ImmunologyKind; break;
            case SheetKind::Susceptibility: m->shape = Shape::Susceptibility; break;
            case SheetKind::OrganismSusceptibility: m->shape = Shape::OtherOrganism; break;
            }
        }
        // The header's columns depend on the layout, the result columns on the sheet's entry, so
        // each statement gets its own map.
        const QStringList header_columns = header_layout_columns(t.layout);
        m->header = std::make_unique<Insert>(file_, t.header_table.text(), header_columns);
        m->header_map = field_map(header_columns, kHeaderNames);
        if (m->spec && !t.result_table.isEmpty()) {
            const QStringList row_columns = sheets::result_table_columns(m->spec->result_columns);
            m->rows = std::make_unique<Insert>(file_, t.result_table.text(), row_columns);
            m->row_map = field_map(row_columns, kResultNames);
        }
        members_.push_back(std::move(m));
    }
}

// Defined here, where Member is complete, because destroying the owned Members needs the full
// type.
SheetWriter::~SheetWriter() = default;

// Valid indexes run from 0 to type_count() - 1; the methods taking one do not check it.
int SheetWriter::type_count() const { return int(members_.size()); }
const TestType& SheetWriter::type(int index) const { return *members_[size_t(index)]->type; }
double SheetWriter::weight(int index) const { return members_[size_t(index)]->weight; }

// Tells whether write can fill this type for the patient. It is more than a preference: the
// register branch of write draws until an item fits, and would not end if none did.
bool SheetWriter::suits(int index, const Patient& patient) const {
    const Member& m = *members_[size_t(index)];
    // The other shapes take any patient; pathology has cases for either sex.
    if (m.shape != Shape::Register) return true;
    // A register is asked for when one of its items suits the patient.
    for (const RegisterItem& i : settings_.registers.at(m.register_items))
        if (i.sex.isEmpty() || i.sex == patient.sex) return true;
    return false;
}

// Each call uses up a number of the type. Only the latest period is remembered, so dates should be
// asked for in order: going back to an earlier day starts that day's numbers afresh.
QString SheetWriter::next_number(int index, const QDateTime& added) {
    Member& m = *members_[size_t(index)];
    if (m.shape == Shape::Pathology) {
        // "BL" + yymm + the serial of the month, as the pathology register numbers.
        const QString head = m.type->prefix + added.date().toString(QStringLiteral("yyMM"));
        // Another month means another head, for example BL2403 after BL2402, and the serial begins
        // again.
        if (m.period != head) m.last_number.reset();
        m.period = head;
        const QString number = next_code_number(head, m.last_number);
        m.last_number = number;
        return number;
    }
    const QString day = added.date().toString(Qt::ISODate);
    // The same reset by day for the other types.
    if (m.period != day) m.last_number.reset();
    m.period = day;
    const QString number = next_test_number(m.type->prefix, added, m.last_number);
    m.last_number = number;
    return number;
}

// The header for the shapes that run to the end of write. Susceptibility, register and pathology
// sheets fill their own, since their columns carry other things.
void SheetWriter::write_header(Member& m, const QString& number, const SheetVisit& v, const std::optional<double>& fee,
                               const QString& display_name, const QString& specimen) {
    HeaderRow h;
    h[H_jydh] = number;
    h[H_jyxm_ms] = display_name;
    h[H_hzxm] = v.patient->name;
    h[H_nl] = v.age.value;
    h[H_sy] = v.age.unit;
    h[H_xb] = v.patient->sex;
    h[H_bmmc] = v.ward->name;
    h[H_sjys] = v.doctor;
    h[H_blh] = v.patient->case_number;
    h[H_bch] = v.bed;
    h[H_sjrq] = stored_date_time_text(v.submitted);
    h[H_bgrq] = adding_time_text(v.added);
    h[H_jyz] = v.tester;
    h[H_lczd] = v.diagnosis;
    // The diagnosis is offered under both lczd and hyh; values_of passes on whichever of them the
    // layout has.
    h[H_hyh] = v.diagnosis;
    h[H_sjcl] = specimen;
    h[H_jdz] = v.checker;
    // An fee without a value means that no sum was formed, which is not the same as a fee of 0.
    h[H_sfzj] = fee;
    h[H_prt] = v.printed ? kPrintedMark : QString();
    m.header->run(values_of(h, m.header_map));
}

// Draws the contents of one sheet, inserts them and returns the number of result rows, which is 0
// for registers and pathology. The visit's patient and ward must be set. Shapes that leave the
// switch by break share the inserts at the end; those that return have done their own.
int SheetWriter::write(int index, const QString& number, const SheetVisit& v) {
    Member& m = *members_[size_t(index)];
    const SheetSpec* spec = m.spec;
    const QString& sex = v.patient->sex;
    std::vector<ResultRow> rows;
    std::optional<double> fee;
    QString display_name = m.type->display_name;
    // spec can be null here, but the shapes that read it further down were chosen from it in the
    // constructor.
    QString specimen = spec ? spec->defaults.specimen : QString();

    // Captures rows by reference, so it has to be called after they are complete.
    auto fee_total = [&] {
        // sfzj: the sum of dj over the rows, as 确认 stores it.
        double sum = 0;
        bool any = false;
        for (const ResultRow& r : rows)
            if (r[R_dj].kind == Cell::Kind::Real) {
                sum += r[R_dj].real;
                any = true;
            }
        // If no row has a fee, the total stays unset unless the sheet's entry asks for a zero.
        if (any || (spec && spec->fee_zero_without_rows)) fee = sum;
    };
    // The bounds a row takes for the patient from its item, as the result grid chooses them.
    auto apply_range = [&](ResultRow& row, const NumericItem& item) {
        // Sets the bounds in the row, so it must run before typed_result and flag, which read them
        // there. Without a pair for the patient's sex and age the row's bounds stay unset.
        const std::optional<RangePair> pair = choose_reference_range(item.basis, sex, v.age.value, v.age.unit);
        if (!pair) return;
        ReferenceBounds bounds = pair_bounds(*pair, [&](const QString& f) { return item.value_of(f); });
        const bool age_basis = item.basis == QStringLiteral("老年") || item.basis == QStringLiteral("儿童");
        // On sheets with this setting the two age bases take the bounds just as the item holds
        // them, in place of the texts from pair_bounds.
        if (spec->untrimmed_age_bounds && age_basis)
            bounds = {item.value_of(QString::fromLatin1(pair->lower)).toString(),
                      item.value_of(QString::fromLatin1(pair->upper)).toString()};
        // A missing side of a chosen pair is stored as an empty text rather than a null one.
        row[R_bz_st] = bounds.lower.isNull() ? QStringLiteral("") : bounds.lower;
        row[R_bz_en] = bounds.upper.isNull() ? QStringLiteral("") : bounds.upper;
    };
    // Works on the texts already in the row: result and both bounds come first.
    auto flag = [](ResultRow& row) {
        row[R_bqts] = flag_result(row[R_cdz].text, row[R_bz_st].text, row[R_bz_en].text);
    };
    auto text_or_empty = [](const QString& s) { return s.isNull() ? QStringLiteral("") : s; };

    switch (m.shape) {
    case Shape::Panel: {
        const bool derived = spec->kind == SheetKind::Derived;
        const std::vector<NumericItem>& items = settings_.numeric_list(spec->item_table.text());
        QList<ItemResult> inputs;
        // Runs parallel to rows: of_row[i] is the item behind rows[i].
        std::vector<const NumericItem*> of_row;
        for (const NumericItem& item : items) {
            ResultRow row;
            row[R_jydh] = number;
            row[R_xc] = item.xc;
            row[R_jyxm] = item.name;
            row[R_bsfh] = text_or_empty(item.symbol);
            row[R_dj] = item.fee;
            row[R_jyxm_sm] = spec->panel_name;
            row[R_ts_yj] = text_or_empty(item.basis);
            row[R_dw] = text_or_empty(item.unit);
            if (spec->items_carry_beishu) row[R_beishu] = text_or_empty(item.beishu);
            apply_range(row, item);
            // Computed items are passed over at first, because their inputs may stand further down
            // the list.
            if (!(derived && is_derived_item(item.name))) {
                row[R_cdz] = typed_result(random_, row[R_bz_st].text, row[R_bz_en].text, item.decimals);
                flag(row);
                // The typed text goes in, already rounded, so a computed value agrees with the
                // figures on the sheet.
                if (derived) inputs.append({item.name, row[R_cdz].text});
            }
            rows.push_back(row);
            of_row.push_back(&item);
        }
        // The computed rows once their inputs are typed, ranged and flagged like the others.
        if (derived) {
            for (size_t i = 0; i < rows.size(); ++i) {
                if (!is_derived_item(of_row[i]->name)) continue;
                // When derived_value returns nothing, the row stays on the sheet without result or
                // flag.
                if (const auto value = derived_value(of_row[i]->name, inputs)) {
                    rows[i][R_cdz] = derived_result_text(*value);
                    flag(rows[i]);
                }
            }
        }
        fee_total();
        break;
    }
    case Shape::Combination: {
        const std::vector<NumericItem>& master = settings_.numeric_list(spec->item_table.text());
        const auto& profiles = combination_profiles();
        // A copy, because names from a second profile may be appended to it.
        std::vector<const char*> wanted = profiles[size_t(random_.below(int(profiles.size())))];
        if (random_.chance(0.4)) {
            const auto& more = profiles[size_t(random_.below(int(profiles.size())))];
            for (const char* n : more)
                if (std::find(wanted.begin(), wanted.end(), n) == wanted.end()) wanted.push_back(n);
        }
        std::vector<const NumericItem*> picked;
        for (const NumericItem& item : master)
            for (const char* n : wanted)
                if (item.name == QString::fromUtf8(n)) picked.push_back(&item);
        // 确认 numbers the rows 1 .. N in the order of the items' numbers.
        std::sort(picked.begin(), picked.end(), [](const NumericItem* a, const NumericItem* b) { return a->xc < b->xc; });
        QList<ItemResult> inputs;
        // Rows are renumbered on this sheet: items 7 and 12 of the master list become rows 1 and
        // 2.
        int xc = 0;
        for (const NumericItem* item : picked) {
            ResultRow row;
            row[R_jydh] = number;
            row[R_xc] = ++xc;
            row[R_jyxm] = item->name;
            row[R_bsfh] = text_or_empty(item->symbol);
            row[R_dw] = text_or_empty(item->unit);
            row[R_dj] = item->fee;
            row[R_ts_yj] = text_or_empty(item->basis);
            apply_range(row, *item);  // at the pick
            if (!is_derived_item(item->name)) {
                row[R_cdz] = typed_result(random_, row[R_bz_st].text, row[R_bz_en].text, item->decimals);
                flag(row);
                inputs.append({item->name, row[R_cdz].text});
            }
            rows.push_back(row);
        }
        // rows and picked have the same order, so index i means the same item in both.
        for (size_t i = 0; i < rows.size(); ++i) {
            const QString name = picked[i]->name;
            if (!is_derived_item(name)) continue;
            // The combination sheet keeps the bounds of the pick and leaves 谷草/谷丙 unflagged.
            if (const auto value = derived_value(name, inputs)) {
                rows[i][R_cdz] = derived_result_text(*value);
                if (!is_ast_alt_ratio(name)) flag(rows[i]);
            }
        }
        fee_total();
        break;
    }
    case Shape::Qualitative: {
        const std::vector<QualitativeItem>& items = settings_.qualitative_list(spec->item_table.text());
        // The whole list unless the entry names a count or, for item sets, a set is drawn.
        size_t taken = items.size();
        if (spec->items_taken) taken = size_t(*spec->items_taken);
        if (spec->kind == SheetKind::QualitativeItemSets) {
            // The option buttons with items; the most asked for first.
            std::vector<const sheets::ItemSetOption*> sets;
            for (const sheets::ItemSetOption& o : spec->settings<sheets::ItemSetSpec>().options)
                if (o.items > 0) sets.push_back(&o);
            // The k-th set weighs 1/k. With three sets that is 1, 1/2 and 1/3, or about 55%, 27%
            // and 18% of the sheets.
            std::vector<double> weights;
            for (size_t i = 0; i < sets.size(); ++i) weights.push_back(1.0 / double(i + 1));
            taken = size_t(sets[size_t(random_.weighted(weights))]->items);
        }
        // The settings may hold fewer items than the count asks for, and the loop below indexes
        // the list directly.
        taken = std::min(taken, items.size());
        // The first five hepatitis items are the hepatitis-B markers and come as a pattern.
        const bool markers = spec->item_table.compare(QLatin1String("gy_sf_ck_szb"), Qt::CaseInsensitive) == 0;
        // Drawn for other lists as well, where it goes unused. Moving it under the markers test
        // would shift the random stream and change the data made from the same seed.
        const std::array<bool, 5> pattern = hepatitis_b_pattern(random_);
        for (size_t i = 0; i < taken; ++i) {
            const QualitativeItem& item = items[i];
            ResultRow row;
            row[R_jydh] = number;
            row[R_xc] = item.xc;
            row[R_jyxm] = item.name;
            row[R_bsfh] = text_or_empty(item.symbol);
            row[R_dj] = item.fee;
            row[R_jyxm_sm] = spec->panel_name;
            // Positive markers come out as the weaker text one time in ten. Items from the sixth
            // on are drawn independently by their own shares.
            if (markers && i < 5)
                row[R_cdz] = pattern[i] ? (random_.chance(0.1) ? qualitative_results().at(2) : qualitative_results().at(1))
                                        : QString::fromUtf8(kQualitativeNegative);
            else
                row[R_cdz] = qualitative_result(random_, item);
            rows.push_back(row);
        }
        fee_total();
        break;
    }
    case Shape::QualitativeCombination: {
        const std::vector<QualitativeItem>& items = settings_.qualitative_list(spec->item_table.text());
        // The panel name is the picker's preset value for jyxm_sm, and stays null if there is
        // none.
        QString panel_name;
        for (const sheets::PickedValue& p : spec->settings<sheets::ItemPickerSpec>().values)
            if (p.row == QStringLiteral("jyxm_sm")) panel_name = p.value;
        std::vector<const QualitativeItem*> picked;
        const int count = random_.between(2, 5);
        // Redraws until enough different items are picked, so the list needs at least five items,
        // the largest count, for the loop to be sure to end.
        while (int(picked.size()) < count) {
            const QualitativeItem* item = &items[size_t(random_.below(int(items.size())))];
            if (std::find(picked.begin(), picked.end(), item) == picked.end()) picked.push_back(item);
        }
        std::sort(picked.begin(), picked.end(), [](auto* a, auto* b) { return a->xc < b->xc; });
        int xc = 0;
        for (const QualitativeItem* item : picked) {
            ResultRow row;
            row[R_jydh] = number;
            row[R_xc] = ++xc;
            row[R_jyxm] = item->name;
            row[R_bsfh] = text_or_empty(item->symbol);
            row[R_dj] = item->fee;
            row[R_jyxm_sm] = panel_name;
            row[R_cdz] = qualitative_result(random_, *item);
            rows.push_back(row);
        }
        fee_total();
        break;
    }
    case Shape::ChemistryKind: {
        // below() needs a positive count, so at least one kind has to exist. The same goes for the
        // immunology kinds further down.
        const Kind& kind = settings_.chemistry_kinds[size_t(random_.below(int(settings_.chemistry_kinds.size())))];
        // The header shows the name of the kind in place of the type's own.
        display_name = kind.name;
        for (const NumericItem& item : settings_.numeric_list(spec->item_table.text())) {
            // The items of all kinds share one list and are told apart by kind_code. They keep
            // their own xc and are not renumbered.
            if (item.kind_code != kind.code) continue;
            ResultRow row;
            row[R_jydh] = number;
            row[R_xc] = item.xc;
            row[R_jyxm] = item.name;
            row[R_bsfh] = text_or_empty(item.symbol);
            row[R_dj] = item.fee;
            row[R_dw] = text_or_empty(item.unit);
            apply_range(row, item);
            row[R_cdz] = typed_result(random_, row[R_bz_st].text, row[R_bz_en].text, item.decimals);
            flag(row);
            rows.push_back(row);
        }
        fee_total();
        break;
    }
    case Shape::ImmunologyKind: {
        const Kind& kind = settings_.immunology_kinds[size_t(random_.below(int(settings_.immunology_kinds.size())))];
        display_name = kind.name;
        for (const QualitativeItem& item : settings_.qualitative_list(spec->item_table.text())) {
            // Selected as for the chemistry kinds, but with drawn texts as results, so there are
            // no bounds and no flag.
            if (item.kind_code != kind.code) continue;
            ResultRow row;
            row[R_jydh] = number;
            row[R_xc] = item.xc;
            row[R_jyxm] = item.name;
            row[R_bsfh] = text_or_empty(item.symbol);
            row[R_dj] = item.fee;
            row[R_cdz] = qualitative_result(random_, item);
            rows.push_back(row);
        }
        fee_total();
        break;
    }
    case Shape::Susceptibility:
    case Shape::OtherOrganism: {
        const std::vector<ListAntibiotic>* list = nullptr;
        QString organism;
        if (m.shape == Shape::Susceptibility) {
            // Looked up in lower case, the form of the keys; at() throws if the group is absent.
            const OrganismGroup& group = settings_.groups.at(spec->item_table.text().toLower());
            list = &group.list;
            organism = group.organisms[size_t(random_.below(int(group.organisms.size())))];
            // The fee belongs to the group or organism as a whole. The rows carry no dj, so
            // fee_total is not used for these shapes.
            fee = group.fee;
        } else {
            const Organism& o = settings_.organisms[size_t(random_.below(int(settings_.organisms.size())))];
            list = &o.list;
            organism = o.name;
            fee = o.fee;
        }
        // The list's rows in item order, numbered 1 .. N by 确认; the judgement typed.
        int xc = 0;
        for (const ListAntibiotic& a : *list) {
            ResultRow row;
            row[R_jydh] = number;
            row[R_xc] = ++xc;
            row[R_kss] = a.name;
            row[R_ksszl] = a.klass;
            // The R breakpoint goes to pd_st and the S breakpoint to pd_en.
            row[R_pd_st] = a.r;
            row[R_pd_en] = a.s;
            row[R_cdz] = susceptibility_judgement(random_);
            rows.push_back(row);
        }
        specimen = random_.pick(microbiology_specimens());
        // Inserted here because this branch returns before the common inserts.
        for (const ResultRow& r : rows) m.rows->run(values_of(r, m.row_map));
        // The header of a susceptibility sheet: its diagnosis in hyh, the organism in jm.
        HeaderRow header;
        header[H_jydh] = number;
        header[H_jyxm_ms] = display_name;
        header[H_hzxm] = v.patient->name;
        header[H_nl] = v.age.value;
        header[H_sy] = v.age.unit;
        header[H_xb] = sex;
        header[H_bmmc] = v.ward->name;
        header[H_sjys] = v.doctor;
        header[H_blh] = v.patient->case_number;
        header[H_bch] = v.bed;
        header[H_sjrq] = stored_date_time_text(v.submitted);
        header[H_bgrq] = adding_time_text(v.added);
        header[H_jyz] = v.tester;
        header[H_hyh] = random_.pick(infections());
        header[H_sjcl] = specimen;
        header[H_jdz] = v.checker;
        header[H_jm] = organism;
        header[H_sfzj] = fee;
        header[H_prt] = v.printed ? kPrintedMark : QString();
        m.header->run(values_of(header, m.header_map));
        return int(rows.size());
    }
    case Shape::Register: {
        const QString& items_table = m.register_items;
        const std::vector<RegisterItem>& items = settings_.registers.at(items_table);
        const RegisterItem* item = nullptr;
        // Ends only if some item is open to the patient's sex, which is what suits checks.
        do item = &items[size_t(random_.below(int(items.size())))];
        while (!item->sex.isEmpty() && item->sex != sex);
        HeaderRow h;
        h[H_jydh] = number;
        h[H_jyxm_ms] = item->name;
        h[H_hzxm] = v.patient->name;
        h[H_nl] = v.age.value;
        h[H_sy] = v.age.unit;
        h[H_xb] = sex;
        h[H_bmmc] = v.ward->name;
        h[H_sjys] = v.doctor;
        h[H_blh] = v.patient->case_number;
        h[H_bch] = v.bed;
        h[H_sjrq] = stored_date_time_text(v.submitted);
        h[H_bgrq] = adding_time_text(v.added);
        h[H_jyz] = v.tester;
        h[H_lczd] = v.diagnosis;
        // Specimen and result text are drawn separately from the item's lists, neither of which
        // may be empty.
        h[H_sjcl] = random_.pick(item->specimens);
        h[H_jdz] = v.checker;
        h[H_sfzj] = item->fee;  // the item's fee comes with the pick
        h[H_prt] = v.printed ? kPrintedMark : QString();
        h[H_btmc] = trim_blanks(item->title);
        // A register sheet has no result rows: its single result text is part of the header.
        h[H_jyjg] = random_.pick(item->results);
        m.header->run(values_of(h, m.header_map));
        return 0;
    }
    case Shape::Pathology: {
        const PathologyCase* c = nullptr;
        const auto& cases = pathology_cases();
        // An empty sex string ends the loop at once, since its first character is the terminator.
        do c = &cases[size_t(random_.below(int(cases.size())))];
        while (*c->sex && QString::fromUtf8(c->sex) != sex);
        HeaderRow h;
        h[H_jydh] = number;
        h[H_hzxm] = v.patient->name;
        h[H_xb] = sex;
        h[H_nl] = v.age.value;
        h[H_sy] = v.age.unit;
        // In this layout the case number goes to zyh instead of blh.
        h[H_zyh] = v.patient->case_number;
        // A room from 301 to 320 is drawn only for a patient with a bed; outpatients keep it null.
        h[H_bfh] = v.bed.isNull() ? QString() : QString::number(300 + random_.between(1, 20));
        h[H_bch] = v.bed;
        h[H_sjdw] = v.ward->name;
        h[H_sjys] = v.doctor;
        h[H_sjcl] = QString::fromUtf8(c->specimen);
        h[H_jyjg] = QString::fromUtf8(c->diagnosis);
        h[H_beizhu] = random_.chance(0.2) ? QStringLiteral("建议定期随访。") : QString();
        h[H_jyz] = v.tester;
        h[H_sjrq] = stored_date_time_text(v.submitted);
        h[H_bgrq] = adding_time_text(v.added);
        h[H_prt] = v.printed ? kPrintedMark : QString();
        m.header->run(values_of(h, m.header_map));
        return 0;
    }
    }
    // Reached by the shapes that left the switch by break. With no rows, the loop does not touch
    // the row statement and the header is still written.
    for (const ResultRow& r : rows) m.rows->run(values_of(r, m.row_map));
    write_header(m, number, v, fee, display_name, specimen);
    return int(rows.size());
}

}  // namespace vellidor::sample
