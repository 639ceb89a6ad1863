#pragma once

#include "common/session.h"
#include "platform/db/table_name.h"

#include <QString>

namespace vellidor::sheets {

// The print of a sheet on the designer report from the sheet's header and result tables, for the
// session's laboratory and its telephone: what every window that prints or reprints a sheet hands
// in (a reports::ResultSheetPrint, or a reports::SusceptibilityPrint) beside the rows it read,
// filled in one place. The caller adds what is its own (a title, the line of clinical meaning).
template <class Print>
Print sheet_print(const QString& report, const db::TableName& header_table, const db::TableName& result_table) {
    const auto& s = session::shared();
    Print what;
    what.report = report;
    what.header_table = header_table;
    what.result_table = result_table;
    what.lab_name = s.lab_name;
    what.telephone = s.hospital_phone.toString();  // empty when the telephone is not stored
    return what;
}

}  // namespace vellidor::sheets
