#pragma once

#include "common/derived_items.h"
#include "platform/db/bookmark.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

namespace vellidor::db {
class Recordset;
}

namespace vellidor::sheets {

// The fields of a result row that the entry rules read and write, found in any letter case.
namespace result_field {
inline const QString kItem = QStringLiteral("jyxm");
inline const QString kResult = QStringLiteral("cdz");
inline const QString kFlag = QStringLiteral("bqts");
inline const QString kLower = QStringLiteral("bz_st");
inline const QString kUpper = QStringLiteral("bz_en");
}  // namespace result_field

// The derived rows of a sheet's result rows while it is edited, for the sheet windows and the
// record query alike: it remembers the results the user typed by hand into derived rows in this
// edit, and applies the one rule of the derived items (decide_derived_row) to a row from the
// rows as they stand and as they were read (by their item jyxm, result cdz and flag bqts; a row
// put back as read gets its bounds bz_st and bz_en as read too). It
// writes through the recordset by row and never moves it, so no grid event is raised: 确认
// applies it to every row inside its transaction, the window to a derived row as it becomes
// current.
class DerivedRows {
public:
    // Writes a value the inputs give into a row: its result text and flag, in the owner's form.
    using WriteComputed = std::function<void(db::Recordset& rows, int row, double value)>;

    // The user typed the current row's result (and it was flagged): on a derived row, the value
    // typed by hand, kept until the edit ends, or until the row is read again with another
    // station's result or flag in it (what was typed into those went with that).
    void result_typed(const db::Recordset& rows);

    // The row takes what the rule gives it; a row that is not derived is left as it is. Throws
    // what write throws.
    void apply(db::Recordset& rows, int row, const WriteComputed& write) const;
    // apply on every row, in their order.
    void apply_to_every_row(db::Recordset& rows, const WriteComputed& write) const;

    // The edit ended, or the rows of another sheet are shown.
    void reset() { typed_by_hand_.clear(); }

private:
    struct Typed {
        ResultAndFlag value;
        std::optional<QVector<QVariant>> row_as_read;  // when it was typed
    };
    QHash<db::Bookmark, Typed> typed_by_hand_;
};

}  // namespace vellidor::sheets
