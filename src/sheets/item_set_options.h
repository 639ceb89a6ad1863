#pragma once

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

}  // namespace vellidor::sheets
