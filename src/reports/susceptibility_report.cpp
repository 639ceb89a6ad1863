/*
 * Builds the print layouts of five antibiotic susceptibility sheets from one table of
 * measurements, and supplies the rows and labels they print. A designer name selects its entry in
 * that table; the layout function then fills the page header, class heading, two-column detail and
 * footer from it, and the query function takes its sort order from the same entry. Registration
 * comes first, since preparing a sheet fetches its designer by name. After that the rows are read
 * for one header record, handed over together with the laboratory name and telephone, and shown in
 * a preview. Element names tie the parts together: the labels left empty in the layout are filled
 * later under the same names.
 */
#include "reports/susceptibility_report.h"

#include "common/antibiotic_classes.h"
#include "common/report_text.h"
#include "common/text.h"
#include "platform/db/connection.h"
#include "platform/report/report.h"

#include <QSqlQuery>
#include <array>
#include <stdexcept>

namespace vellidor::reports {

using report::Align;
using report::Band;
using report::field;
using report::Font;
using report::font;
using report::label;

namespace {

// The face of everything outside the patient block, the organism line and the column headings,
// which use ming().
Font song(double points, bool bold = false) { return font(QStringLiteral("宋体"), points, bold); }
Font ming() { return font(QStringLiteral("細明體"), 11.25); }

// Horizontal place of a box; its top and height come from the row it is put in, so boxes of one
// row stay aligned.
struct Span {
    int left;
    int width;
};

// One column of the patient block: three captions over three values, row by row.
struct PatientColumn {
    // All three captions start at this left edge and all three values at field_left; just the
    // widths change from row to row, indexed by row as in patient_top.
    int caption_left;
    std::array<int, 3> caption_width;
    int field_left;
    std::array<int, 3> field_width;
};

// Selects the block printed above the times and signers; each value has its branch in add_footer.
enum class Footer { BacilliDrugs, NonFermenterDrugs, EnterococciNotes, StaphylococciNotes, None };

// Where the members of the family differ; everything else is the bacilli sheet's.
struct Member {
    const char* designer;
    const char* caption;  // the preview window's title
    // Each value is larger than 9213, where the full-width rules and boxes end (142 + 9071).
    int print_width;
    int page_header_height;
    int lab_top;
    int title_top;
    bool lab_bold;
    int number_top;  // the test-number row; its rule 283 or 284 below
    int number_rule;
    Span phone_caption;
    Span phone;
    // Tops of the three patient rows, measured like the other header positions from the top of the
    // page header.
    std::array<int, 3> patient_top;
    PatientColumn first;
    int age_unit_left;  // sy beside nl
    PatientColumn second;
    PatientColumn third;
    // Caption of the last cell of the patient block. It changes the wording alone: the value
    // beneath it is column hyh in each member.
    const char* diagnosis_caption;
    bool diagnosis_right;
    // Tops of the two dashed rules; organism_top has to lie between them.
    std::array<int, 2> organism_rules;
    int organism_top;
    const char* organism_caption;
    std::array<int, 3> heading_top;
    // The two judgement headings are set apart from the other headings because their place differs
    // between members; the rest sit at fixed positions.
    Span judgement_heading_left;  // "R/S" of the left set
    Span judgement_heading_right;
    int class_height;
    int detail_height;
    int antibiotic_width;
    // Place of cdz in the detail row and also of the short line under it, so the two move
    // together.
    Span judgement;
    Footer footer;
    // Must reach past the second row of times, which is 283 high. For the bacilli sheet 2693 + 283
    // = 2976, within 2985.
    int footer_height;
    const char* submission_caption;
    // Tops of the two closing rows, measured from the top of the footer. They have to start below
    // whatever block the footer value selects.
    std::array<int, 2> times_top;
    int time_caption_left;
    Span time;
    Span signer_caption;
    Span signer;
    int page_footer_height;
    bool grouped_by_number;  // group 1 breaks on jydh
    bool number_then_class;  // rows by xc, then ksszl
};

// The first column leaves room for the age unit: the age value starts at 1417 and is 426 wide, so
// it ends at 1843, which is the age_unit_left used with it. Changing one of these means changing
// the other.
constexpr PatientColumn kFirst{283, {1134, 1418, 1843}, 1417, {992, 426, 426}};
constexpr PatientColumn kSecond{3260, {1275, 1275, 1275}, 4535, {1843, 1418, 1418}};
// Starts 142 further left than kSecond, for the sheets whose middle column sits closer to the
// first.
constexpr PatientColumn kSecondNarrow{3118, {1276, 1276, 1276}, 4394, {1842, 1417, 1417}};
constexpr PatientColumn kThird{6661, {1276, 1276, 1276}, 7654, {1417, 1417, 1417}};

// clang-format off
const std::array<Member, 5>& members() {
    // Built on the first call and kept until the program ends, so references into it stay valid.
    // The initializers are designated and must follow the order of the fields in Member; a field
    // left out would silently become zero or null. The array size has to grow with a new entry,
    // and the new entry is then listed, registered and found by name without further changes here.
    static const std::array<Member, 5> m{{
        {.designer = kBacilliReport, .caption = "微生物_杆菌药敏感报告单", .print_width = 9270,
         .page_header_height = 4365, .lab_top = 425, .title_top = 850, .lab_bold = true,
         .number_top = 1417, .number_rule = 1701, .phone_caption = {5953, 567}, .phone = {6520, 2693},
         .patient_top = {1843, 2126, 2409}, .first = kFirst, .age_unit_left = 1843, .second = kSecond,
         .third = kThird, .diagnosis_caption = "临床诊断:", .diagnosis_right = true,
         .organism_rules = {2835, 3402}, .organism_top = 2976, .organism_caption = "菌       名:",
         .heading_top = {3543, 3827, 4110}, .judgement_heading_left = {3685, 850},
         .judgement_heading_right = {8362, 851}, .class_height = 285, .detail_height = 300,
         .antibiotic_width = 3260, .judgement = {3685, 709}, .footer = Footer::BacilliDrugs, .footer_height = 2985,
         .submission_caption = "送检时间:", .times_top = {2409, 2693}, .time_caption_left = 142,
         .time = {1276, 3543}, .signer_caption = {5386, 1134}, .signer = {6520, 992}, .page_footer_height = 30,
         .grouped_by_number = true, .number_then_class = false},
        {.designer = kNonFermenterReport, .caption = "非发酵_抗生素药敏报告单", .print_width = 9270,
         .page_header_height = 4665, .lab_top = 567, .title_top = 992, .lab_bold = true,
         .number_top = 1701, .number_rule = 1984, .phone_caption = {6094, 567}, .phone = {6661, 2552},
         .patient_top = {2126, 2409, 2693}, .first = kFirst, .age_unit_left = 1843, .second = kSecond,
         .third = kThird, .diagnosis_caption = "临床诊断:", .diagnosis_right = true,
         .organism_rules = {3118, 3685}, .organism_top = 3260, .organism_caption = "菌       名:",
         .heading_top = {3827, 4110, 4394}, .judgement_heading_left = {3685, 850},
         .judgement_heading_right = {8362, 851}, .class_height = 285, .detail_height = 300,
         .antibiotic_width = 3260, .judgement = {3685, 709}, .footer = Footer::NonFermenterDrugs,
         .footer_height = 3540, .submission_caption = "采取日期:", .times_top = {2835, 3118},
         .time_caption_left = 142, .time = {1276, 3543}, .signer_caption = {5811, 1134}, .signer = {6945, 992},
         .page_footer_height = 0, .grouped_by_number = false, .number_then_class = false},
        {.designer = kEnterococciReport, .caption = "肠球抗生素药敏报告单", .print_width = 9390,
         .page_header_height = 4530, .lab_top = 567, .title_top = 992, .lab_bold = false,
         .number_top = 1559, .number_rule = 1843, .phone_caption = {5669, 567}, .phone = {6236, 2977},
         .patient_top = {1984, 2268, 2551}, .first = {283, {1134, 1418, 1843}, 1417, {1276, 426, 426}},
         .age_unit_left = 1843, .second = {3402, {1275, 1275, 1275}, 4677, {1843, 1418, 1418}},
         .third = kThird, .diagnosis_caption = "化  验  号:", .diagnosis_right = true,
         .organism_rules = {2976, 3543}, .organism_top = 3118, .organism_caption = "菌        名:",
         .heading_top = {3685, 3969, 4252}, .judgement_heading_left = {3685, 992},
         .judgement_heading_right = {8220, 993}, .class_height = 285, .detail_height = 300,
         .antibiotic_width = 2551, .judgement = {3685, 850}, .footer = Footer::EnterococciNotes,
         .footer_height = 3585, .submission_caption = "采取日期:", .times_top = {2976, 3260},
         .time_caption_left = 283, .time = {1417, 3544}, .signer_caption = {5811, 1134}, .signer = {6945, 992},
         .page_footer_height = 0, .grouped_by_number = false, .number_then_class = true},
        {.designer = kStaphylococciReport, .caption = "微生物葡萄球菌_抗生素药敏报告表", .print_width = 9360,
         .page_header_height = 3960, .lab_top = 142, .title_top = 567, .lab_bold = true,
         .number_top = 1276, .number_rule = 1559, .phone_caption = {6094, 567}, .phone = {6661, 2552},
         .patient_top = {1701, 1984, 2268}, .first = kFirst, .age_unit_left = 1843, .second = kSecondNarrow,
         .third = kThird, .diagnosis_caption = "临床诊断:", .diagnosis_right = false,
         .organism_rules = {2551, 2976}, .organism_top = 2693, .organism_caption = "菌       名:",
         .heading_top = {3118, 3402, 3685}, .judgement_heading_left = {3685, 850},
         .judgement_heading_right = {8362, 851}, .class_height = 300, .detail_height = 285,
         .antibiotic_width = 3260, .judgement = {3827, 567}, .footer = Footer::StaphylococciNotes,
         .footer_height = 4425, .submission_caption = "采取日期:", .times_top = {3827, 4110},
         .time_caption_left = 142, .time = {1276, 3543}, .signer_caption = {5528, 1133}, .signer = {6661, 993},
         .page_footer_height = 0, .grouped_by_number = false, .number_then_class = false},
        {.designer = kOtherOrganismReport, .caption = "其它_抗生素药敏报告表", .print_width = 9285,
         .page_header_height = 4665, .lab_top = 567, .title_top = 992, .lab_bold = true,
         .number_top = 1701, .number_rule = 1984, .phone_caption = {6378, 567}, .phone = {6945, 2268},
         .patient_top = {2126, 2409, 2693}, .first = {142, {1134, 1417, 1842}, 1276, {992, 425, 425}},
         .age_unit_left = 1701, .second = kSecondNarrow,
         .third = {6803, {1276, 1276, 1276}, 7795, {1418, 1418, 1418}}, .diagnosis_caption = "临床诊断:",
         .diagnosis_right = true, .organism_rules = {3118, 3685}, .organism_top = 3260,
         .organism_caption = "菌       名:", .heading_top = {3827, 4110, 4394},
         .judgement_heading_left = {3827, 850}, .judgement_heading_right = {8362, 851}, .class_height = 300,
         .detail_height = 300, .antibiotic_width = 3260, .judgement = {3827, 567}, .footer = Footer::None,
         .footer_height = 900, .submission_caption = "采取日期:", .times_top = {283, 567},
         .time_caption_left = 142, .time = {1276, 3543}, .signer_caption = {5811, 1134}, .signer = {6945, 992},
         .page_footer_height = 0, .grouped_by_number = false, .number_then_class = false},
    }};
    return m;
}
// clang-format on

const Member& member(const QString& designer) {
    // The name is compared without regard to case, so "ABC" and "abc" would find the same entry.
    // An unknown name throws instead of falling back to some sheet, which stops a wrong form from
    // being printed.
    for (const Member& m : members())
        if (designer.compare(QLatin1String(m.designer), Qt::CaseInsensitive) == 0) return m;
    throw std::invalid_argument("not a susceptibility sheet designer: " + designer.toStdString());
}

// Takes left before top, the opposite of the order in Cell.
QRect box(int left, int top, int width, int height) { return {left, top, width, height}; }

// A thin rule across the print.
report::Element rule(int top, int from = 142, int to = 9213) { return report::hline({}, from, top, to - from); }

// Fills the header band from top to bottom: laboratory and title, test number and telephone,
// patient block, organism, column headings. Positions that vary come from the member, the others
// are shared by all the sheets.
void add_page_header(Band& ph, const Member& m) {
    ph.height = m.page_header_height;
    // Left without text here; prepare_susceptibility_sheet sets it by this name, and L_phone below
    // in the same way.
    ph.add(label("l_gsmc", {}, box(142, m.lab_top, 9071, 425), song(18, m.lab_bold), Align::Centre));
    ph.add(label("L_BT", QStringLiteral("细菌鉴定及药敏报告单"), box(142, m.title_top, 9071, 567), song(21.75, true),
                 Align::Centre));
    ph.add(report::text(QStringLiteral("检验单号:"), box(142, m.number_top, 1134, 284), song(9.75)));
    ph.add(field("jydh", "jydh", box(1276, m.number_top, 1842, 284), song(9.75)));
    ph.add(report::text(QStringLiteral("电话:"), box(m.phone_caption.left, m.number_top, m.phone_caption.width, 284),
                        song(9)));
    ph.add(label("L_phone", {}, box(m.phone.left, m.number_top, m.phone.width, 284), song(9), Align::Right));
    ph.add(rule(m.number_rule));

    // The patient block: three rows of three captions and values.
    struct Entry {
        const char* caption;
        const char* column;
    };
    // The first index is the row and the second the column, matching patient_top and columns
    // below. The table is built on each call because one caption belongs to the member.
    const Entry rows[3][3] = {
        {{"患者姓名:", "hzxm"}, {"病区名称:", "bmmc"}, {"标本种类:", "sjcl"}},
        {{"性       别:", "xb"}, {"病  例  号:", "blh"}, {"送检医师:", "sjys"}},
        {{"年       龄:", "nl"}, {"病  床  号:", "bch"}, {m.diagnosis_caption, "hyh"}},
    };
    const PatientColumn* columns[3] = {&m.first, &m.second, &m.third};
    for (int r = 0; r < 3; ++r) {
        const int top = m.patient_top[r];
        // The rows are 283, 283 and 284 high, following the spacing of their tops: 1843, 2126 and
        // 2409 on the bacilli sheet.
        const int height = r == 2 ? 284 : 283;
        for (int c = 0; c < 3; ++c) {
            const PatientColumn& col = *columns[c];
            const Entry& e = rows[r][c];
            // Values of the third column are set against the right edge. The last row follows
            // diagnosis_right, which is false for the staphylococci sheet alone, so its hyh value
            // starts at the left.
            const bool right = c == 2 && (r < 2 || m.diagnosis_right);
            ph.add(report::text(QString::fromUtf8(e.caption), box(col.caption_left, top, col.caption_width[r], height),
                                ming()));
            ph.add(field(QString::fromLatin1(e.column), QString::fromLatin1(e.column),
                         box(col.field_left, top, col.field_width[r], height), ming(),
                         right ? Align::Right : Align::Left));
        }
    }
    // Stands outside the loop because it is a fourth item in the age row, directly behind the
    // narrow age value.
    ph.add(field("sy", "sy", box(m.age_unit_left, m.patient_top[2], 425, 284), ming()));

    // The organism between two rules of their own style.
    ph.add(rule(m.organism_rules[0]).styled(report::LineStyle::Dash));
    ph.add(report::text(QString::fromUtf8(m.organism_caption), box(142, m.organism_top, 1134, 284), ming()));
    ph.add(field("jm", "jm", box(1276, m.organism_top, 7937, 284), ming()));
    ph.add(rule(m.organism_rules[1]).styled(report::LineStyle::Dash));

    // The column headings, once over each detail column.
    auto heading = [&](const char* text, int left, int top, int width, int height) {
        ph.add(report::text(QString::fromUtf8(text), box(left, top, width, height), ming(), Align::Centre));
    };
    const int top0 = m.heading_top[0];
    const int top1 = m.heading_top[1];
    const int top2 = m.heading_top[2];
    // Two sets of headings, one for each detail column. The fixed ones of the right set start 4535
    // further right: 142 becomes 4677, 2835 becomes 7370 and 3260 becomes 7795. That distance is
    // the column_offset in susceptibility_layout, and both must change together or the headings no
    // longer stand over their values.
    heading("编号", 142, top0, 567, 284);
    heading("抗生素", 567, top0, 2409, 284);
    heading("判定点", 2835, top0, 850, 284);
    heading("结果判定", 3685, top0, 992, 284);
    heading("编号", 4677, top0, 567, 284);
    heading("抗生素", 5102, top0, 2410, 284);
    heading("判定点", 7370, top0, 850, 284);
    heading("结果判定", 8220, top0, 993, 284);
    heading("(mm)", 2835, top1, 850, 283);
    heading("(mm)", 7370, top1, 850, 283);
    heading("R", 2835, top2, 425, 284);
    heading("S", 3260, top2, 425, 284);
    heading("R/S", m.judgement_heading_left.left, top2, m.judgement_heading_left.width, 284);
    heading("R", 7370, top2, 425, 284);
    heading("S", 7795, top2, 425, 284);
    heading("R/S", m.judgement_heading_right.left, top2, m.judgement_heading_right.width, 284);
}

// Lays out one result in the left detail column; the layout's column_offset places the right one.
// The names pd_st, pd_en, L_XY and L_DY are used again by the format handler, so renaming an
// element means changing it there too.
void add_detail(Band& d, const Member& m) {
    d.height = m.detail_height;
    d.add(field("xc", "xc", box(142, 0, 283, 283), song(9, true)));
    d.add(field("kss", "kss", box(425, 0, m.antibiotic_width, 283), song(9)));
    d.add(label("L_XY", QStringLiteral("≤"), box(2693, 0, 283, 283), song(9)));
    d.add(field("pd_st", "pd_st", box(2976, 0, 284, 283), song(9), Align::Centre));
    d.add(label("L_DY", QStringLiteral("≥"), box(3260, 0, 283, 283), song(9)));
    d.add(field("pd_en", "pd_en", box(3402, 0, 283, 283), song(9), Align::Centre));
    d.add(field("cdz", "cdz", box(m.judgement.left, 0, m.judgement.width, 283), song(9, true), Align::Centre));
    // Underlines the judgement value alone; at 283 the line still lies inside the lowest detail
    // band, which is 285 high.
    d.add(report::hline({}, m.judgement.left, 283, m.judgement.width));
    // A sign stands only before a breakpoint that holds something; decided afresh for every row.
    d.on_format = [](report::FormatContext& c) {
        c.set_text(QStringLiteral("L_XY"),
                   trim_blanks(c.text(QStringLiteral("pd_st"))).isEmpty() ? QString() : QStringLiteral("≤"));
        c.set_text(QStringLiteral("L_DY"),
                   trim_blanks(c.text(QStringLiteral("pd_en"))).isEmpty() ? QString() : QStringLiteral("≥"));
    };
}

// ---- the footer blocks

struct Cell {
    // Top comes first so that the tables below read row by row. All four numbers are plain
    // integers, so swapped ones would compile and merely misplace the text.
    int top;
    int left;
    int width;
    int height;
    const char* text;
};

// Adds left-aligned texts of one size. Without wrap a text has to fit on one line of its box; the
// staphylococci notes ask for wrapping because their paragraphs fill tall boxes.
void add_cells(Band& f, std::initializer_list<Cell> cells, double points, bool wrap = false) {
    for (const Cell& c : cells) {
        report::Element e =
            report::text(QString::fromUtf8(c.text), box(c.left, c.top, c.width, c.height), song(points));
        f.add(wrap ? e.wrapped() : e);
    }
}

// Takes a whole font rather than a size, because one of the block titles is bold.
void add_centred(Band& f, std::initializer_list<Cell> cells, const Font& face) {
    for (const Cell& c : cells)
        f.add(report::text(QString::fromUtf8(c.text), box(c.left, c.top, c.width, c.height), face, Align::Centre));
}

const char* const kDrugHeading = "代表药物的敏感与耐药可预测同类药物的敏感与耐药情况";

// Draws two pairs of columns side by side, each with a representative drug and the drugs it
// predicts. The left pair has one row fewer, so its cells at 1984 stay blank inside the grid.
void add_bacilli_drugs(Band& f) {
    f.add(rule(0));
    add_centred(f, {{142, 142, 9071, 425, kDrugHeading}}, song(14.25));
    add_centred(f,
                {{567, 142, 1559, 283, "代表药物"},
                 {567, 1701, 2834, 283, "预  测  药  物"},
                 {567, 4535, 1418, 283, "代表药物"},
                 {567, 5953, 3260, 283, "预  测  药  物"}},
                song(9));
    add_cells(f,
              {{850, 142, 1559, 283, "氨苄西林"},
               {850, 1701, 2834, 283, "阿莫西林"},
               {850, 4535, 1418, 283, "亚胺培南"},
               {850, 5953, 3260, 283, "美罗培南"},
               {1134, 142, 1559, 283, "哌拉西林"},
               {1134, 1701, 2834, 283, "美洛西林"},
               {1134, 4535, 1418, 283, "头孢三嗪"},
               {1134, 5953, 3260, 283, "头孢噻肟、头孢唑肟"},
               {1417, 142, 1559, 283, "阿莫西林/棒酸"},
               {1417, 1701, 2834, 283, "氨苄西林/舒巴坦"},
               {1417, 4535, 1418, 283, "头孢哌酮"},
               {1417, 5953, 3260, 283, "头孢美唑、头孢西丁"},
               {1701, 142, 1559, 283, "头孢噻吩"},
               {1701, 1701, 2834, 283, "头孢拉定、头孢克罗、头孢氨苄"},
               {1701, 4535, 1418, 283, "环丙沙星"},
               {1701, 5953, 3260, 283, "氧氟沙星、诺氟沙星、左氟沙星"},
               {1984, 4535, 1418, 283, "四环素"},
               {1984, 5953, 3260, 283, "多西环素、米诺环素"}},
              9);
    // The grid is drawn separately from the texts, so adding a row of drugs means adding a rule,
    // lengthening the verticals and moving times_top and footer_height in the member.
    for (int top : {570, 855, 1140, 1410, 1695, 1980, 2265}) f.add(rule(top, 135, 9210));
    for (int left : {142, 1701, 4535, 5953, 9213}) f.add(report::vline({}, left, 567, 2268 - 567));
}

// One pair of columns instead of two, so the predicted drugs get the remaining 7512 of the width.
void add_non_fermenter_drugs(Band& f) {
    f.add(rule(142));
    add_centred(f, {{142, 142, 9071, 425, kDrugHeading}}, song(14.25));
    add_centred(f, {{709, 142, 1559, 283, "代表药物"}, {709, 1701, 7512, 283, "预   测   药   物"}}, song(9));
    add_cells(f,
              {{992, 142, 1559, 283, "亚胺培南"},
               {992, 1701, 7512, 283, "美罗培南"},
               {1276, 142, 1559, 283, "头孢三嗪"},
               {1276, 1701, 7512, 283, "头孢噻肟、头孢唑肟"},
               {1559, 142, 1559, 283, "头孢哌酮"},
               {1559, 1701, 7512, 283, "头孢美唑、头孢西丁"},
               {1843, 142, 1559, 283, "环丙沙星"},
               {1843, 1701, 7512, 283, "氧氟沙星、诺氟沙星、左氟沙星"},
               {2126, 142, 1559, 283, "四环素"},
               {2126, 1701, 7512, 283, "多西环素、米诺环素"},
               {2409, 142, 1559, 283, "哌拉西林"},
               {2409, 1701, 7512, 283, "美洛西林"}},
              9);
    // The rules lie on the tops of the text rows, and the last one closes the table: the row at
    // 2409 ends at 2693. The verticals run from 709 to the same 2693.
    for (int top : {709, 992, 1276, 1559, 1843, 2126, 2409, 2693}) f.add(rule(top));
    for (int left : {142, 1701, 9213}) f.add(report::vline({}, left, 709, 2693 - 709));
}

// The fifth note is split by hand over two cells, the second one indented to 567, because these
// cells do not wrap. A change to its wording may need a new split.
void add_enterococci_notes(Band& f) {
    f.add(rule(0));
    add_centred(f, {{142, 142, 9071, 425, "肠球菌抗微生物药选择说明"}}, song(14.25));
    add_cells(f,
              {{567, 142, 5527, 283, "  1、青霉素(S):可用:"},
               {850, 142, 9071, 283, "   （１）、青霉素类:氨苄西林、哌拉西林、阿莫西林。"},
               {1134, 142, 9071, 283,
                "   （２）、含β一内酰胺酶抑制剂的青霉素：如氨苄西林/捧酸、氨苄西林/舒巴坦，替卡西林/棒酸。"},
               {1417, 142, 9071, 283, "  2、青霉素（R）：应用万古霉素。"},
               {1701, 142, 9071, 283, "  3、四环素：可预测多西环素、米诺环素。"},
               {1984, 142, 9071, 283, "  4、氨苄西林：可预测阿莫西林。"},
               {2268, 142, 9071, 283,
                "  5、对于本属细菌，头孢菌素类，氨基糖甙类，克林霉素和TMP/SMZ临床治疗无效。本报告单如氨"},
               {2551, 567, 8646, 283,
                "基糖甙类敏感（庆大霉素、链霉素）可考虑与青霉素类或万古霉素类抗生素联合应用治疗严重感染。"}},
              9.75);
    f.add(rule(2835));
}

// Three columns of choices under a title, then notes below the grid. The last note starts at 3543
// and is 284 high, so it ends at 3827, exactly where this member's first row of times begins;
// longer notes would need times_top and footer_height to move as well.
void add_staphylococci_notes(Band& f) {
    add_centred(f, {{0, 142, 9071, 425, "葡萄球菌抗微生物药选择说明"}}, song(12, true));
    for (int top : {425, 709, 2976}) f.add(rule(top));
    for (int left : {142, 3402, 6236, 9213}) f.add(report::vline({}, left, 425, 2976 - 425));
    add_centred(f,
                {{425, 142, 3401, 284, "青霉素(S)"},
                 {425, 3402, 2692, 284, "青霉素(R) 苯唑青霉素（S）"},
                 {425, 6094, 3119, 284, "苯唑青霉素(R)"}},
                song(9.75));
    // The last argument turns wrapping on. The heights allow for the number of lines: 992 for the
    // first paragraph, 283 or 284 for a single line.
    add_cells(
        f,
        {{709, 283, 3119, 283, "可选用:"},
         {992, 142, 3543, 992,
          "1.其它青霉素类：如氨苄西林、羧苄西 林、哌拉西林、苯唑西林、替卡西林、 美洛西林、阿莫西林。"},
         {1701, 142, 3543, 708, "2.含β一内酰胺酶抑制剂的青霉素：如 氨苄西林/捧酸、氨苄西林/舒巴坦，替 卡西林/棒酸。"},
         {2409, 142, 3401, 284, "3.相关的头孢类。"},
         {2693, 142, 3401, 283, "4.卡巴配能类。"},
         {709, 3402, 2834, 567, "1.可选用苯唑青霉素、氯唑西林  等。"},
         {1134, 3402, 2834, 567, "2.含β一内酰胺酶抑制剂的青霉 素。"},
         {1559, 3402, 2834, 284, "3.相关的头孢类。"},
         {1843, 3402, 2834, 283, "4.卡巴配能类。"},
         {709, 6236, 3118, 1984,
          "  耐所有的β一内酰胺类药物，不 能用青霉素类，含β一内酰胺酶抑 制剂的青霉素，头孢类和卡巴配能 "
          "类。可首选万古霉素。"},
         {2976, 142, 9071, 284, "注:1.红霉素的（R）与（S）可预测阿奇霉素、克拉霉素的（Ｒ）与（Ｓ）。"},
         {3260, 425, 8788, 283,
          "2.环丙沙星的（R）与（S）可预测氧氟沙星的（R）与（S）。                                        "},
         {3543, 425, 8788, 284, "3.四环素可预测多西环素、米诺环素。"}},
        9.75, true);
}

// Puts the submission time beside jyz and the report time beside jdz. The two time labels have no
// text yet; write_report_times fills them by name when the report starts.
void add_times(Band& f, const Member& m) {
    const Font face = song(11.25);
    const int top0 = m.times_top[0];
    const int top1 = m.times_top[1];
    f.add(report::text(QString::fromUtf8(m.submission_caption), box(m.time_caption_left, top0, 1134, 284), face,
                       Align::Centre));
    f.add(label("L_sjrq", {}, box(m.time.left, top0, m.time.width, 284), face));
    f.add(report::text(QStringLiteral("检验者:"), box(m.signer_caption.left, top0, m.signer_caption.width, 284), face,
                       Align::Centre));
    f.add(field("jyz", "jyz", box(m.signer.left, top0, m.signer.width, 284), face));
    f.add(report::text(QStringLiteral("报告时间:"), box(m.time_caption_left, top1, 1134, 283), face, Align::Centre));
    f.add(label("L_bgrq", {}, box(m.time.left, top1, m.time.width, 283), face));
    f.add(report::text(QStringLiteral("校对者:"), box(m.signer_caption.left, top1, m.signer_caption.width, 283), face,
                       Align::Centre));
    f.add(field("jdz", "jdz", box(m.signer.left, top1, m.signer.width, 283), face));
}

void add_footer(Band& f, const Member& m) {
    f.height = m.footer_height;
    // There is no default branch, so a compiler can warn when a new Footer value is not handled.
    switch (m.footer) {
        case Footer::BacilliDrugs:
            add_bacilli_drugs(f);
            break;
        case Footer::NonFermenterDrugs:
            add_non_fermenter_drugs(f);
            break;
        case Footer::EnterococciNotes:
            add_enterococci_notes(f);
            break;
        case Footer::StaphylococciNotes:
            add_staphylococci_notes(f);
            break;
        case Footer::None:
            // With no block of its own the sheet gets a single rule, and its times follow from 283
            // on.
            f.add(rule(142));
            break;
    }
    // Added for each footer kind, after the block, at the tops given by the member.
    add_times(f, m);
}

// The two times of the first row; with no row both stay empty.
void write_report_times(report::FormatContext& c) {
    c.set_text(QStringLiteral("L_sjrq"),
               report_time_label(c.value(QStringLiteral("sjrq")), ReportTimeRule::Submission));
    c.set_text(QStringLiteral("L_bgrq"), report_time_label(c.value(QStringLiteral("bgrq")), ReportTimeRule::Report));
}

}  // namespace

// Returns the names in table order; registration runs over this list.
QStringList susceptibility_reports() {
    QStringList out;
    for (const Member& m : members()) out << QString::fromLatin1(m.designer);
    return out;
}

// Builds a fresh layout on each call and throws for an unknown name before anything is built.
report::Layout susceptibility_layout(const QString& designer) {
    const Member& m = member(designer);
    report::Layout l;
    l.caption = QString::fromUtf8(m.caption);
    l.print_width = m.print_width;
    add_page_header(l.page_header, m);
    // Breaking on jydh is set for the bacilli sheet alone, yet the footer below goes into group 1
    // for all members.
    if (m.grouped_by_number) l.group1.column = QStringLiteral("jydh");
    // The class heading belongs to a change of ksszl, so it relies on the row order from
    // susceptibility_print_query. On the enterococci sheet rows come by xc first, and the rows of
    // one class need not be adjacent.
    l.group2.column = QStringLiteral("ksszl");
    l.group2.header.height = m.class_height;
    l.group2.header.add(field("ksszl", "ksszl", box(142, 0, 9071, 283), song(9, true), Align::Centre));
    add_detail(l.detail, m);
    l.detail_columns = 2;
    // Distance from the left detail column to the right one; the headings in add_page_header are
    // placed by the same 4535.
    l.column_offset = 4535;
    add_footer(l.group1.footer, m);
    l.page_footer.height = m.page_footer_height;
    l.report_start = write_report_times;
    return l;
}

// Returns SQL with one placeholder, the rowid of the header record. Table names cannot be bound as
// parameters, so they are placed in the text and arrive as db::TableName instead of plain strings.
// The inner join yields no rows for a header record without results.
QString susceptibility_print_query(const QString& report, const db::TableName& header_table,
                                   const db::TableName& result_table) {
    const Member& m = member(report);
    const QString& h = header_table.text();
    const QString& b = result_table.text();
    // Columns are read by these names in the layout, so a new field or a value used by a handler
    // must be listed here or in row_columns, depending on its table. The prefix is needed because
    // both tables have columns such as jydh and rowid.
    static const QStringList header_columns{"jydh", "jyxm_ms", "hzxm", "nl",   "sy",   "xb",  "bmmc",
                                            "sjys", "blh",     "bch",  "sjrq", "bgrq", "jyz", "hyh",
                                            "sjcl", "jdz",     "jm",   "sfzj", "prt"};
    static const QStringList row_columns{"ksszl", "cdz", "dj", "pd_st", "pd_en", "kss", "xc"};
    QStringList columns;
    for (const QString& c : header_columns) columns << h + QLatin1Char('.') + c;
    for (const QString& c : row_columns) columns << b + QLatin1Char('.') + c;
    const QString klass = antibiotic_class_order(b);
    // The usual order is class, xc, rowid; the enterococci sheet puts xc before the class. The
    // closing rowid settles ties, so two results with the same class and number keep the same
    // order at each print.
    const QString order = m.number_then_class ? QStringLiteral("%1.xc, %2, %1.rowid").arg(b, klass)
                                              : QStringLiteral("%2, %1.xc, %1.rowid").arg(b, klass);
    // All four values are given in one arg call, which replaces them in a single pass; a percent
    // sign within an inserted text is therefore not taken for a placeholder.
    return QStringLiteral("SELECT %1 FROM %2 INNER JOIN %3 ON %2.jydh = %3.jydh WHERE %2.rowid = ? ORDER BY %4")
        .arg(columns.join(QStringLiteral(", ")), h, b, order);
}

// The report name decides the sort order, so the rows should be printed with the same report they
// were read for. An unknown name throws before the database is asked.
report::RowSet read_susceptibility_rows(db::Connection& conn, const SusceptibilityPrint& what,
                                        const QVariant& header_rowid) {
    QSqlQuery query =
        conn.query(susceptibility_print_query(what.report, what.header_table, what.result_table), {header_rowid});
    return report::RowSet::from_query(query);
}

// Needs register_susceptibility_designers to have run. The rows are moved on, and the result is a
// reference to the registered designer, not a new one for the caller to own. Separate from
// printing, so a sheet can be filled without opening a window.
report::Designer& prepare_susceptibility_sheet(const SusceptibilityPrint& what, report::RowSet rows) {
    report::Designer& d = report::designer(what.report);
    d.set_label(QStringLiteral("l_gsmc"), what.lab_name);
    d.set_label(QStringLiteral("L_phone"), what.telephone);
    d.set_rows(std::move(rows));
    return d;
}

// Opens the preview with the given parent; it does not send the sheet to a printer by itself.
void print_susceptibility_sheet(QWidget* parent, const SusceptibilityPrint& what, report::RowSet rows) {
    prepare_susceptibility_sheet(what, std::move(rows)).show_preview(parent);
}

void register_susceptibility_designers() {
    for (const QString& name : susceptibility_reports())
        report::register_designer(name, [name] { return susceptibility_layout(name); });
}

}  // namespace vellidor::reports
