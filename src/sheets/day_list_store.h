#pragma once

#include "platform/db/query.h"

class QDate;
class QString;
class QVariant;

namespace vellidor::sheets {

// What a day-list record window asks of its store beyond the member's own statements: the
// day's records, and the renewal of the holds a new record's number keeps while it is entered.
class DayListStore {
public:
    virtual ~DayListStore() = default;

    // The records whose report time bgrq falls on day: at load in number order, for a day picked
    // in the day picker in the member's order (patient name, in Chinese order).
    virtual db::Query day_list_at_load(const QDate& day) const = 0;
    virtual db::Query day_list_of_picked_day(const QDate& day) const = 0;
    // Renews the holds of this store, while a new record is entered. Throws db::DbError.
    virtual void renew_holds() = 0;
};

}  // namespace vellidor::sheets
