#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace vellidor {

// Texts the result-sheet reports print that are not stored as such: the two times of the sheet
// and the adjusted result line.

// Which time of the sheet is written: they differ only at midnight.
enum class ReportTimeRule {
    Submission,  // sjrq: midnight, as a date typed without a time, prints as the date alone
    Report,      // bgrq: midnight prints as " 0时整"
};

// The time as the sheets print it: year 年 month 月 day 日 hour 时 minute 分, every number written
// by number_text (one blank before it, no leading zeros), so 12 March 2004 08:05 reads
// " 2004年 3月 12日 8时 5分". On the full hour the text ends in hour "时整" (" 8时整"); at midnight
// a submission time is the date alone (" 2004年 3月 12日") and a report time ends in " 0时整".
// Seconds are never shown.
QString format_report_time(const QDateTime& when, ReportTimeRule rule);

// The label of a stored time (read_typed_date, date_text.h) under the rule: "" for a value that
// is null or only blanks; a text that reads as no date prints as stored, so the sheet shows what
// was kept rather than nothing.
QString report_time_label(const QVariant& stored, ReportTimeRule rule);

// The texts of one printed result line that the line rule may change, and the dash drawn
// between the two bounds.
struct ResultLine {
    QString item;    // jyxm
    QString result;  // cdz
    QString flag;    // bqts
    QString lower;   // bz_st
    QString upper;   // bz_en
    bool dash_shown = true;
};

// Where the "0" of a result below 1 goes: before the result trimmed of blanks (the biochemistry
// and full-panel sheets: " .75" prints "0.75"), or before the result text as stored (" .75"
// prints "0 .75"; kept for a sheet whose printed form needs it).
enum class ZeroBefore { TrimmedResult, StoredResult };

// Adds the "0" a result between 0 and 1 lost when it was written by number_text: when the result
// trimmed of blanks does not begin with "0" and its leading_number lies strictly between 0 and 1.
// Every other result (0.8, 1.2, 0, "", -.5, "<.5") keeps its text.
QString result_with_leading_zero(const QString& result, ZeroBefore where = ZeroBefore::TrimmedResult);

// The line rule of the biochemistry result sheet, on the item name trimmed of blanks and
// compared exactly:
// 1. "谷草/谷丙": no flag, no bounds and no dash (a ratio has no range); every other line shows
//    its dash;
// 2. "白蛋白/球蛋白": ":1" after the upper bound (2.5 prints "2.5:1", an empty one ":1");
// 3. the result through result_with_leading_zero.
// Only the printed line changes, never the stored row.
ResultLine format_result_row(ResultLine line, ZeroBefore where = ZeroBefore::TrimmedResult);

}  // namespace vellidor
