#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace vellidor::sheets {

class ResultSheetWindow;
class SheetStore;

// The sheet of a user-defined kind: a new sheet starts without rows, and a kind picked in the
// kind box Combo(7) while it is being added gives it one row per item of the kind, in item order.
// Picking again while adding replaces the rows, results typed into them included; while a saved
// sheet is edited a pick changes only the kind's name. A kind without items cancels the new
// sheet after the member's set-up message; a name that no kind has any more (renamed or deleted
// since the list was read) is refused, and the box goes back to the kind the rows came from.
//
// The Delete key removes the current row of the result grid while the sheet is edited; 确认
// writes the removal, 取消 brings the row back.
class CustomKindSheet : public QObject {
    Q_OBJECT
public:
    explicit CustomKindSheet(ResultSheetWindow* window);
    ~CustomKindSheet() override;

    // The pick of the kind the box shows, as a pick from its list does it.
    void pick_kind();

private:
    void on_key(int key);
    SheetStore& store();

    ResultSheetWindow* window_;
    std::unique_ptr<SheetStore> store_;  // on the window's connection, made once it has one
};

}  // namespace vellidor::sheets
