#include "common/list_deletion.h"

#include "platform/db/bookmark.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace vellidor {

namespace {

// The record after the current one, or the first where it is the last; none where it is alone or
// none is current.
db::Bookmark neighbour(const db::Recordset& list) {
    if (!list.has_current() || list.record_count() < 2) return {};
    const int at = list.position();
    return list.bookmark_at(at + 1 < list.record_count() ? at + 1 : 0);
}

}  // namespace

void delete_and_move_on(db::Recordset& list, const std::function<void()>& deletion,
                        const std::function<void()>& read_again) {
    const std::function<void()> again = read_again ? read_again : [&list] { list.requery(); };
    db::Bookmark next;
    {
        db::Transaction transaction(list.connection());
        // Read under the deletion's write lock: nothing another station does can come between this
        // read and the deletion.
        if (list.is_open() && list.has_current() && list.current_standing() == db::Recordset::Standing::AsRead) again();
        next = neighbour(list);
        deletion();
        transaction.commit();
    }
    again();
    // Gone meanwhile (deleted at once after this commit): none is current, as where a record shown
    // is gone.
    if (next.is_valid()) list.set_bookmark(next);
}

}  // namespace vellidor
