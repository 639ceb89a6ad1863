#pragma once

#include "platform/report/layout.h"

#include <QString>
#include <QVariantList>

class QWidget;

namespace vellidor::report {
class Designer;
}

namespace vellidor::reports {

// The patient comparison tables: one patient's sheets of one test type over a period, sheet
// after sheet under one patient block, so that the values can be compared over time. The window
// that prints hands in every text (title, period, count, laboratory, telephone, fax, user) and
// the rows, sorted by report time with the rows of each sheet together.

// Numeric results: item, symbol, value, unit, flag and reference range.
inline constexpr const char* kNumericComparisonReport = "SH_XLJY_DbFx_RPT";
// Qualitative results: item, symbol, result.
inline constexpr const char* kQualitativeComparisonReport = "GY_HzJy_DbFx_RpT";

report::Layout numeric_comparison_layout();
report::Layout qualitative_comparison_layout();
void register_comparison_designers();

// One print of a comparison table.
struct ComparisonPrint {
    QString report;  // one of the two designers
    QString conn_str;
    QString title;       // L_BT
    QString start_text;  // QSRQ
    QString end_text;    // JzRQ
    QString count_text;  // L_CS
    QString lab_name;    // l_gsmc
    QString telephone;   // L_phone
    QString fax;         // l_fax
    QString login_name;  // L_Zb
    QString sql;         // the rows, with bound values
    QVariantList params;
};

// The designer with the print's labels and rows set for its next showing. Throws
// std::logic_error for a designer never registered.
report::Designer& prepare_comparison(const ComparisonPrint& what);
// Shows it as a modal print preview; returns when it is closed. Throws db::DbError.
void print_comparison(QWidget* parent, const ComparisonPrint& what);

}  // namespace vellidor::reports
