#pragma once

#include "settings/section_settings_catalogue.h"

#include <QString>

namespace vellidor::db {
class Connection;
}

namespace vellidor::settings {

// The SQL of the settings windows: the record sources of their data controls and the statements
// their handlers run. The tables come from a window's catalogue row, never from input; every
// value is bound. Functions that run a statement throw db::DbError.

// The master item list sh_sf_ck_szb in its order, whose names the item column drops down.
db::Query master_item_list_source();

// A window's header rows, in code (xmbh) order.
db::Query header_rows_source(const HeaderListSpec& tables);
// A window's list rows, in item (xc) order.
db::Query list_rows_source(const HeaderListSpec& tables);
// The list rows of one user-defined kind in item order; an empty code matches no row (not even
// the leftovers of no kind).
db::Query kind_rows_source(const HeaderListSpec& tables, const QString& code);

// The code a new user-defined kind gets: "XM" and the serial after the last code in text order,
// passing over every code in use by a kind or by leftover list rows, so a new kind never takes
// over rows that are not its own.
QString free_kind_code(db::Connection& conn, const HeaderListSpec& tables);
// Whether a kind is stored under the code (another station may have stored one since 新增).
bool kind_code_stored(db::Connection& conn, const HeaderListSpec& tables, const QString& code);
// Removes the list rows that belong to no kind.
void delete_rows_without_kind(db::Connection& conn, const HeaderListSpec& tables);
// Removes the list rows of a kind.
void delete_kind_rows(db::Connection& conn, const HeaderListSpec& tables, const QString& code);

}  // namespace vellidor::settings
