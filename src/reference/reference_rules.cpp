/*
 * Decides, by reading the tables through the caller's connection, which code a new row gets and
 * whether a row may be deleted; nothing here writes. new_row_code makes the proposal, and
 * code_at_save later tests it against the table and goes back to new_row_code when it is taken.
 * The two refusal functions return a message when the deletion must stop and nullopt when it may
 * go on, which is also their answer for a row that is no longer there.
 */
#include "reference/reference_rules.h"

#include "common/codes.h"
#include "platform/db/connection.h"

#include <QSet>
#include <QStringList>

namespace vellidor::reference {

namespace {

// The next free code after the last code a query lists (its order decides which is last).
QString next_free_code_of(db::Connection& conn, const QString& prefix, const QString& codes_sql) {
    QSqlQuery q = conn.query(codes_sql);
    std::optional<QString> last;
    QSet<QString> taken;
    while (q.next()) {
        // A NULL code in the last row still counts as the last code, as an empty text, but is not
        // put among the taken ones. With no rows at all, last stays without a value.
        last = q.value(0).toString();
        if (!q.value(0).isNull()) taken.insert(*last);
    }
    return next_free_code(prefix, last, taken);
}

bool any_row(db::Connection& conn, const QString& sql, const QVariantList& params) {
    return conn.scalar(sql, params).isValid();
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
    // An empty proposal means that none was made, and a shown code that differs was typed by the
    // user. Both are returned as they stand, without a look at the table.
    if (proposed.isEmpty() || shown != proposed) return shown;
    const bool taken = kind == NewCode::DepartmentNumber
                           ? any_row(conn, QStringLiteral("SELECT 1 FROM sys_bmsz WHERE bmbh = ?"), {proposed})
                           : any_row(conn, QStringLiteral("SELECT 1 FROM SYS_CLSZ WHERE clbh = ?"), {proposed});
    return taken ? new_row_code(conn, kind) : proposed;
}

std::optional<QString> department_deletion_refusal(db::Connection& conn, const QVariant& rowid) {
    QSqlQuery q = conn.query(QStringLiteral("SELECT bmmc FROM sys_bmsz WHERE rowid = ?"), {rowid});
    // Everything below is matched by name, so a row without a name can hold nothing.
    if (!q.next() || q.value(0).isNull()) return std::nullopt;
    const QString name = q.value(0).toString();
    if (any_row(conn, QStringLiteral("SELECT 1 FROM sys_bmsz WHERE bmmc = ? AND rowid <> ?"), {name, rowid}))
        return std::nullopt;
    // Each kind found adds one word. Staff and doctors together, for example, give
    // "该部门下还有工作人员、送检医生，不能删除。"
    QStringList held;
    if (any_row(conn, QStringLiteral("SELECT 1 FROM sys_bmsz WHERE sjbm = ?"), {name}))
        held << QStringLiteral("下级部门");
    if (any_row(conn, QStringLiteral("SELECT 1 FROM sys_gzry WHERE bmmc = ?"), {name}))
        held << QStringLiteral("工作人员");
    if (any_row(conn, QStringLiteral("SELECT 1 FROM sys_sjys WHERE bmmc = ?"), {name}))
        held << QStringLiteral("送检医生");
    if (held.isEmpty()) return std::nullopt;
    return QStringLiteral("该部门下还有%1，不能删除。").arg(held.join(QStringLiteral("、")));
}

std::optional<QString> user_deletion_refusal(db::Connection& conn, const QVariant& rowid, const QString& login_name) {
    const QString right = QString::fromLatin1(kAssignRightsColumn);
    // A column name cannot be bound, so it is put into the text from the constant; the rowid is
    // bound.
    QSqlQuery q = conn.query(QStringLiteral("SELECT name, %1 FROM wq_pass WHERE rowid = ?").arg(right), {rowid});
    if (!q.next()) return std::nullopt;
    // An empty login name matches nobody, or a user with an empty name would pass for the one
    // logged in.
    if (!login_name.isEmpty() && q.value(0).toString() == login_name)
        return QStringLiteral("不能删除当前登录的用户。");
    // The user holds the right as the login grants it (blanks around 'True' allowed); the others
    // count only when they hold it as exactly 'True', so a doubtful case keeps the user.
    const QString holds = QStringLiteral("True");
    if (q.value(1).toString().trimmed() == holds &&
        !any_row(conn, QStringLiteral("SELECT 1 FROM wq_pass WHERE %1 = ? AND rowid <> ?").arg(right), {holds, rowid}))
        return QStringLiteral("这是最后一个能分配系统权限的用户，不能删除。");
    return std::nullopt;
}

}  // namespace vellidor::reference
