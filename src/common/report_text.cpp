/*
 * Turns stored values into the wording printed on result sheets, without keeping any state. Times
 * enter through report_time_label, which parses them for format_report_time; result lines enter
 * through format_result_row, which leaves the missing zero to result_with_leading_zero.
 */
#include "common/report_text.h"

#include "common/date_text.h"
#include "common/numbers.h"
#include "common/text.h"

namespace vellidor {

QString format_report_time(const QDateTime& when, ReportTimeRule rule) {
    const QDate d = when.date();
    const QTime t = when.time();
    QString text = number_text(d.year()) + QStringLiteral("年") + number_text(d.month()) + QStringLiteral("月") +
                   number_text(d.day()) + QStringLiteral("日");
    // Minutes are tested before midnight, so 00:05 prints " 0时 5分" under either rule, while
    // 00:00:30 counts as midnight.
    if (t.minute() != 0) return text + number_text(t.hour()) + QStringLiteral("时") + number_text(t.minute()) + QStringLiteral("分");
    if (t.hour() == 0 && rule == ReportTimeRule::Submission) return text;
    return text + number_text(t.hour()) + QStringLiteral("时整");
}

QString report_time_label(const QVariant& stored, ReportTimeRule rule) {
    if (stored.isNull()) return {};
    const QString text = stored.toString();
    if (trim_blanks(text).isEmpty()) return {};
    const std::optional<QDateTime> when = read_typed_date(text);
    return when ? format_report_time(*when, rule) : text;
}

QString result_with_leading_zero(const QString& result, ZeroBefore where) {
    const QString r = trim_blanks(result);
    // The test uses the trimmed text but the untrimmed one is returned, so " 0.8" keeps its blank.
    if (r.startsWith(QLatin1Char('0'))) return result;
    const double value = leading_number(r);
    if (!(value > 0 && value < 1)) return result;
    return QStringLiteral("0") + (where == ZeroBefore::TrimmedResult ? r : result);
}

ResultLine format_result_row(ResultLine line, ZeroBefore where) {
    const QString item = trim_blanks(line.item);
    line.dash_shown = true;
    if (item == QStringLiteral("谷草/谷丙")) {
        line.flag.clear();
        line.lower.clear();
        line.upper.clear();
        line.dash_shown = false;
    }
    // Appends to whatever is there: a line formatted twice would read "2.5:1:1", so pass the
    // stored bounds each time.
    if (item == QStringLiteral("白蛋白/球蛋白")) line.upper += QStringLiteral(":1");
    line.result = result_with_leading_zero(line.result, where);
    return line;
}

}  // namespace vellidor
