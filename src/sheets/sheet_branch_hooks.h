#pragma once

#include <QString>
#include <functional>

namespace vellidor::db {
class Recordset;
}

namespace vellidor::sheets {

// Where a branch with rows and a print of its own (the susceptibility sheets) plugs into the
// result-sheet window's steps. The window calls each hook that is set at its moment and keeps
// its own behaviour otherwise; a hook that reads or writes the database throws db::DbError,
// which the window shows as the step's failure.
struct BranchHooks {
    // The end of the window's load, once the connection exists: the branch's own lists.
    std::function<void()> loaded;
    // 新增, inside the write transaction that chose the number: the new sheet's rows; false when
    // there is nothing to copy (nothing is stored and the member's set-up message is shown).
    std::function<bool(const QString& number)> rows_at_add;
    // 新增: the new header row, after the window has given it its number and defaults.
    std::function<void(db::Recordset& header)> new_header;
    // 确认, inside the save transaction, just before the sheet's rows are written.
    std::function<void(db::Recordset& rows)> saving_rows;
    // 打印 of a sheet that may print: its preview, in place of the result-sheet report; returns
    // when the preview is closed.
    std::function<void(const QString& number)> print;
};

}  // namespace vellidor::sheets
