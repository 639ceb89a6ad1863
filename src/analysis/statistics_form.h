#pragma once

#include "analysis/statistics_catalogue.h"
#include "platform/windows/windows.h"

#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTabWidget;

namespace vellidor {
class DataControl;
namespace db {
class Connection;
}
namespace grid {
class Grid;
class GridFooter;
}  // namespace grid
}  // namespace vellidor

namespace vellidor::reports {
struct StatisticsPrint;
}

namespace vellidor::analysis {

// The statistics window of a consolidated table: patient statistics, doctor statistics and
// periodic statistics on three tabs, each with its list and the brief and detail tables it
// prints. Its load brings the consolidated table up to date; every figure it shows or prints is
// read from that table alone. The three data controls share the window's one connection.
class StatisticsForm : public windows::WorkWindow {
    Q_OBJECT
public:
    explicit StatisticsForm(const StatisticsMember& spec, QWidget* parent = nullptr);
    ~StatisticsForm() override;

    // Places the window, copies the new sheets into the consolidated table, sets the pickers,
    // lists the copied sheets of the period they show and fills the ward lists. Throws db::DbError.
    void load();

    const StatisticsMember& spec() const { return spec_; }

private:
    // The periodic statistics, which differ only in their period and texts.
    enum class Periodic { Range, Day, Month, Year };

    void build();
    QWidget* build_patient_tab();
    QWidget* build_doctor_tab();
    QWidget* build_periodic_tab();
    grid::Grid* make_list(DataControl* data, const QString& name, const QString& caption);

    void combo_load();  // throws db::DbError
    void on_ward_picked(QComboBox* ward, QComboBox* doctors);
    void on_doctor_picked();

    // Patient tab.
    bool patient_filter(Where* where);  // false when refused
    void on_patient_brief();
    void on_patient_detail();
    // Doctor tab.
    Where doctor_where() const;
    Where range_where(QDateEdit* start, QDateEdit* end) const;
    void on_doctor_detail();
    void on_doctor_brief();
    void on_doctor_summary();
    void on_brief_summary();
    void list_by_ward_doctor();
    // Periodic tab.
    void on_periodic(Periodic kind);

    // Shared by the handlers: a question answered Yes, and a print of a statistics table.
    bool ask(const QString& question);
    void print(reports::StatisticsPrint what);

    const StatisticsMember& spec_;
    std::shared_ptr<db::Connection> conn_;
    std::unique_ptr<StatisticsStore> store_;
    QTabWidget* tabs_ = nullptr;  // SSTab1
    DataControl* patients_ = nullptr;  // Ado_HZ
    DataControl* doctors_ = nullptr;   // Ado_sjys
    DataControl* periodic_ = nullptr;  // Ado_DQTj
    grid::Grid* patient_list_ = nullptr;   // TDBGrid1
    grid::Grid* doctor_list_ = nullptr;    // TDBGrid2
    grid::Grid* periodic_list_ = nullptr;  // TDBGrid3
    grid::GridFooter* doctor_footer_ = nullptr;
    grid::GridFooter* periodic_footer_ = nullptr;

    QDateEdit* patient_start_ = nullptr;  // DTP_AS
    QDateEdit* patient_end_ = nullptr;    // DTP_AE
    QComboBox* patient_ward_ = nullptr;   // A_Bmmc
    QComboBox* patient_doctor_ = nullptr; // A_Sjys
    QComboBox* patient_name_ = nullptr;   // A_Hzxm
    QComboBox* sex_ = nullptr;            // XB
    QLineEdit* age_ = nullptr;            // NL
    QComboBox* age_unit_ = nullptr;       // SY

    QDateEdit* doctor_start_ = nullptr;  // DTP_BS
    QDateEdit* doctor_end_ = nullptr;    // DTP_BE
    QComboBox* doctor_ward_ = nullptr;   // B_BMMC
    QComboBox* doctor_name_ = nullptr;   // B_SJys

    QDateEdit* periodic_start_ = nullptr;  // DTP_CS
    QDateEdit* periodic_end_ = nullptr;    // DTP_CE
    QDateEdit* day_ = nullptr;             // DTP_CDaY
    QDateEdit* month_ = nullptr;           // DTP_CMonth
    QDateEdit* year_ = nullptr;            // DTP_CyEAr
    QCheckBox* with_doctor_ = nullptr;     // C_YSj
    QCheckBox* without_doctor_ = nullptr;  // C_WsJ
};

}  // namespace vellidor::analysis
