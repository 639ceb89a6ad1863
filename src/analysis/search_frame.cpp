/*
 * Builds the search panel of the record query windows from a spec and turns what the user has set
 * into a RecordSearch. The constructor makes the controls first, then walks the spec's rows and
 * places the cells they name in one grid, so creation order and screen position are independent.
 * The owning window fills the ward, doctor and patient lists and sets the period; search() reads
 * the boxes at the moment it is called and keeps nothing between calls.
 */
#include "analysis/search_frame.h"

#include "analysis/form_widgets.h"
#include "analysis/register_query_catalogue.h"
#include "common/text.h"
#include "platform/system/clock.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

namespace vellidor::analysis {

QList<SearchButton> query_buttons(bool statistics) {
    QList<SearchButton> buttons{{QStringLiteral("CMd_SEARch"), QStringLiteral("查询")},
                                {QStringLiteral("CmdPrint"), QStringLiteral("打印")}};
    if (statistics) buttons << SearchButton{QStringLiteral("CMD_Tj"), QStringLiteral("统计")};
    buttons << SearchButton{QStringLiteral("Cmddelete"), QStringLiteral("删除")}
            << SearchButton{QStringLiteral("Cmdedit"), QStringLiteral("修改")}
            << SearchButton{QStringLiteral("CmdOK"), QStringLiteral("确认")}
            << SearchButton{QStringLiteral("Cmdreturn"), QStringLiteral("返回")};
    return buttons;
}

SearchFrame::SearchFrame(const SearchFrameSpec& spec, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("FR1"));
    setFrameShape(QFrame::StyledPanel);
    // Made in the order the focus moves through them.
    group_ = new QButtonGroup(this);
    // The ids come from the spec, so the window can tell the choice by the group's checkedId(). No
    // option is checked here; until one is, checkedId() gives -1, which is therefore no usable id
    // for an option.
    for (const SearchOption& o : spec.options) {
        auto* b = new QRadioButton(o.caption, this);
        b->setObjectName(o.name);
        group_->addButton(b, o.id);
        options_ << b;
    }
    start_ = new QDateEdit(this);
    start_->setObjectName(QStringLiteral("DTP_AS"));
    end_ = new QDateEdit(this);
    end_->setObjectName(QStringLiteral("DTP_Ae"));
    for (QDateEdit* d : {start_, end_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    }
    ward_ = make_combo(this, QStringLiteral("A_Bmmc"));
    doctor_ = make_combo(this, QStringLiteral("A_Sjys"));
    patient_ = make_combo(this, QStringLiteral("A_Hzxm"));
    sex_ = make_combo(this, QStringLiteral("XB"), fixed_entries(PanelField::List::Sexes));
    auto* buttons = new QHBoxLayout;
    for (const SearchButton& b : spec.buttons) {
        QPushButton* made = make_button(this, b.name, b.caption);
        // Keyed by control name, case included; button() gives null for a name the spec did not
        // list.
        buttons_.insert(b.name, made);
        buttons->addWidget(made);
    }

    // A cell of a criterion is its caption and its box; the buttons reach to the widest row's end.
    const auto criterion = [&](SearchCell cell) -> std::pair<QString, QWidget*> {
        switch (cell) {
        case SearchCell::Start: return {QStringLiteral("报告日期：自"), start_};
        case SearchCell::End: return {QStringLiteral("至"), end_};
        case SearchCell::Ward: return {spec.ward_caption, ward_};
        case SearchCell::Doctor: return {spec.doctor_caption, doctor_};
        case SearchCell::Patient: return {spec.patient_caption, patient_};
        case SearchCell::Sex: return {QStringLiteral("性别："), sex_};
        case SearchCell::Options:
        case SearchCell::Buttons: break;
        }
        // The null box marks a cell that is no criterion; the column count below depends on it.
        return {};
    };
    // Two grid columns for each criterion of the fullest row. With a fullest row of Start, End and
    // Ward this gives 6, and a Buttons cell that follows one criterion in another row starts at
    // column 2 and spans the remaining 4.
    int columns = 0;
    for (const QList<SearchCell>& row : spec.rows)
        columns = std::max(columns, 2 * int(std::count_if(row.begin(), row.end(),
                                                          [&](SearchCell c) { return criterion(c).second; })));
    auto* grid = new QGridLayout(this);
    for (int r = 0; r < spec.rows.size(); ++r) {
        int column = 0;
        for (SearchCell cell : spec.rows[r]) {
            if (cell == SearchCell::Options) {
                for (QRadioButton* o : options_) grid->addWidget(o, r, column++);
            } else if (cell == SearchCell::Buttons) {
                grid->addLayout(buttons, r, column, 1, columns - column);
            } else {
                // Caption and box take a column each, matching the factor of two in the count
                // above.
                const auto [caption, box] = criterion(cell);
                grid->addWidget(buddy(this, caption, box), r, column++);
                grid->addWidget(box, r, column++);
            }
        }
    }
}

QDate SearchFrame::first_day() const { return start_->date(); }
QDate SearchFrame::last_day() const { return end_->date(); }

void SearchFrame::set_recent_period() {
    const QDate today = system::today();
    // Counted in days, not by calendar month: on 31 March the period starts on 1 March.
    start_->setDate(today.addDays(-30));
    end_->setDate(today);
}

std::optional<RecordSearch> SearchFrame::search() {
    // Equal dates pass, so a single day can be searched.
    if (start_->date() > end_->date()) {
        show_critical(QStringLiteral("起始时间不能晚于截止时间，请重新设置。"), window());
        return std::nullopt;
    }
    // The checked option is not part of the result; a window that has options reads them from
    // option_group().
    return RecordSearch{.period = days_period(start_->date(), end_->date()),
                        .patient = trim_blanks(patient_->currentText()),
                        .ward = trim_blanks(ward_->currentText()),
                        .doctor = trim_blanks(doctor_->currentText()),
                        .sex = trim_blanks(sex_->currentText())};
}

}  // namespace vellidor::analysis
