/*
 * Builds half-open text ranges from picked days, taking both bounds of each range from day_range.
 */
#include "analysis/periods.h"

#include "common/date_text.h"

namespace vellidor::analysis {

Period days_period(const QDate& first, const QDate& last) {
    return {day_range(first).from, day_range(last).until};
}

Period month_period(const QDate& day) {
    const QDate first(day.year(), day.month(), 1);
    // The next month's first day is the excluded bound, so 2004-12-15 ends at 2005-01-01,
    // addMonths carrying the year.
    return {day_range(first).from, day_range(first.addMonths(1)).from};
}

Period year_period(const QDate& day) {
    const QDate first(day.year(), 1, 1);
    return {day_range(first).from, day_range(first.addYears(1)).from};
}

QString period_day_text(const QDate& day) { return typed_date_text(day, TypedDateForm::YearMonthDay); }

}  // namespace vellidor::analysis
