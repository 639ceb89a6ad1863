#include "platform/dbfiles/db_error.h"

#include <sqlite3.h>

namespace vellidor::db {

DbError::Kind failure_kind(int sqlite_code) {
    switch (sqlite_code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    // Another station changing the schema, statement after statement, past every reading again:
    // it is at work, and a later try finds it done.
    case SQLITE_SCHEMA: return DbError::Kind::Busy;
    case SQLITE_FULL:
    case SQLITE_CANTOPEN: return DbError::Kind::WriteFailed;
    case SQLITE_READONLY: return DbError::Kind::NotPermitted;
    case SQLITE_IOERR:
        // A read the disk refused is no write.
        return sqlite_code == SQLITE_IOERR_READ || sqlite_code == SQLITE_IOERR_SHORT_READ ? DbError::Kind::Failed
                                                                                          : DbError::Kind::WriteFailed;
    default: return DbError::Kind::Failed;
    }
}

}  // namespace vellidor::db
