#include "reference/reference_rules.h"

#include "common/codes.h"
#include "platform/db/connection.h"

#include <QSet>

namespace vellidor::reference {

namespace {

// The next free code after the last code a query lists (its order decides which is last).
QString next_free_code_of(db::Connection& conn, const QString& prefix, const QString& codes_sql) {
    QSqlQuery q = conn.query(codes_sql);
    std::optional<QString> last;
    QSet<QString> taken;
    while (q.next()) {
        last = q.value(0).toString();
        if (!q.value(0).isNull()) taken.insert(*last);
    }
    return next_free_code(prefix, last, taken);
}

}  // namespace

QString new_row_code(db::Connection& conn, NewCode kind) {
    switch (kind) {
    case NewCode::None: break;
    case NewCode::DepartmentNumber:
        return next_free_code_of(conn, QStringLiteral("B"), QStringLiteral("SELECT bmbh FROM sys_bmsz ORDER BY bmbh"));
    case NewCode::MaterialCode:
        return next_free_code_of(conn, QStringLiteral("CL"), QStringLiteral("SELECT clbh FROM SYS_CLSZ ORDER BY rowid"));
    }
    return {};
}

QString code_at_save(db::Connection& conn, NewCode kind, const QString& proposed, const QString& shown) {
    if (proposed.isEmpty() || shown != proposed) return shown;
    return new_row_code(conn, kind);
}

}  // namespace vellidor::reference
