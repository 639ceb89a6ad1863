#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

class QComboBox;

namespace vellidor {
class DataControl;
namespace db {
class Recordset;
}
}  // namespace vellidor

namespace vellidor::sheets {

class ResultSheetWindow;
class SusceptibilityStore;

// The susceptibility branch of the result-sheet window (SusceptibilitySheet): one row per
// antibiotic of the member's organism group, its breakpoints copied from the group's list and
// its judgement typed. Attached to a window of a susceptibility member, it takes over what
// differs from the family:
// - 新增 copies the group's list into the new sheet's rows (in the transaction that chose the
//   number) and gives the sheet the group's fee; on the other-organism sheet the rows and the
//   fee come with the organism chosen in 菌名 Combo(7) while the sheet is added, and wait, like
//   every row typed, for 确认;
// - while the sheet is edited, an antibiotic picked from the drop-down TD (data control
//   Ado_XMcX) or typed into 抗生素 ties the row to the sheet and brings its breakpoints, fee
//   and class from the list (on the other-organism sheet, the organism's list only); a row
//   begun in the grid belongs to the sheet at once; Delete removes the current row (not while a
//   cell is being typed into);
// - 确认 numbers the rows 1 .. N in the order the grid shows them; the fee stays the group's;
// - 打印 goes through the group's susceptibility designer.
class SusceptibilitySheet : public QObject {
    Q_OBJECT
public:
    explicit SusceptibilitySheet(ResultSheetWindow* window);
    ~SusceptibilitySheet() override;

    DataControl* drop_down_list() const { return list_; }  // Ado_XMcX
    // The code of the organism last found by its name (other organisms), empty before the first.
    const QString& organism_code() const { return organism_code_; }
    // Reads the organism list of 菌名 again and keeps the text shown; a list without any name
    // leaves the box as it was. Throws db::DbError.
    void reload_organisms();

private:
    SusceptibilityStore& store() const;
    bool by_organism() const;
    void on_loaded();
    bool rows_at_add(const QString& number);
    void new_header(db::Recordset& header);
    void saving_rows(db::Recordset& rows);
    void print(const QString& number);
    void point_drop_down();
    void find_organism();
    void on_cell_updating();
    void on_cell_updated(int column);
    void on_key(int key);
    void on_edit_begun();
    void on_organism_picked();

    ResultSheetWindow* window_;
    std::unique_ptr<SusceptibilityStore> store_;
    DataControl* list_ = nullptr;        // Ado_XMcX
    QComboBox* organism_box_ = nullptr;  // Combo(7)
    QString organism_code_;              // organism_xmbh
    QVariant organism_fee_;              // sfbz of that organism
};

}  // namespace vellidor::sheets
