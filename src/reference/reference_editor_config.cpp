/*
 * Builds the settings that ReferenceDataEditor reads where its windows differ, one function per
 * window, with unset fields keeping the struct's defaults. All five are built together on the
 * first reference_editor_config() call, and the editor then consults its own while building
 * widgets, on clicks, and at save and deletion. Checks, defaults and first_input name a box by its
 * index. The editor also addresses some boxes by fixed index, such as box 2 for the job or parent
 * department, so renumbering here must be matched there.
 */
#include "reference/reference_editor_config.h"

namespace vellidor::reference {

namespace {

using dialogs::Icon;

const QStringList kFamilyButtons{"首端", "向前", "向后", "末端", "添加", "删除", "编辑", "确认", "取消", "返回"};

ReferenceEditorConfig staff() {
    ReferenceEditorConfig c;
    c.window_name = "sys_gzry";
    c.caption = "系统操作员设置";
    c.table = "sys_gzry";
    // List order is the order on screen, while the first number is the slot in the editor's boxes_
    // array: ZGBH sits in the second row but is box 3. The array is sized by the number of
    // entries, so the indexes must run from 0 without gaps or repeats.
    c.boxes = {{0, "bmmc", "部门名称:", "Label1_0", 4695},
               {3, "ZGBH", "人员编号:", "Label1_2", 2175},
               {1, "name", "姓    名:", "Label1_1", 2175},
               {2, "zhwu", "职    务:", "Label1_4", 2175}};
    c.button_captions = kFamilyButtons;
    c.selector = SelectorKind::Tree;
    c.tree = {"部门图示", "|", "bmmc", TreePeople::Staff};
    c.click = {"bmbh", false, true, "ZGBH", false};
    c.preset = PresetKind::StaffDepartmentAndJob;
    c.preset_frame_caption = "预设部门及职务";
    // The presets fill the department and the job; the number is what is typed first.
    c.first_input = 3;
    c.checks = {{0, CheckKind::Empty, "部门不能为空", Icon::Exclamation},
                {1, CheckKind::Empty, "姓名不能为空", Icon::Exclamation},
                {2, CheckKind::Empty, "职务不能为空", Icon::Exclamation},
                {3, CheckKind::NotFiveCharsTrimmed, "编号必须是5位,请核对.", Icon::Exclamation}};
    return c;
}

ReferenceEditorConfig department() {
    ReferenceEditorConfig c;
    c.window_name = "sys_bmsz";
    c.caption = "部门名称设置";
    c.table = "sys_bmsz";
    c.boxes = {{0, "bmbh", "部门编号：", "Label1_0", 2175},
               {1, "bmmc", "部门名称:", "Label1_1", 4455},
               {2, "sjbm", "上级部门：", "Label1_2", 4455}};
    c.button_captions = {"首端", "向前", "向后", "末端", "新增", "删除", "编辑", "确认", "取消", "返回"};
    c.selector = SelectorKind::Tree;
    c.tree = {"部门结构", "|", "sjbm", TreePeople::None};
    c.click = {"bmbh", false, false, {}, true};
    c.preset = PresetKind::ParentDepartment;
    c.preset_frame_caption = "预设上级部门";
    c.new_code = NewCode::DepartmentNumber;
    // %1 takes the number given up and %2 the one stored: if B0012 was proposed and the save
    // settles on B0013, the user reads both.
    c.code_taken_message = "部门编号 %1 已被其他部门使用，本部门已存为 %2。";
    // The number is proposed; the name is what is typed first.
    c.first_input = 1;
    // The first failing check wins, so Empty stands before NotFiveChars, which an empty box would
    // fail too.
    c.checks = {{0, CheckKind::Empty, "部门编号不能为空", Icon::Exclamation},
                {0, CheckKind::NotFiveChars, "部门编号约定5位", Icon::Exclamation},
                {1, CheckKind::Empty, "部门名称不能为空.", Icon::Exclamation}};
    c.defaults = {{2, "无"}};  // a department without a parent is a first-level one
    c.delete_check = DeleteCheck::DepartmentHolds;
    c.note = "注：部门设置，是公司相应的基本资料，分两层管理。";
    return c;
}

ReferenceEditorConfig doctor() {
    ReferenceEditorConfig c;
    c.window_name = "SyS_SjYs";
    c.caption = "送检医生登记";
    c.table = "sys_sjys";
    c.reference_placement = false;
    c.boxes = {{0, "bmmc", "部门名称:", {}, 4695},
               {1, "ysbh", "医生编号:", {}, 2175},
               {2, "ysmc", "送检医生:", {}, 2175},
               {3, "beizhu", "备   注:", {}, 4740}};
    c.button_captions = kFamilyButtons;
    c.selector = SelectorKind::Tree;
    // With an empty separator a chosen department's name and number are joined directly in the
    // preset, so the editor remembers the pair and splits the text only once it differs.
    c.tree = {"部门图示", "", "bmmc", TreePeople::Doctors};
    c.click = {"bmmc", true, true, "ysbh", false};
    c.preset = PresetKind::DoctorDepartment;
    c.preset_frame_caption = "预设部门及职务";
    // The preset fills the department; the doctor's number is what is typed first.
    c.first_input = 1;
    c.checks = {{1, CheckKind::NotFiveChars, "送检医生编号是5位", Icon::Information},
                {0, CheckKind::Empty, "部门不能为空", Icon::Exclamation},
                {2, CheckKind::Empty, "医生姓名不能为空", Icon::Exclamation}};
    return c;
}

ReferenceEditorConfig material() {
    ReferenceEditorConfig c;
    c.window_name = "sys_ylmc";
    c.caption = "送检材料_选项登记";
    c.table = "SYS_CLSZ";
    // The editor reads clbh and clmc by name to fill the list and find a clicked entry, so these
    // columns must stay in the table.
    c.boxes = {{0, "clbh", "材料编号:", {}, 2175}, {1, "clmc", "材料名称:", {}, 4455}};
    c.button_captions = {"前端", "向前", "向後", "末端", "添加", "刪除", "修改", "確認", "取消", "返回"};
    c.button_font = "MingLiU";  // the captions are in traditional characters
    c.selector = SelectorKind::List;
    c.new_code = NewCode::MaterialCode;
    c.code_taken_message = "材料编号 %1 已被其他材料使用，本材料已存为 %2。";
    c.first_input = 1;  // the code is proposed; the name is typed
    c.checks = {{0, CheckKind::Empty, "编号不能为空", Icon::Critical},
                {1, CheckKind::Empty, "材料名称不能为空", Icon::Critical}};
    c.after_save = AfterSave::ListAndShowLast;
    c.delete_question = "是否真的删除当前记录?";
    return c;
}

ReferenceEditorConfig header() {
    ReferenceEditorConfig c;
    c.window_name = "Sys_YYsz";
    c.caption = "医院注册_报表表头设置";
    // The same first row as the start-up reads: the table's stored order.
    c.table = "sys_gsmc";
    c.boxes = {{0, "yymc", "医院名称：", {}, 4455}, {1, "jybm", "部门名称：", {}, 4455},
               {2, "yydz", "医院地址：", {}, 4455}, {3, "phone", "电话号码：", {}, 2175},
               {4, "fax", "传真号码：", {}, 2175},  {5, "http", "医院网址：", {}, 4455}};
    c.button_captions = {"首端", "向前", "向后", "末端", "新增", "删除", "修改", "确认", "取消", "返回"};
    c.first_input = 0;
    c.checks = {{0, CheckKind::Empty, QStringLiteral("医院名称不能为空") + QChar(0xE024), Icon::Exclamation},
                {1, CheckKind::Empty, "检验部门不能为空", Icon::Exclamation}};
    // Optional fields are stored as two blanks, never as nothing.
    c.defaults = {{5, "  "}, {2, "  "}, {3, "  "}, {4, "  "}};
    // After a save the editor returns to the first row and shares boxes 0, 1, 3 and 4 (name,
    // department, phone, fax) with the rest of the program.
    c.after_save = AfterSave::ShowFirstAndShareHeader;
    return c;
}

}  // namespace

const QList<ReferenceEditor>& reference_editors() {
    static const QList<ReferenceEditor> all{ReferenceEditor::Staff, ReferenceEditor::Department, ReferenceEditor::Doctor,
                                            ReferenceEditor::Material, ReferenceEditor::Header};
    return all;
}

// The enumerator's value is the array index, so the initialisers must follow the enum's order. The
// array is static because each editor keeps a reference to its entry, not a copy.
const ReferenceEditorConfig& reference_editor_config(ReferenceEditor member) {
    static const ReferenceEditorConfig configs[] = {staff(), department(), doctor(), material(), header()};
    return configs[static_cast<int>(member)];
}

}  // namespace vellidor::reference
