/*
 * Holds the fixed table of the statistics windows, one entry for each, from which a window takes
 * its name, consolidated table, first list order and print titles.
 */
#include "analysis/statistics_catalogue.h"

namespace vellidor::analysis {

const QList<StatisticsMember>& statistics_members() {
    // Built once on the first call and never changed, so references to its entries stay valid
    // while the program runs; StatisticsForm keeps one.
    static const QList<StatisticsMember> members{
        {.window = "ZH_SfTj_RPT",
         .caption = "各项检验_收费及检验次数_统计报表",
         .table = Consolidated::General,
         .load_order = RowOrder::PatientTestNumber,
         .summary_title = "送检统计简明表",
         .brief = BriefSummary::FeesByWardDoctor,
         .brief_title = "送检统计简明表"},
        {.window = "VS_YM_ZHTJB",
         .caption = "微生物_抗生素药敏综合统计表",
         .table = Consolidated::Microbiology,
         .load_order = RowOrder::TestPatientNumber,
         .summary_title = "细菌鉴定+药敏送检统计简明表",
         .brief = BriefSummary::TestsByWardDoctorTotal,
         .brief_title = "送检药敏简明表"},
    };
    return members;
}

}  // namespace vellidor::analysis
