#pragma once

#include "platform/db/table_name.h"

#include <QString>

namespace vellidor::db {
class Connection;
}

namespace vellidor {

// The chemistry report's own title: it heads a print whose sheet names no title of its own.
inline constexpr char kChemistryTitle[] = "临床化学检验报告单";

// The title heading every print of a sheet of a user-defined kind, whichever window prints it
// (the sheet's own, its record query): the report title btmc, as stored, of the kind of
// kind_table named exactly name (the first by code, xmbh, where several share the name); the
// chemistry title where no kind has that name (renamed or deleted since the sheet was saved) or
// its title is empty or blanks. name is the kind the sheet read for the print names (jyxm_ms).
// Throws db::DbError.
QString kind_print_title(db::Connection& conn, const db::TableName& kind_table, const QString& name);

}  // namespace vellidor
