#pragma once

#include "platform/report/layout.h"

#include <QDateTime>
#include <QString>

namespace vellidor::reports {

// The statistics tables: six designers of one frame (title, laboratory name, the tabulating user,
// the print time on every page, the total page count, the page number) that differ in their
// bands and columns. The window that prints hands in the title, the laboratory name l_gsmc, the
// user L_Zb, the member's other labels and the rows; the designers read no program state. The
// grouped members need their rows sorted by their grouping columns.

// Count and fees by test (jyxm_ms, zjcs, zje); the page number once, under the totals.
inline constexpr const char* kTestSummaryReport = "XM_TJ_RPt";
// One patient's sheets, one line each; the patient block shows the first row of each page.
inline constexpr const char* kPatientDetailReport = "HZJY_MX_tJb";
// One ward's and doctor's sheets, one line each; the page number once, under the totals.
inline constexpr const char* kDoctorDetailReport = "SJyS_SJMX_tjB";
// Tests by ward and doctor in two columns, with doctor and ward sums (bmmc, sjys, jyxm_ms, zjcs, zje).
inline constexpr const char* kWardDoctorTestReport = "SJXM_ZhTj_RPt";
// Fee sums by doctor and ward (bmmc, sjys, zje); the caller may set the total line L_ZJjE.
inline constexpr const char* kWardDoctorFeeReport = "SJYS_JmTJ_RpT";
// Pathology requests of each doctor, in two columns, by sending unit (bmmc, sjys, zjcs).
inline constexpr const char* kPathologyCountReport = "Qt_BLzD_TjB";

// "打印时间:" with the date as mm-dd-yyyy, two blanks and the time as hh:mm:ss:
// "打印时间:03-12-2004  09:05:03".
QString print_time_text(const QDateTime& when);
// "第 12页".
QString page_number_text(int page);

report::Layout test_summary_layout();
report::Layout patient_detail_layout();
report::Layout doctor_detail_layout();
report::Layout ward_doctor_test_layout();
report::Layout ward_doctor_fee_layout();
report::Layout pathology_count_layout();

// Registers the six under their names.
void register_statistics_designers();

}  // namespace vellidor::reports
