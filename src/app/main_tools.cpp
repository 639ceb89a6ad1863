/*
 * Holds the fixed layout of the main window's bar as two tables, the bands and the tools that lie
 * in them, which MainFrm hands to the bar when it is built. The tables are joined by text alone: a
 * tool gives the name of its band, and a menu title also gives the name of the drop-down it opens.
 * Tool names are keys outside this code as well, since MainFrm uses them to set captions and to
 * find the window a click opens. A name changed here must therefore be changed wherever it is
 * used.
 */
#include "app/main_tools.h"

namespace vellidor::app {

namespace {

using bar::BandKind;
using bar::ToolKind;
using bar::ToolSpec;

// Band and tool names are plain Latin letters and digits, but captions hold Chinese text and must
// go through fromUtf8; fromLatin1 would turn each of their bytes into a character of its own. The
// values are given by position, and the first three are all strings, so swapping two of them would
// still compile.
ToolSpec tool(const char* band, const char* name, const char* caption) {
    return {QString::fromLatin1(band), QString::fromLatin1(name), QString::fromUtf8(caption), ToolKind::Button, {}};
}

// A separator has a name of its own like a button, taken from the same run of numbers, so a new
// button must not reuse it. Tool33, for example, is a line in Band2.
ToolSpec separator(const char* band, const char* name) {
    return {QString::fromLatin1(band), QString::fromLatin1(name), {}, ToolKind::Separator, {}};
}

// The band is fixed, as menu titles stand only in Band1. The text in opens must match the name of
// a DropDown band in main_bands; nothing here checks that it does.
ToolSpec title(const char* name, const char* caption, const char* opens) {
    return {QStringLiteral("Band1"), QString::fromLatin1(name), QString::fromUtf8(caption), ToolKind::MenuTitle,
            QString::fromLatin1(opens)};
}

}  // namespace

// The list is built on the first call and the same one is returned from then on, so the reference
// stays good while the program runs. The third value is a caption and is filled for the sections
// alone. MainFrm measures Band7 and Band8 by name to place the work area, so those two names must
// stay.
const QList<bar::BandSpec>& main_bands() {
    static const QList<bar::BandSpec> bands{
        {QStringLiteral("Band1"), BandKind::MenuBar, {}},
        {QStringLiteral("Band2"), BandKind::DropDown, {}},
        {QStringLiteral("Band3"), BandKind::DropDown, {}},
        {QStringLiteral("Band4"), BandKind::DropDown, {}},
        {QStringLiteral("Band5"), BandKind::DropDown, {}},
        {QStringLiteral("Band6"), BandKind::DropDown, {}},
        {QStringLiteral("Band7"), BandKind::ToolBar, {}},
        {QStringLiteral("Band8"), BandKind::SideBar, {}},
        {QStringLiteral("ChildBand1"), BandKind::Section, QStringLiteral("免疫检验")},
        {QStringLiteral("ChildBand2"), BandKind::Section, QStringLiteral("生化检验")},
        {QStringLiteral("ChildBand3"), BandKind::Section, QStringLiteral("临床检验")},
        {QStringLiteral("ChildBand4"), BandKind::Section, QStringLiteral("微生物药敏")},
        {QStringLiteral("ChildBand5"), BandKind::Section, QStringLiteral("其它检验")},
        {QStringLiteral("ChildBand6"), BandKind::Section, QStringLiteral("系统设置")},
        {QStringLiteral("Band9"), BandKind::StatusBar, {}},
    };
    return bands;
}

// Built once and shared like main_bands. The list is const, so the clock, the date and the login
// text that MainFrm and the login put on the bar never change the captions here.
const QList<bar::ToolSpec>& main_tools() {
    // Position sets the order on screen, while the number in a name says nothing about it: Tool3
    // stands before Tool1, and Tool1 opens Band4. Names are unique across the whole table but
    // captions are not, as 帮助信息 is both Tool64 and Tool7, so a tool has to be looked up by name.
    // Side bar tools name their section, ChildBand1 to ChildBand6, and never Band8 itself. A new
    // button also needs a dispatch entry, because MainFrm ignores a click on a tool without one.
    static const QList<bar::ToolSpec> tools{
        // Menu bar
        title("Tool0", "【检验项目设置】", "Band2"),
        separator("Band1", "Tool92"),
        title("Tool3", "【生化分类设置】", "Band3"),
        separator("Band1", "Tool90"),
        title("Tool1", "【检验档案查询】", "Band4"),
        separator("Band1", "Tool91"),
        title("Tool2", "【检验项目统计】", "Band5"),
        separator("Band1", "Tool93"),
        title("Tool4", "【系统信息】", "Band6"),
        // Item and fee settings of the sections
        tool("Band2", "Tool31", "肝炎系列检验"),
        tool("Band2", "Tool44", "风湿类检验"),
        tool("Band2", "Tool118", "免疫自定项目设置"),
        separator("Band2", "Tool33"),
        tool("Band2", "Tool32", "血常规检验"),
        tool("Band2", "Tool87", "血凝检验设置"),
        separator("Band2", "Tool35"),
        tool("Band2", "Tool36", "生化系列检验"),
        tool("Band2", "Tool45", "心肌酶谱检验"),
        tool("Band2", "Tool34", "钙铁锌磷项目设置"),
        tool("Band2", "Tool113", "生化自定项检验设置"),
        separator("Band2", "Tool43"),
        tool("Band2", "Tool70", "微生物抗生素综合设置"),
        separator("Band2", "Tool125"),
        tool("Band2", "Tool102", "微生物杆菌+药敏设置"),
        tool("Band2", "Tool103", "微生物非发酵+药敏"),
        tool("Band2", "Tool104", "微生物肠球+药敏"),
        tool("Band2", "Tool105", "微生物葡萄球菌+药敏"),
        tool("Band2", "Tool106", "微生物其它菌+药敏"),
        tool("Band2", "Tool116", "真菌培养项目设置"),
        tool("Band2", "Tool119", "分泌物检验项目设置"),
        // Biochemistry item settings
        tool("Band3", "Tool89", "生化全项检验设置"),
        tool("Band3", "Tool39", "肾功检验项目设置"),
        tool("Band3", "Tool37", "肝功检验项目设置"),
        tool("Band3", "Tool40", "离子检验项目设置"),
        tool("Band3", "Tool38", "离子肾功检验项目设置"),
        tool("Band3", "Tool41", "血糖血脂胆固醇项目设置"),
        separator("Band3", "Tool97"),
        tool("Band3", "Tool96", "血淀粉酶设置"),
        tool("Band3", "Tool98", "尿淀粉酶设置"),
        tool("Band3", "Tool111", "血尿淀粉酶设置"),
        // Record queries
        tool("Band4", "Tool71", "免疫档案查询"),
        tool("Band4", "Tool124", "免疫自定义检验查询"),
        separator("Band4", "Tool74"),
        tool("Band4", "Tool72", "生化系列档案"),
        tool("Band4", "Tool122", "生化自定义检验"),
        separator("Band4", "Tool75"),
        tool("Band4", "Tool73", "临检档案查询"),
        separator("Band4", "Tool82"),
        tool("Band4", "Tool109", "微生物药敏查询"),
        tool("Band4", "Tool121", "微生物自定药敏检验"),
        separator("Band4", "Tool123"),
        tool("Band4", "Tool83", "免疫生化临检查询修改"),
        tool("Band4", "Tool127", "病理诊断查询统计"),
        // Statistics
        tool("Band5", "Tool81", "检验综合统计"),
        separator("Band5", "Tool107"),
        tool("Band5", "Tool108", "微生物药敏统计"),
        // System
        tool("Band6", "Tool59", "关于本系统..."),
        separator("Band6", "Tool62"),
        tool("Band6", "Tool63", "InterNet 在线服务"),
        tool("Band6", "Tool60", "数据备份与恢复"),
        separator("Band6", "Tool65"),
        tool("Band6", "Tool61", "服务器连接设置"),
        tool("Band6", "Tool64", "帮助信息"),
        // Tool bar; Tool23 is the clock
        separator("Band7", "Tool21"),
        tool("Band7", "Tool5", "系统优化"),
        separator("Band7", "Tool20"),
        tool("Band7", "Tool6", "版本信息"),
        separator("Band7", "Tool22"),
        tool("Band7", "Tool7", "帮助信息"),
        separator("Band7", "Tool25"),
        tool("Band7", "Tool19", "退出系统"),
        separator("Band7", "Tool24"),
        tool("Band7", "Tool23", ""),
        // Side bar
        tool("ChildBand1", "Tool8", "乙肝五项"),
        tool("ChildBand1", "Tool14", "肝炎系列"),
        tool("ChildBand1", "Tool52", "风湿检验"),
        tool("ChildBand1", "Tool80", "肝炎组合"),
        tool("ChildBand2", "Tool11", "肝功检验"),
        tool("ChildBand2", "Tool10", "生化全项"),
        tool("ChildBand2", "Tool12", "肾功检验"),
        tool("ChildBand2", "Tool47", "离子肾功"),
        tool("ChildBand2", "Tool48", "离子检验"),
        tool("ChildBand2", "Tool49", "血糖血脂"),
        tool("ChildBand2", "Tool94", "血淀粉酶"),
        tool("ChildBand2", "Tool95", "尿淀粉酶"),
        tool("ChildBand2", "Tool110", "血尿淀粉酶"),
        tool("ChildBand2", "Tool51", "钙铁锌磷"),
        tool("ChildBand2", "Tool53", "心肌酶谱"),
        tool("ChildBand2", "Tool79", "生化组合"),
        tool("ChildBand3", "Tool50", "血常规检验"),
        tool("ChildBand3", "Tool88", "血凝检验"),
        tool("ChildBand4", "Tool85", "杆菌"),
        tool("ChildBand4", "Tool86", "非发酵菌"),
        tool("ChildBand4", "Tool84", "肠球菌"),
        tool("ChildBand4", "Tool99", "葡萄球菌"),
        tool("ChildBand4", "Tool100", "其它菌类"),
        tool("ChildBand4", "Tool115", "真菌培养"),
        tool("ChildBand4", "Tool117", "分泌物检验"),
        tool("ChildBand5", "Tool114", "生化自定项"),
        tool("ChildBand5", "Tool120", "免疫自定项"),
        tool("ChildBand5", "Tool126", "病理诊断"),
        tool("ChildBand6", "Tool54", "医院注册"),
        tool("ChildBand6", "Tool55", "权限分配"),
        tool("ChildBand6", "Tool56", "工作人员"),
        tool("ChildBand6", "Tool57", "部门名称"),
        tool("ChildBand6", "Tool58", "送检医生"),
        tool("ChildBand6", "Tool78", "送检材料"),
        // Status bar; Tool27 takes the login's status text; Tool18, designed with a date, shows today's
        tool("Band9", "Tool28", "Morvane软件"),
        separator("Band9", "Tool29"),
        tool("Band9", "Tool27", ""),
        separator("Band9", "Tool17"),
        tool("Band9", "Tool16", "Num Lock"),
        tool("Band9", "Tool18", "2004-03-12"),
    };
    return tools;
}

}  // namespace vellidor::app
