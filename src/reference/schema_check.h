#pragma once

#include "reference/restore_outcomes.h"

#include <QString>

namespace vellidor::db {
class RawDatabase;
}

namespace vellidor::reference {

// The refusal of a file that is not a database of this program, saying why.
RestoreRefused not_ours(const QString& why);

// The chosen database must define every table of the bundled schema as the schema does (its
// columns with their types, keys and constraints), or saves fail on it or go astray; and it
// may hold no index, view or trigger the schema does not have, since these act on every
// statement the program runs. Tables of its own are left alone: nothing reads them. An index,
// view or trigger of the schema that it lacks (the schema gained it since the backup) is
// made in the copy. Compared and made as the schema is read now, not as it was written once.
// Every statement of the file is checked, each as SQLite reads it, so that no two objects
// whose names differ to SQLite pass for one.
void check_against_schema(db::RawDatabase& copy);

}  // namespace vellidor::reference
