/*
 * Runs a query window over recorded laboratory sheets: it lists the sheets of one type and period,
 * shows the current one with its results, and prints it or a comparison for its patient. list()
 * gives header_ a query and refreshes it; the move that follows runs on_sheet_moved(), which fills
 * the header boxes and reads that sheet's rows into rows_. listed_ holds the type those rows
 * belong to, because the type box can change without a new listing, and the reprints compare the
 * two. load() has to run before the user acts, since it sets the connection that the pick lists,
 * the rows and the comparison count use.
 */
#include "analysis/case_analysis_form.h"

#include "analysis/form_widgets.h"
#include "analysis/case_analysis_store.h"
#include "common/editing.h"
#include "common/pick_lists.h"
#include "common/record_print.h"
#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/dbfiles/db_error.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/report/registry.h"
#include "platform/system/clock.h"
#include "platform/windows/locked_look.h"
#include "reports/comparison_reports.h"
#include "reports/result_sheet_print.h"
#include "reports/susceptibility_report.h"
#include "sheets/clinical_meaning.h"
#include "sheets/sheet_print.h"

#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

namespace vellidor::analysis {

namespace {

using grid::GridColumn;
using dialogs::Icon;

const QString kNoCurrentRecord = QStringLiteral("没有当前记录，不能打印！");
const QString kNoResults = QStringLiteral("当前记录没有检验结果，不能打印！");
const QString kNoReport = QStringLiteral("该报表尚未设置，不能打印！");

// Locks each column, as the grids of this window are for reading. Captions are UTF-8 literals,
// field names plain Latin-1.
GridColumn column(const char* caption, const char* field) {
    GridColumn c;
    c.caption = QString::fromUtf8(caption);
    c.field = QString::fromLatin1(field);
    c.locked = true;
    return c;
}

QList<GridColumn> row_columns(CaseAnalysisKind kind) {
    switch (kind) {
    case CaseAnalysisKind::Numeric:
        return {column("项次", "XC"),   column("检验项目", "jyxm"), column("符号", "bsfh"), column("测定值", "cdz"),
                column("单位", "dw"),   column("提示", "BQTS"),     column("初值", "BZ_ST"), column("终值", "BZ_En")};
    case CaseAnalysisKind::Qualitative:
        return {column("项次", "xc"), column("检验项目", "jyxm"), column("表示符号", "BSFH"), column("检验结果", "cdz")};
    case CaseAnalysisKind::Susceptibility:
        return {column("编号", "XC"),           column("抗生素", "kss"),      column("结果判定", "cdz"),
                column("判定点R≤(mm)", "pd_ST"), column("判定点S≥(mm)", "pd_En"), column("检验单号", "jydh"),
                column("收费标准", "dj"),        column("抗生素种类", "kssZL")};
    }
    // Reached just by a value that is none of the three enumerators, as each of them returns
    // above. A new kind without a case of its own would get a grid without columns.
    return {};
}

// One header box: its line and place, caption, control name and column.
struct HeaderBox {
    // Indexes place[4] in build_header(), so it must stay within 0 to 3.
    int line;
    // Null for a box that directly follows another without a label, as the unit of age does.
    const char* caption;
    const char* name;
    const char* field;
    bool combo;
    // Fixed choices of a combo box. The ward, tester and checker boxes start empty and are filled
    // by combo_load().
    QStringList entries{};
};

// Boxes sharing a line are laid out left to right in the order given. A control name can mean
// different things in the two lists: Text1_4 is the bed number for susceptibility and the specimen
// otherwise. Text1_0, Combo_2, Combo_4 and Combo_5 must keep their meaning in both, because
// build_header() picks its member pointers by those names.
QList<HeaderBox> header_boxes(CaseAnalysisKind kind) {
    const QStringList units{QStringLiteral("岁"), QStringLiteral("月"), QStringLiteral("天")};
    const QStringList sexes{QStringLiteral("男"), QStringLiteral("女")};
    if (kind == CaseAnalysisKind::Susceptibility)
        return {{0, "检验单号", "Text1_0", "jydh", false}, {0, "患者姓名", "Text1_1", "hzxm", false},
                {0, "年龄", "Text1_2", "nl", false},       {0, nullptr, "Combo_0", "sy", true, units},
                {0, "性别", "Combo_1", "xb", true, sexes},   {1, "病区名称", "Combo_2", "bmmc", true},
                {1, "病 例 号", "Text1_3", "blh", false},   {1, "送检材料", "Combo_6", "sjcl", true},
                {2, "送检医生", "Combo_3", "sjys", true},   {2, "病 床 号", "Text1_4", "bch", false},
                {2, "临床诊断", "Text1_5", "hyh", false},   {3, "检 验 者", "Combo_4", "jyz", true},
                {3, "校 对 者", "Combo_5", "jdz", true},    {3, "采取日期", "Text1_6", "sjrq", false},
                {3, "菌    名", "Combo_7", "jm", true}};
    return {{0, "检验单号", "Text1_0", "jydh", false}, {0, "患者姓名", "Text1_1", "hzxm", false},
            {0, "年龄", "Text1_2", "nl", false},       {0, nullptr, "Combo_0", "sy", true, units},
            {0, "性别", "Combo_1", "xb", true, sexes},   {1, "病区名称", "Combo_2", "bmmc", true},
            {1, "病 例 号", "Text1_3", "blh", false},   {1, "送检材料", "Text1_4", "sjcl", false},
            {2, "送检医生", "Combo_3", "sjys", true},   {2, "病 床 号", "Text1_5", "bch", false},
            {2, "临床诊断", "Text1_6", "lczd", false},  {3, "检 验 者", "Combo_4", "jyz", true},
            {3, "校 对 者", "Combo_5", "jdz", true},    {3, "送检时间", "Text1_7", "sjrq", false}};
}

QDateEdit* make_picker(QWidget* parent, const char* name) {
    auto* d = new QDateEdit(system::today(), parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    return d;
}

// Null is tested first because a null variant that carries a type can still convert to text, a
// null integer to "0" for one.
QString as_text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// The results of a sheet's rows in item order, as the interpretation reads them, whatever order
// the rows are shown in.
QVariantList results_in_item_order(const db::Recordset& rows) {
    const int xc = rows.field_index(QStringLiteral("xc"));
    const int cdz = rows.field_index(QStringLiteral("cdz"));
    // Sorts row indexes instead of the rows, so the recordset keeps its order and its current
    // record. Rows with xc 3, 1, 2 start as 0, 1, 2 and end as 1, 2, 0.
    QList<int> order(rows.record_count());
    std::iota(order.begin(), order.end(), 0);
    // Compares as numbers, so item 10 comes after item 9, which text order would reverse. A null
    // or non-numeric xc counts as 0 and sorts ahead of positive numbers; the stable sort leaves
    // equal numbers in their shown order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return rows.value_at(a, xc).toLongLong() < rows.value_at(b, xc).toLongLong();
    });
    QVariantList results;
    for (int r : order) results << rows.value_at(r, cdz);
    return results;
}

}  // namespace

// Keeps a reference to the spec, and later the addresses of its types, so the spec must outlive
// the form. The constructor just builds the widgets; connecting and reading wait for load().
CaseAnalysisForm::CaseAnalysisForm(const CaseAnalysisMember& spec, QWidget* parent) : WorkWindow(parent), spec_(spec) {
    setObjectName(spec_.window);
    setWindowTitle(spec_.caption);
    // A fixed border without minimize and maximize buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    build();
}

CaseAnalysisForm::~CaseAnalysisForm() = default;

void CaseAnalysisForm::build() {
    // header_ serves the list of sheets on the left, rows_ the results of the sheet that is
    // current in it. They stay separate because the rows come from a different table for each
    // type.
    header_ = new DataControl(this);
    header_->setObjectName(QStringLiteral("AdoprimaryRs"));
    rows_ = new DataControl(this);
    rows_->setObjectName(QStringLiteral("Adodc_Body_General"));

    sheets_ = make_list_grid(this, QStringLiteral("TDBGrid3"), {column("检验单号", "JYDH"), column("患者姓名", "HZxm")},
                             header_);
    results_ = make_list_grid(this, QStringLiteral("TDBGrid1"), row_columns(spec_.kind), rows_);
    results_->set_caption(spec_.initial_caption);

    // The required choices.
    auto* required = new QFrame(this);
    required->setObjectName(QStringLiteral("FR1"));
    required->setFrameShape(QFrame::StyledPanel);
    start_ = make_picker(required, "DTPicker1");
    end_ = make_picker(required, "DTPicker2");
    type_ = make_combo(required, QStringLiteral("Combo1"));
    for (const CaseAnalysisType& t : spec_.types) type_->addItem(t.entry);
    // Adding the first item to an empty QComboBox makes it current, so the text is cleared to
    // leave the type unchosen. The form reads currentText(), not the index, which is why clearing
    // the text is enough.
    type_->setEditText(QString());
    auto* r = new QGridLayout(required);
    auto* required_title = new QLabel(QStringLiteral("查询必选项"), required);
    required_title->setStyleSheet(QStringLiteral("color: red"));
    r->addWidget(required_title, 0, 0, 1, 4);
    r->addWidget(buddy(required, QStringLiteral("报告时间范围：自"), start_), 1, 0);
    r->addWidget(start_, 1, 1);
    r->addWidget(buddy(required, QStringLiteral("至"), end_), 1, 2);
    r->addWidget(end_, 1, 3);
    r->addWidget(buddy(required, spec_.type_caption, type_), 2, 0);
    r->addWidget(type_, 2, 1, 1, 3);

    // The optional filters.
    auto* optional = new QFrame(this);
    optional->setObjectName(QStringLiteral("Frame1"));
    optional->setFrameShape(QFrame::StyledPanel);
    ward_filter_ = make_combo(optional, QStringLiteral("Combo2"));
    doctor_filter_ = make_combo(optional, QStringLiteral("Combo3"));
    name_filter_ = new QLineEdit(optional);
    name_filter_->setObjectName(QStringLiteral("HzXM"));
    auto* find = make_button(optional, "CmdFIND", "查询");
    auto* o = new QGridLayout(optional);
    auto* optional_title = new QLabel(QStringLiteral("附属查询条件"), optional);
    optional_title->setStyleSheet(QStringLiteral("color: darkblue"));
    o->addWidget(optional_title, 0, 0, 1, 4);
    o->addWidget(buddy(optional, QStringLiteral("病区名称："), ward_filter_), 1, 0);
    o->addWidget(ward_filter_, 1, 1);
    o->addWidget(buddy(optional, QStringLiteral("送检医生："), doctor_filter_), 2, 0);
    o->addWidget(doctor_filter_, 2, 1);
    o->addWidget(buddy(optional, QStringLiteral("下填患者姓名"), name_filter_), 1, 2);
    o->addWidget(name_filter_, 2, 2);
    o->addWidget(find, 1, 3);
    // Without a comparison report there is no button, and so no way into on_compare(), which
    // relies on the report name and the type's comparison title.
    if (!spec_.comparison_report.isEmpty()) {
        auto* compare = make_button(optional, "CmdPRINT", "列印");
        o->addWidget(compare, 2, 3);
        connect(compare, &QPushButton::clicked, this, [this] { guarded(this, [this] { on_compare(); }); });
    }
    auto* reprint = make_button(this, "CUR_PrT", "印当前页");
    auto* exit = make_button(this, "CmdEXIT", "退出");

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(required, 2);
    bottom->addWidget(optional, 3);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(reprint);
    buttons->addWidget(exit);
    bottom->addLayout(buttons);
    auto* right = new QVBoxLayout;
    right->addWidget(build_header());
    right->addWidget(results_, 1);
    right->addLayout(bottom);
    auto* outer = new QHBoxLayout(this);
    outer->addWidget(sheets_, 1);
    outer->addLayout(right, 4);

    // activated comes from the user's choice, not from setEditText() or other changes by code, so
    // filling and clearing the boxes starts no listing. It also comes when the same entry is
    // chosen again, which lists that type afresh.
    connect(type_, &QComboBox::activated, this, [this] { guarded(this, [this] { on_type_picked(); }); });
    connect(find, &QPushButton::clicked, this, [this] { guarded(this, [this] { on_find(); }); });
    connect(ward_filter_, &QComboBox::activated, this, [this] { guarded(this, [this] { on_ward_picked(); }); });
    // The one link from the list to the details: whatever moves header_, a click in the list or a
    // refresh, brings the boxes and rows along.
    connect(header_, &DataControl::moved, this, [this] { guarded(this, [this] { on_sheet_moved(); }); });
    connect(reprint, &QPushButton::clicked, this, [this] { guarded(this, [this] { on_reprint(); }); });
    connect(exit, &QPushButton::clicked, this, &CaseAnalysisForm::close_by_program);
}

// Besides laying out the frame, this fills shown_, which show_sheet() walks, and the box pointers
// that combo_load() and on_reprint() use.
QWidget* CaseAnalysisForm::build_header() {
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame3"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(frame);
    // The next free grid column of each of the four lines.
    int place[4] = {0, 0, 0, 0};
    for (const HeaderBox& b : header_boxes(spec_.kind)) {
        QWidget* box = nullptr;
        const QString name = QString::fromLatin1(b.name);
        if (b.combo) {
            auto* c = make_combo(frame, name, b.entries);
            // Disabled, since a combo box has no read-only mode for its list; the line edits below
            // are read-only instead, which still lets their text be selected and copied.
            c->setEnabled(false);
            if (name == QStringLiteral("Combo_2")) ward_box_ = c;
            if (name == QStringLiteral("Combo_4")) tester_box_ = c;
            if (name == QStringLiteral("Combo_5")) checker_box_ = c;
            box = c;
        } else {
            auto* t = new QLineEdit(frame);
            t->setObjectName(name);
            t->setReadOnly(true);
            if (name == QStringLiteral("Text1_0")) number_ = t;
            box = t;
        }
        windows::set_box_background(box, QColor(0xE0, 0xFF, 0xFF));
        shown_.append({box, QString::fromLatin1(b.field)});
        int& col = place[b.line];
        if (b.caption) {
            g->addWidget(buddy(frame, QString::fromUtf8(b.caption), box), b.line, col++);
        } else {
            // With no label as its buddy, the box would have no name for a screen reader.
            box->setAccessibleName(QStringLiteral("年龄单位"));
        }
        g->addWidget(box, b.line, col++);
    }
    // The window only reads: its header boxes are not bound to the rows, so nothing typed or
    // pasted into them can reach a stored sheet; they show the listed sheet (show_sheet).
    number_->setEnabled(false);
    return frame;
}

// ---- Loading

void CaseAnalysisForm::load() {
    windows::place_in_work_area(this);
    // The connection string must be set before the shared connection is asked for. rows_ and the
    // pick lists then work on that same connection.
    header_->set_connection_string(session::shared().conn_str);
    conn_ = header_->shared_connection();
    rows_->set_connection(conn_);
    const QDate today = system::today();
    // On the 10th the pickers run from the 7th to the 10th. Nothing is listed until the user picks
    // a type or presses 查询.
    start_->setDate(today.addDays(-3));
    end_->setDate(today);
    combo_load();
}

// Needs conn_. The ward list is read once and serves both the header box and the filter; the
// doctor filter is left to on_ward_picked().
void CaseAnalysisForm::combo_load() {
    set_entries(checker_box_, pick_lists::checkers(*conn_), PickText::Clear);
    set_entries(tester_box_, pick_lists::testers(*conn_), PickText::Clear);
    const QStringList wards = pick_lists::wards(*conn_);
    set_entries(ward_box_, wards, PickText::Clear);
    set_entries(ward_filter_, wards, PickText::Clear);
}

// ---- Listing

void CaseAnalysisForm::refuse(const QString& message) { dialogs::system_message(message, Icon::Critical, dialogs::Buttons::Ok, this); }

// Tells the user itself, so callers just return on false. The same day at both ends is accepted.
bool CaseAnalysisForm::dates_in_order() {
    if (start_->date() <= end_->date()) return true;
    refuse(QStringLiteral("起始时间不能晚于截止时间，请重新设置。"));
    return false;
}

// Expects dates already checked by the caller, and a type that is an element of spec_.types,
// because its address is kept in listed_.
void CaseAnalysisForm::list(const CaseAnalysisType& type, const QString& caption, const CaseFilters& filters) {
    const db::Query q = case_analysis::listing(type, days_period(start_->date(), end_->date()), filters);
    // Read first: a listing that fails leaves the previous one in place.
    header_->set_record_source(q);
    const CaseAnalysisType* before = listed_;
    // Must be set before the refresh: the move it causes runs on_sheet_moved(), which picks the
    // result table through listed_. With the old type still there, the new sheet's number would be
    // looked up in the wrong table.
    listed_ = &type;
    try {
        header_->refresh();  // its move shows the first sheet with its rows (on_sheet_moved)
    } catch (const db::DbError&) {
        // The sheets of the previous listing are still shown, so listed_ has to name their type
        // again.
        listed_ = before;
        throw;
    }
    // Reached after a successful refresh, so a failed one leaves the old caption standing.
    results_->set_caption(caption);
}

void CaseAnalysisForm::on_type_picked() {
    if (!dates_in_order()) return;
    const CaseAnalysisType* type = spec_.find_type(type_->currentText());
    if (!type) return;
    // Picking a type lists the whole period: the filters passed are empty even when the filter
    // boxes hold text.
    list(*type, type->caption_after_type, {});
}

void CaseAnalysisForm::on_find() {
    if (type_->currentText().trimmed().isEmpty()) return refuse(QStringLiteral("请选好检验项目，再运行查询。"));
    if (!dates_in_order()) return;
    // Trimmed, so that a box holding just spaces reaches any() as empty text.
    const CaseFilters filters{name_filter_->text().trimmed(), ward_filter_->currentText().trimmed(),
                              doctor_filter_->currentText().trimmed()};
    if (!filters.any()) return refuse(QStringLiteral("附属选项至少有一项不能为空，请核对。"));
    const CaseAnalysisType* type = spec_.find_type(type_->currentText());
    // Text that matches no entry exactly ends here without a message; blank text was refused
    // above.
    if (!type) return;
    list(*type, type->caption_after_find, filters);
}

// Offers the doctors of the ward just picked. This is the sole place that fills the doctor filter,
// so it has no entries before a ward is picked.
void CaseAnalysisForm::on_ward_picked() {
    set_entries(doctor_filter_, pick_lists::doctors_of_ward(*conn_, ward_filter_->currentText()), PickText::Clear);
}

void CaseAnalysisForm::show_sheet() {
    const bool current = header_->is_open() && header_->recordset().has_current();
    // With no current sheet the boxes are blanked, so the previous patient's details do not stay
    // on screen.
    for (const auto& [box, field] : shown_) {
        const QString text = current ? as_text(header_->recordset().value(field)) : QString();
        if (auto* line = qobject_cast<QLineEdit*>(box)) line->setText(text);
        else if (auto* combo = qobject_cast<QComboBox*>(box)) combo->setEditText(text);
    }
}

// The header boxes and the rows follow the listed sheet, the rows from the listed type's
// result table.
void CaseAnalysisForm::on_sheet_moved() {
    show_sheet();
    // Before the first listing there is no type, and so no result table to read from.
    if (!listed_) return;
    // Without an open recordset the number is empty, and the query still runs, which replaces the
    // rows of the sheet shown before.
    const QString jydh = header_->is_open() ? as_text(header_->recordset().value(QStringLiteral("jydh"))).trimmed() : QString();
    const db::Query q = case_analysis::sheet_rows(*listed_, jydh);
    rows_->set_record_source(q);
    rows_->refresh();
}

// ---- Printing

// The patient is the sheet shown's: with none shown, or one without a patient name, there is no
// patient to compare, and the user is told so before any question.
void CaseAnalysisForm::on_compare() {
    const bool current = header_->is_open() && header_->recordset().has_current();
    if (!current || as_text(header_->recordset().value(QStringLiteral("hzxm"))).trimmed().isEmpty())
        return refuse(kNoCurrentRecord);
    if (dialogs::system_message(QStringLiteral("是否打印当前患者的检验对比分析表?"), Icon::Question, dialogs::Buttons::YesNo,
                                this) != dialogs::Answer::Yes)
        return;
    // Type and period are taken from the boxes as they stand now, which may differ from the
    // listing; the patient alone comes from the listed sheet.
    const CaseAnalysisType* type = spec_.find_type(type_->currentText());
    if (!type) return;
    // The patient of the sheet shown, its stored values as they are.
    const db::Recordset& rs = header_->recordset();
    // Name, ward and doctor together identify the patient. They do not pass through as_text(),
    // which would turn a null into empty text.
    const ComparedPatient patient{rs.value(QStringLiteral("hzxm")), rs.value(QStringLiteral("bmmc")),
                                  rs.value(QStringLiteral("sjys"))};
    const Period period = days_period(start_->date(), end_->date());
    const auto& s = session::shared();
    const db::Query rows = case_analysis::comparison_rows(spec_.kind, *type, period, patient);
    // The result rows are not read here: the print receives the SQL, its parameters and the
    // connection string. The count is fetched beforehand on conn_, for the same type, period and
    // patient.
    reports::ComparisonPrint what{.report = spec_.comparison_report,
                                  .conn_str = s.conn_str,
                                  .title = type->comparison_title,
                                  .start_text = period_day_text(start_->date()),
                                  .end_text = period_day_text(end_->date()),
                                  .count_text = case_analysis::count_text(
                                      case_analysis::comparison_count(*conn_, *type, period, patient)),
                                  .lab_name = s.lab_name,
                                  .telephone = as_text(s.hospital_phone),
                                  .fax = as_text(s.hospital_fax),
                                  .login_name = s.login_name,
                                  .sql = rows.sql,
                                  .params = rows.params};
    reports::print_comparison(this, what);
}

void CaseAnalysisForm::on_reprint() {
    const CaseAnalysisType* type = spec_.find_type(type_->currentText());
    if (!type) return;
    // show_sheet() fills this box from the current sheet and blanks it when there is none, so
    // empty text means no sheet to print.
    if (number_->text().trimmed().isEmpty()) return refuse(kNoCurrentRecord);
    if (spec_.kind == CaseAnalysisKind::Susceptibility) reprint_susceptibility(*type);
    else reprint_result_sheet(*type);
}

// The rows shown: none where the type chosen is not the one listed (the sheet shown is not of it).
bool CaseAnalysisForm::shows_rows_of(const CaseAnalysisType& type) const {
    // Comparing addresses works because listed_ and the argument both point into spec_.types. If
    // 肝功检验 is listed and the box is changed to 肾功检验 without a new listing, the pointers differ and
    // the reprint is refused.
    return listed_ == &type && rows_->is_open() && rows_->recordset().record_count() > 0;
}

// Right before the preview, after the last question: the sheet shown and its rows as the file
// holds them, or nothing is printed and the list is read again.
void CaseAnalysisForm::require_sheet_as_shown() {
    require_record_as_shown(header_->recordset(), rows_->recordset(), [this] {
        // Its move shows the sheet now current with its rows (on_sheet_moved).
        header_->recordset().requery();
    });
}

// Never marks the sheet printed.
void CaseAnalysisForm::reprint_result_sheet(const CaseAnalysisType& type) {
    // Nothing to print (no rows, or a type chosen that is not the one listed) is said so.
    if (!shows_rows_of(type)) return refuse(kNoResults);
    const TestType& t = type.test_type();
    auto what = sheets::sheet_print<reports::ResultSheetPrint>(t.reprint_report, t.header_table, t.result_table);
    what.title = t.print_title;
    sheets::ClinicalMeaningLine meaning = sheets::ClinicalMeaningLine::ask(t.clinical_meaning, this);
    // Placed after the question, during which the stored sheet may change, and before the results
    // are read, so the interpretation is worked out from the rows that were just compared with the
    // file.
    require_sheet_as_shown();
    meaning.read(results_in_item_order(rows_->recordset()));
    // A false return ends the reprint with nothing printed.
    if (!meaning.take(what.clinical_meaning, this)) return;
    reports::print_result_sheet(this, what, report::RowSet::from_record(header_->recordset(), rows_->recordset()));
}

void CaseAnalysisForm::reprint_susceptibility(const CaseAnalysisType& type) {
    // A sheet without a patient name is not reprinted from here.
    if (as_text(header_->recordset().value(QStringLiteral("hzxm"))).trimmed().isEmpty()) return;
    if (!shows_rows_of(type)) return refuse(kNoResults);
    // Checked before the sheet is read again, so a missing designer is reported without that work.
    if (!report::is_designer_registered(type.susceptibility_report)) return refuse(kNoReport);
    const TestType& t = type.test_type();
    // The designer comes from the group itself, not from the test type's reprint_report as for
    // result sheets, and neither a title nor a line of clinical meaning is set.
    const auto what =
        sheets::sheet_print<reports::SusceptibilityPrint>(type.susceptibility_report, t.header_table, t.result_table);
    // If this throws, the print call below is not reached.
    require_sheet_as_shown();
    reports::print_susceptibility_sheet(this, what,
                                        report::RowSet::from_record(header_->recordset(), rows_->recordset()));
}

}  // namespace vellidor::analysis
