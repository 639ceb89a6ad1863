#include "sheets/register_catalogue.h"

#include "common/test_types.h"
#include "reports/register_reports.h"
#include "sheets/sheet_catalogue.h"

namespace vellidor::sheets {

namespace {

RegisterBox text(int index, const char* column, const char* caption, int row, int cell, int span = 1) {
    return {.kind = BoxKind::Text,
            .index = index,
            .column = QString::fromLatin1(column),
            .caption = QString::fromUtf8(caption),
            .row = row,
            .cell = cell,
            .span = span};
}

RegisterBox memo(int index, const char* column, const char* caption) {
    RegisterBox b = text(index, column, caption, 0, 0);
    b.kind = BoxKind::Memo;
    return b;
}

RegisterBox holder(int index, const char* column, const char* name) {
    RegisterBox b = text(index, column, "", -1, 0);
    b.accessible_name = QString::fromUtf8(name);
    return b;
}

RegisterBox combo(int index, const char* column, const char* caption, int row, int cell, PickList list,
                  int span = 1) {
    RegisterBox b = text(index, column, caption, row, cell, span);
    b.kind = BoxKind::Combo;
    b.list = list;
    return b;
}

// The age unit, beside the age.
RegisterBox age_unit() {
    RegisterBox b = combo(0, "sy", "", 0, 2, PickList::Fixed);
    b.beside = true;
    b.accessible_name = QStringLiteral("年龄单位");
    b.entries = {QStringLiteral("岁"), QStringLiteral("月"), QStringLiteral("天")};
    return b;
}

RegisterBox sex(int row, int cell) {
    RegisterBox b = combo(1, "xb", "性别", row, cell, PickList::Fixed);
    b.entries = {QStringLiteral("男"), QStringLiteral("女")};
    return b;
}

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
    s.boxes = {text(0, "jydh", "检验单号", 0, 0),
               text(1, "hzxm", "患者姓名", 0, 1),
               text(2, "nl", "年龄", 0, 2),
               age_unit(),
               sex(0, 3),
               combo(2, "bmmc", "病区名称", 1, 0, PickList::Wards),
               text(3, "blh", "病 例 号", 1, 1),
               combo(6, "sjcl", "送检材料", 1, 2, PickList::Specimens),
               combo(3, "sjys", "送检医生", 2, 0, PickList::WardDoctors),
               text(4, "bch", "病 床 号", 2, 1),
               text(5, "lczd", "临床诊断", 2, 2),
               combo(4, "jyz", "检 验 者", 3, 0, PickList::Testers),
               combo(5, "jdz", "校 对 者", 3, 1, PickList::Checkers),
               text(6, "sjrq", "送检时间", 3, 2),
               combo(7, "jyxm_ms", "检验项目:", 4, 0, PickList::Items, 3),
               memo(8, "jyjg", result_caption),
               holder(7, "prt", "印否"),
               holder(9, "btmc", "报表标题")};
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
    pathology.boxes = {text(0, "jydh", "病理编号", 0, 0),
                       text(1, "hzxm", "病人姓名", 0, 1),
                       text(2, "nl", "年龄", 0, 2),
                       age_unit(),
                       sex(0, 3),
                       combo(2, "sjdw", "送检单位", 1, 0, PickList::SendingUnits, 3),
                       text(3, "zyh", "住 院 号", 2, 0),
                       text(4, "bfh", "病    房", 2, 1),
                       text(5, "bch", "病 床 号", 2, 2),
                       combo(3, "sjys", "送检医师", 3, 0, PickList::UnitDoctors),
                       text(6, "sjrq", "送检时间", 3, 1),
                       combo(4, "jyz", "主治医师", 3, 2, PickList::Testers),
                       combo(5, "sjcl", "送检标本", 4, 0, PickList::Specimens, 3),
                       memo(8, "jyjg", "病理诊断:"),
                       memo(9, "beizhu", "备  注:"),
                       holder(7, "prt", "印否")};
    pathology.day_list_columns = day_list();
    pathology.report = QStringLiteral("Qt_BLzd_Rpt");
    pathology.title_from_box = false;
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
            s.result_caption = QStringLiteral("检验结果:");
            return s;
        }(),
        pathology,
    };
}

}  // namespace

const QList<RegisterSpec>& register_catalogue() {
    static const QList<RegisterSpec> catalogue = [] {
        QList<RegisterSpec> members = make_catalogue();
        for (RegisterSpec& s : members) {
            const char* const name = "register catalogue";
            const TestType& t = test_type(s.type, name);
            s.table = from_test_type(s.table, t.header_table, s.window, name);
            s.prefix = from_test_type(s.prefix, t.prefix, s.window, name);
        }
        QStringList reports;
        for (const RegisterSpec& s : members) reports << s.report;
        reports::resolve_reports(reports, "register catalogue");
        return members;
    }();
    return catalogue;
}

QStringList register_columns(const RegisterSpec& spec) {
    QStringList columns;
    for (const RegisterBox& b : spec.boxes) columns << b.column;
    columns << QStringLiteral("bgrq");
    if (!spec.item_table.isEmpty()) columns << QStringLiteral("sfzj");
    return columns;
}

}  // namespace vellidor::sheets
