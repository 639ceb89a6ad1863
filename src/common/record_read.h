#pragma once

#include <functional>

namespace vellidor::db {
class Recordset;
}

namespace vellidor {

// Before 打印 and its printed mark, in every window that prints a record it has read: the current
// row of rs read again as the file holds it now (shown_again tells the window to show what
// changed). Where it is gone, even where another record took over its rowid or its number, or
// nothing is read at all, gone lets the window read its list again, and db::DbError says the
// record was changed or deleted elsewhere, so that nothing is printed or marked. Throws
// db::DbError.
void require_record_read(db::Recordset& rs, const std::function<void()>& shown_again,
                         const std::function<void()>& gone);

}  // namespace vellidor
