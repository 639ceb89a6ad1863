/*
 * Turns a catalogue row's SheetKind into a new behaviour object that the caller owns; kinds that
 * differ only in how items or results are obtained share a class and are told apart by its
 * constructor argument.
 */
#include "sheets/sheet_kinds.h"

#include "sheets/combination_sheet.h"
#include "sheets/custom_kind_sheet.h"
#include "sheets/item_set_options.h"
#include "sheets/panel_sheet.h"
#include "sheets/qualitative_sheet.h"
#include "sheets/susceptibility_sheet.h"

namespace vellidor::sheets {

std::unique_ptr<SheetBehaviour> make_sheet_behaviour(SheetKind kind) {
    // Without a default label, compilers that check enum switches can report a SheetKind added
    // without a case here.
    switch (kind) {
    case SheetKind::Derived: return std::make_unique<PanelSheet>(DerivedItems::Panel);
    case SheetKind::FlagOnly: return std::make_unique<PanelSheet>(DerivedItems::None);
    case SheetKind::Qualitative: return std::make_unique<QualitativeSheet>();
    case SheetKind::QualitativeItemSets: return std::make_unique<ItemSetSheet>();
    case SheetKind::Combination: return std::make_unique<CombinationSheet>(Results::Ranged);
    case SheetKind::QualitativeCombination: return std::make_unique<CombinationSheet>(Results::Chosen);
    case SheetKind::CustomKind: return std::make_unique<CustomKindSheet>(Results::Ranged);
    case SheetKind::QualitativeCustomKind: return std::make_unique<CustomKindSheet>(Results::Chosen);
    case SheetKind::Susceptibility: return std::make_unique<SusceptibilitySheet>(AntibioticList::OfGroup);
    case SheetKind::OrganismSusceptibility: return std::make_unique<SusceptibilitySheet>(AntibioticList::OfOrganism);
    }
    // Reached only by a value that matches no case, which is then treated as plain Qualitative, so
    // the caller never receives a null pointer.
    return std::make_unique<QualitativeSheet>();
}

}  // namespace vellidor::sheets
