/*
 * Fills the pick lists, each from one SELECT whose rows first_column flattens into a QStringList.
 * The two staff lists share staff_with_duty and differ only in the character they search for.
 * Values to compare with are bound as parameters, while the fixed collation name is put into the
 * SQL text.
 */
#include "common/pick_lists.h"

#include "common/text.h"
#include "platform/db/connection.h"

#include <QSqlQuery>

namespace vellidor::pick_lists {

namespace {

// A collation name cannot be bound as a parameter, so the queries insert it with arg.
const QString kPinyin = QString::fromLatin1(db::kPinyinCollation);

// The duty may stand anywhere in zhwu: 校 is bound as "%校%", so someone whose zhwu holds both 校 and
// 检 appears in both lists.
QStringList staff_with_duty(db::Connection& conn, const QString& duty) {
    return first_column(conn,
                        QStringLiteral("SELECT DISTINCT name FROM sys_gzry WHERE zhwu LIKE ? AND name IS NOT NULL "
                                       "ORDER BY name COLLATE %1")
                            .arg(kPinyin),
                        {QStringLiteral("%") + duty + QStringLiteral("%")});
}

}  // namespace

QStringList first_column(db::Connection& conn, const QString& sql, const QVariantList& params) {
    QStringList out;
    // A NULL would become an empty entry here, hence the IS NOT NULL in the queries above and
    // below.
    QSqlQuery q = conn.query(sql, params);
    while (q.next()) out << q.value(0).toString();
    return out;
}

QStringList checkers(db::Connection& conn) { return staff_with_duty(conn, QStringLiteral("校")); }
QStringList testers(db::Connection& conn) { return staff_with_duty(conn, QStringLiteral("检")); }

QStringList wards(db::Connection& conn) {
    return first_column(
        conn, QStringLiteral("SELECT DISTINCT bmmc FROM sys_bmsz WHERE bmmc IS NOT NULL ORDER BY bmmc COLLATE %1").arg(kPinyin));
}

QStringList specimens(db::Connection& conn) {
    return first_column(
        conn, QStringLiteral("SELECT DISTINCT clmc FROM SYS_CLSZ WHERE clmc IS NOT NULL ORDER BY clmc COLLATE %1").arg(kPinyin));
}

QStringList doctors_of_ward(db::Connection& conn, const QString& ward) {
    return first_column(conn,
                        QStringLiteral("SELECT DISTINCT ysmc FROM sys_sjys WHERE bmmc = ? AND ysmc IS NOT NULL "
                                       "ORDER BY ysmc COLLATE %1")
                            .arg(kPinyin),
                        {trim_blanks(ward)});
}

}  // namespace vellidor::pick_lists
