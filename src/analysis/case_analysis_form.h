#pragma once

#include "analysis/case_analysis_catalogue.h"
#include "platform/windows/windows.h"

#include <QList>
#include <QPair>
#include <QString>
#include <memory>

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace vellidor {
class DataControl;
namespace db {
class Connection;
}
namespace grid {
class Grid;
}
}  // namespace vellidor

namespace vellidor::analysis {

struct CaseFilters;

// A case analysis window: the recorded sheets of one chosen type over a period of report times,
// narrowed by ward, doctor and patient name, each shown with its result rows; one patient's
// sheets of the type printed side by side, and the shown sheet reprinted. It only reads: its
// boxes and grids take no typing and nothing it prints is marked printed.
class CaseAnalysisForm : public windows::WorkWindow {
    Q_OBJECT
public:
    explicit CaseAnalysisForm(const CaseAnalysisMember& spec, QWidget* parent = nullptr);
    ~CaseAnalysisForm() override;

    // Places the window, sets the pickers and fills the pick lists. Throws db::DbError.
    void load();

    const CaseAnalysisMember& spec() const { return spec_; }

private:
    void build();
    QWidget* build_header();
    void combo_load();

    void on_type_picked();
    void on_find();
    void on_ward_picked();
    void on_sheet_moved();
    void show_sheet();
    void on_compare();
    void on_reprint();
    bool shows_rows_of(const CaseAnalysisType& type) const;
    void require_sheet_as_shown();  // throws db::DbError
    void reprint_result_sheet(const CaseAnalysisType& type);
    void reprint_susceptibility(const CaseAnalysisType& type);

    // Lists the type's sheets with the filters; shows the caption.
    void list(const CaseAnalysisType& type, const QString& caption, const CaseFilters& filters);
    bool dates_in_order();
    void refuse(const QString& message);

    const CaseAnalysisMember& spec_;
    std::shared_ptr<db::Connection> conn_;
    const CaseAnalysisType* listed_ = nullptr;  // the type of the current listing
    DataControl* header_ = nullptr;  // AdoprimaryRs
    DataControl* rows_ = nullptr;    // Adodc_Body_General
    grid::Grid* sheets_ = nullptr;   // TDBGrid3
    grid::Grid* results_ = nullptr;  // TDBGrid1
    QDateEdit* start_ = nullptr;     // DTPicker1
    QDateEdit* end_ = nullptr;       // DTPicker2
    QComboBox* type_ = nullptr;      // Combo1
    QComboBox* ward_filter_ = nullptr;    // Combo2
    QComboBox* doctor_filter_ = nullptr;  // Combo3
    QLineEdit* name_filter_ = nullptr;    // HzXM
    QLineEdit* number_ = nullptr;         // Text1(0)
    QComboBox* ward_box_ = nullptr;       // Combo(2)
    QComboBox* tester_box_ = nullptr;     // Combo(4)
    QComboBox* checker_box_ = nullptr;    // Combo(5)
    QList<QPair<QWidget*, QString>> shown_;  // header boxes and the columns they show
};

}  // namespace vellidor::analysis
