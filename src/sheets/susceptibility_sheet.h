#pragma once

#include "sheets/sheet_behaviour.h"
#include "sheets/susceptibility_store.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace vellidor {
class DataControl;
}

namespace vellidor::sheets {

// A susceptibility sheet (SheetKind::Susceptibility, SheetKind::OrganismSusceptibility): one row
// per antibiotic of the member's organism group, its breakpoints copied from the group's list
// and its judgement typed. What differs from the family:
// - the header holds the clinical diagnosis in hyh, captions its date 采取日期 and adds the
//   organism 菌名 Combo(7) (jm);
// - 新增 copies the group's list into the new sheet's rows (in the transaction that chose the
//   number) and gives the sheet the group's fee; on the other-organism sheet the rows and the
//   fee come with the organism chosen in 菌名 while the sheet is added, and wait, like every row
//   typed, for 确认;
// - while the sheet is edited, an antibiotic picked from the drop-down TD (data control
//   Ado_XMcX) or typed into 抗生素 ties the row to the sheet and brings its breakpoints, fee
//   and class from the list (on the other-organism sheet, the organism's list only); a row
//   begun in the grid belongs to the sheet at once; Delete removes the current row (not while a
//   cell is being typed into);
// - 确认 numbers the rows 1 .. N in the order the grid shows them; the fee stays the group's;
// - 打印 goes through the group's susceptibility designer.
class SusceptibilitySheet final : public SheetBehaviour {
public:
    explicit SusceptibilitySheet(AntibioticList list);
    ~SusceptibilitySheet() override;

    SheetHeader header() const override;
    // hyh in the place of lczd, and the organism jm before sfzj and prt.
    const QStringList& header_columns() const override;
    void built() override;
    void loaded() override;
    AddOutcome add_sheet(const QDateTime& now) override;
    void new_header(db::Recordset& header) override;
    void editing_began() override;
    void extra_box_picked() override;
    void cell_updating(int column, const QString& new_text) override;
    void cell_updated(int column) override;
    void saving(db::Recordset& rows) override;
    void write_fee(db::Recordset&, const QString&) override {}
    bool print(RecordPrint& print) override;

private:
    bool by_organism() const { return list_kept_ == AntibioticList::OfOrganism; }
    SusceptibilityStore& store() const { return *store_; }
    // Reads the organism list of 菌名 again and keeps the text shown; a list without any name
    // leaves the box as it was. Throws db::DbError.
    void reload_organisms();
    void point_drop_down();
    void find_organism();

    AntibioticList list_kept_;
    std::unique_ptr<SusceptibilityStore> store_;
    DataControl* list_ = nullptr;  // Ado_XMcX
    QString organism_code_;        // organism_xmbh: of the organism last found by its name
    QVariant organism_fee_;        // sfbz of that organism
};

}  // namespace vellidor::sheets
