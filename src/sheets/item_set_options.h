#pragma once

#include "sheets/sheet_behaviour.h"
#include "sheets/sheet_catalogue.h"

#include <QList>
#include <QWidget>

class QButtonGroup;
class QRadioButton;

namespace vellidor::sheets {

// The option buttons of a member's item sets, in one row over the result grid: at most one is
// chosen, none as the window opens. The window never sets or locks them, so a choice can be
// changed in either mode; it holds until the user changes it or the window closes, and only
// 新增 reads it.
class ItemSetOptions : public QWidget {
    Q_OBJECT
public:
    ItemSetOptions(const QList<ItemSetOption>& sets, QWidget* parent = nullptr);

    // The chosen set, or nullptr while none is chosen.
    const ItemSetOption* chosen() const;

private:
    QList<ItemSetOption> sets_;
    QButtonGroup* group_ = nullptr;
};

// A qualitative sheet whose items are chosen by the option buttons of its item sets
// (SheetKind::QualitativeItemSets): 新增 takes the chosen set's items, and refuses while none is
// chosen; a set of no items begins the sheet without rows, and says how to add them.
class ItemSetSheet final : public SheetBehaviour {
public:
    QWidget* make_over_result_grid(QWidget* parent) override;
    AddOutcome add_sheet(const QDateTime& now) override;
    void sheet_added() override;

private:
    ItemSetOptions* options_ = nullptr;
    int taken_ = 0;  // the items of the set the last 新增 took
};

}  // namespace vellidor::sheets
