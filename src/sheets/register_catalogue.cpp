/*
 * Describes the register windows as data: their boxes, day list, report and numbering.
 * test_register adds what the culture and secretion registers share, pathology is written out in
 * full, and register_catalogue completes the list from the test types once and keeps it.
 * register_columns then derives a register's column list from its finished boxes, so a box added
 * to a table brings its column along.
 */
#include "sheets/register_catalogue.h"

#include "common/examination_types.h"
#include "reports/register_reports.h"
#include "sheets/sheet_catalogue.h"

namespace vellidor::sheets {

namespace {

// Widths are in twips, 1440 to the inch: 1500 is a little over an inch, or 100 pixels at 96 dpi.
grid::GridColumn col(const char* caption, const char* field, int width_twips) {
    grid::GridColumn c;
    c.caption = QString::fromUtf8(caption);
    c.field = QString::fromLatin1(field);
    c.width_twips = width_twips;
    return c;
}

QList<grid::GridColumn> day_list() {
    return {col("检验单号", "jydh", 1500), col("姓  名", "hzxm", 560), col("印否", "prt", 400)};
}

// The culture and secretion registers: the header of the result sheets, the item, the result.
RegisterSpec test_register(RegisterSpec s, const char* result_caption) {
    s.specimen = QStringLiteral("血清");
    // The patient boxes fill grid rows 0 to 3 and use Text1 and Combo indexes 0 to 6, so the item
    // goes into row 4 and the added boxes count on from 7. The item combo and the prt holder can
    // both be 7, because combos are filed apart from text boxes.
    s.boxes = patient_header_boxes() + QList<RegisterBox>{combo_box(7, "jyxm_ms", "检验项目:", 4, 0, PickList::Items, 3),
                                                          memo_box(8, "jyjg", result_caption),
                                                          holder_box(7, "prt", "印否"),
                                                          holder_box(9, "btmc", "报表标题")};
    s.day_list_columns = day_list();
    s.report = QStringLiteral("QT_ZdY_TSJY_Rpt");
    return s;
}

QList<RegisterSpec> make_catalogue() {
    RegisterSpec pathology{.window = "QT_BlZd_DjB",
                           .caption = "病理诊断登记表",
                           .type = "BL",
                           .numbering = RegisterNumbering::Monthly,
                           .taken_number_message = "病理编号 %1 已被其他病理记录使用，请重新输入。"};
    // Has its own header, not the patient one, so the same index can mean another column here:
    // Text1(3) is zyh, where the test registers have blh. Code that reaches a box by index must
    // know which register it is in.
    pathology.boxes = {text_box(0, "jydh", "病理编号", 0, 0),
                       text_box(1, "hzxm", "病人姓名", 0, 1),
                       text_box(2, "nl", "年龄", 0, 2),
                       age_unit_box(),
                       sex_box(0, 3),
                       combo_box(2, "sjdw", "送检单位", 1, 0, PickList::SendingUnits, 3),
                       text_box(3, "zyh", "住 院 号", 2, 0),
                       text_box(4, "bfh", "病    房", 2, 1),
                       text_box(5, "bch", "病 床 号", 2, 2),
                       combo_box(3, "sjys", "送检医师", 3, 0, PickList::UnitDoctors),
                       text_box(6, "sjrq", "送检时间", 3, 1),
                       combo_box(4, "jyz", "主治医师", 3, 2, PickList::Testers),
                       combo_box(5, "sjcl", "送检标本", 4, 0, PickList::Specimens, 3),
                       memo_box(8, "jyjg", "病理诊断:"),
                       memo_box(9, "beizhu", "备  注:"),
                       holder_box(7, "prt", "印否")};
    pathology.day_list_columns = day_list();
    pathology.report = QStringLiteral("Qt_BLzd_Rpt");
    pathology.title_from_record = false;
    pathology.hospital_heading = true;

    return {
        // The reference member; its print keeps the designer's own result caption.
        test_register({.window = "VS_ZJPY_DjB",
                       .caption = "真菌类培养_检验登记表",
                       .type = "VZ",
                       .item_table = "QT_Zdy_XmSz_B"},
                      "培养结果:"),
        [] {
            RegisterSpec s = test_register({.window = "VS_FMW_JYDJB",
                                            .caption = "分泌物检验登记表",
                                            .type = "VY",
                                            .item_table = "VS_FmW_JY_XmSZ"},
                                           "检验结果:");
            // Set on the finished spec, since test_register uses its caption argument for the
            // memo's label only and leaves result_caption alone.
            s.result_caption = QStringLiteral("检验结果:");
            return s;
        }(),
        pathology,
    };
}

}  // namespace

const QList<RegisterSpec>& register_catalogue() {
    // Built on the first call and kept until the program ends, so references to it and its specs
    // stay valid. C++ runs this initialisation once even when several threads call together.
    static const QList<RegisterSpec> catalogue = [] {
        const char* const name = "register catalogue";
        return complete_catalogue(make_catalogue(), name, [name](RegisterSpec& s, const TestType& t) {
            // Table and prefix are each worked out from the spec's own value and that of its test
            // type; the window and catalogue names go along to identify the member.
            s.table = from_test_type(s.table.text(), t.header_table.text(), s.window, name);
            s.prefix = from_test_type(s.prefix, t.prefix, s.window, name);
        });
    }();
    return catalogue;
}

// Holders count as well, since their columns are read and written though they are not laid in the
// header. The pathology table's 16 boxes and bgrq make 17 columns; a test register's 18 boxes make
// 20, as its item table adds sfzj. Columns are not checked for repeats, so two boxes must not
// share one.
QStringList register_columns(const RegisterSpec& spec) {
    QStringList columns;
    for (const RegisterBox& b : spec.boxes) columns << b.column;
    columns << QStringLiteral("bgrq");
    if (!spec.item_table.isEmpty()) columns << QStringLiteral("sfzj");
    return columns;
}

}  // namespace vellidor::sheets
