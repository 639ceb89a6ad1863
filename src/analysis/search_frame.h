#pragma once

#include "analysis/record_query_store.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;

namespace vellidor::analysis {

// What a cell of the search frame holds: a caption and its box, the option buttons one a column,
// or the row of buttons reaching to the frame's right edge.
enum class SearchCell { Options, Start, End, Ward, Doctor, Patient, Sex, Buttons };

// A push button of the frame: its control name and caption.
struct SearchButton {
    QString name;
    QString caption;
};

// An option button of the frame: its control name, caption and id in the frame's group.
struct SearchOption {
    QString name;
    QString caption;
    int id = 0;
};

// The buttons of a record query, left to right: 查询, 打印, 统计 (where the window counts), 删除,
// 修改, 确认, 返回.
QList<SearchButton> query_buttons(bool statistics = false);

// The arrangement of a record query's search frame: its rows of cells, left to right, the
// criteria's captions, the option buttons and the push buttons in their order.
struct SearchFrameSpec {
    QList<QList<SearchCell>> rows;
    QString ward_caption = QStringLiteral("病区名称：");
    QString doctor_caption = QStringLiteral("送检医生：");
    QString patient_caption = QStringLiteral("患者姓名：");
    QList<SearchOption> options;
    QList<SearchButton> buttons;
};

// The search frame FR1 of the record queries: the report period DTP_AS to DTP_Ae, the criteria
// A_Bmmc, A_Sjys, A_Hzxm and XB (editable pick lists), option buttons and push buttons, laid out
// as its spec says. The window fills the pick lists and connects the buttons.
class SearchFrame : public QFrame {
public:
    SearchFrame(const SearchFrameSpec& spec, QWidget* parent);

    QComboBox* ward() const { return ward_; }
    QComboBox* doctor() const { return doctor_; }
    QComboBox* patient() const { return patient_; }
    QPushButton* button(const QString& name) const { return buttons_.value(name); }
    QButtonGroup* option_group() const { return group_; }
    const QList<QRadioButton*>& options() const { return options_; }
    QDate first_day() const;
    QDate last_day() const;

    // The period every opening starts with: the last 30 days to today.
    void set_recent_period();
    // The picked period and the criteria as typed or picked, each trimmed of blanks; nothing when
    // the period starts after it ends, which the user is told.
    std::optional<RecordSearch> search();

private:
    QDateEdit* start_ = nullptr;  // DTP_AS
    QDateEdit* end_ = nullptr;    // DTP_Ae
    QComboBox* ward_ = nullptr;     // A_Bmmc
    QComboBox* doctor_ = nullptr;   // A_Sjys
    QComboBox* patient_ = nullptr;  // A_Hzxm
    QComboBox* sex_ = nullptr;      // XB
    QButtonGroup* group_ = nullptr;
    QList<QRadioButton*> options_;
    QHash<QString, QPushButton*> buttons_;
};

}  // namespace vellidor::analysis
