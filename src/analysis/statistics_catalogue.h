#pragma once

#include "analysis/statistics_store.h"
#include "common/examination_types.h"

#include <QList>
#include <QString>

namespace vellidor::analysis {

// What 简明汇总 of a statistics window prints through the ward and doctor fee table.
enum class BriefSummary {
    FeesByWardDoctor,       // fee sums per ward and doctor, no period total
    TestsByWardDoctorTotal, // rows per ward, doctor and test, with the period's fee total on top
};

// One member of the statistics window family: the same three tabs, lists, statements and prints
// over its own consolidated table.
struct StatisticsMember {
    QString window{};   // window name: registry key and objectName
    QString caption{};
    Consolidated table = Consolidated::General;
    RowOrder load_order = RowOrder::PatientTestNumber;  // the patient tab's list after the load
    QString summary_title{};  // 医生汇总: the title after the two dates
    BriefSummary brief = BriefSummary::FeesByWardDoctor;
    QString brief_title{};    // 简明汇总: the title after the two dates
};

// The general statistics window and the microbiology one.
const QList<StatisticsMember>& statistics_members();

}  // namespace vellidor::analysis
