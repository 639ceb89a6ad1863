#pragma once

#include <QHashFunctions>
#include <QtGlobal>

namespace vellidor::db {

// The identity of one row in its record set, for the row's whole life there: through moves,
// writes, re-reads (requery, a row read again after a conflict, the same table opened again)
// and make_rows_new, which gives the row a new place in its table. It is not the table's rowid
// (Recordset::rowid): a row not yet stored has one too. The default is no row.
struct Bookmark {
    qint64 serial = 0;
    bool is_valid() const { return serial != 0; }
    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};
inline size_t qHash(const Bookmark& b, size_t seed = 0) { return ::qHash(b.serial, seed); }

}  // namespace vellidor::db
