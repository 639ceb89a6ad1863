#pragma once

#include <functional>

namespace vellidor::db {
class Recordset;
}

namespace vellidor {

// A record deleted from a list, whichever window lists it: once the deletion goes through, the list
// shows the record that followed the deleted one in the list as the file holds it at the deletion,
// or the first where the deleted one was the last (none where none is left). Not the record now at
// the deleted one's old place: another station may have entered, deleted or moved records since
// the list was read, and the user means to go on from the one deleted.
//
// deletion deletes the list's current record (or, where list is a list of entries that stand for
// records kept elsewhere, the record its current entry stands for), in the caller's transaction;
// read_again reads list again (by default list.requery(), which keeps the current record by
// itself). Both run in one transaction: read_again first, while the current record still stands as
// read (one changed elsewhere is left as read, for the deletion to refuse), so that what follows it
// is what follows it now; then the deletion; then, once it is committed, read_again once more, so
// the list shows what the deletion took away. Throws db::DbError from either: nothing is then
// deleted, and the caller reads the list again as after any refusal.
void delete_and_move_on(db::Recordset& list, const std::function<void()>& deletion,
                        const std::function<void()>& read_again = {});

}  // namespace vellidor
