#pragma once

#include <QDate>
#include <QString>

namespace vellidor::analysis {

// A span of report days as a range on the stored ISO date-time text: a value v lies in it when
// from <= v < until. The bounds are bare dates, so the range uses the index on bgrq and selects
// whole days whatever the machine's date settings.
struct Period {
    QString from;
    QString until;
};

// The days first to last, both included. A first day after the last gives a range that holds
// nothing.
Period days_period(const QDate& first, const QDate& last);
// The calendar month, or year, of the given day.
Period month_period(const QDate& day);
Period year_period(const QDate& day);

// A picked day as the windows write it into their titles: "2004/03/12".
QString period_day_text(const QDate& day);

}  // namespace vellidor::analysis
