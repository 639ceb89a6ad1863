#pragma once

#include "platform/db/table_name.h"
#include "platform/report/rowset.h"

#include <QString>
#include <QVariant>
#include <optional>

class QWidget;

namespace vellidor::db {
class Connection;
}

namespace vellidor::report {
class Designer;
}

namespace vellidor::reports {

// One print of a register record (fungal culture, secretion test, pathology diagnosis), as the
// window that prints hands it in beside the record's row: the record is one row of the register
// table.
struct RegisterPrint {
    QString report;       // the designer: QT_ZdY_TSJY_Rpt or Qt_BLzd_Rpt
    db::TableName table;  // the register table: a name from the caller's catalogue, never typed
    std::optional<QString> title;           // L_BT for this print only; none keeps the designed one
    std::optional<QString> result_caption;  // L_JYJG for this print only; none keeps the designed one
    QString heading;                        // l_gsmc: the laboratory's name, or the hospital's
    std::optional<QString> telephone;       // L_phone, where the designer prints one
};

// The row of a register table that the window's record set holds, read on conn in the window's
// print step (RecordPrint, common/record_print.h). Throws db::DbError.
report::RowSet read_register_record(db::Connection& conn, const db::TableName& table, const QVariant& rowid);

// The designer with the record's labels and row set for its next showing: the row
// read_register_record gave, whatever number it shares with others. Throws db::DbError when there
// is no row (the record is no longer stored), std::logic_error for a designer never registered (a
// fault of the program).
report::Designer& prepare_register_sheet(const RegisterPrint& what, report::RowSet row);

// Shows the record's sheet as the designer's modal print preview, from which the user prints;
// returns when the preview is closed. Throws as prepare_register_sheet.
void print_register_sheet(QWidget* parent, const RegisterPrint& what, report::RowSet row);

}  // namespace vellidor::reports
