#pragma once

#include <QString>
#include <Qt>
#include <functional>

namespace vellidor::sheets {

// Where the entry rules of a result sheet (reference ranges, flags, derived items) plug into the
// result-sheet window. The window forwards its result grid's events and its own moments to
// these hooks and knows nothing of the rules; any hook may be left empty. The rules tell the
// modes apart by the window's in_edit_mode().
struct EntryHooks {
    // TDBGrid1's cell_updating: a typed value is about to be taken; a hook may cancel it.
    std::function<void(int column, const QString& new_text, bool* cancel)> cell_updating;
    // TDBGrid1's cell_updated: a typed value has been taken into the current row.
    std::function<void(int column)> cell_updated;
    // TDBGrid1's current_row_event: the current cell moved to another row or column.
    std::function<void(int row)> current_row;
    // TDBGrid1's grid_key_down.
    std::function<void(int key, Qt::KeyboardModifiers modifiers)> key_down;
    // 确认, inside the save's transaction and before the rows are written: the last word of the
    // rules on every row (a derived row whose input was corrected but that was never current).
    std::function<void()> saving;
    // 确认 saved the sheet, 取消 ended the edit, or the rows of another sheet (a new one
    // included) are shown: whatever the rules kept from typed results starts again from nothing.
    std::function<void()> reset;
};

}  // namespace vellidor::sheets
