/*
 * Builds the SQL for one register table and hands out its record numbers. The day lists are
 * returned as queries for the caller to run, while the number checks and pick lists run at once on
 * the shared connection. A new number comes from the last one stored in its day or month and is
 * then stepped past those already taken. It is held under this store's holder until the record is
 * saved or given up, and saving checks it again before the row is written.
 */
#include "sheets/register_store.h"

#include "common/codes.h"
#include "common/date_text.h"
#include "common/number_holds.h"
#include "common/pick_lists.h"
#include "common/printed_mark.h"
#include "common/sheet_deletion.h"
#include "common/text.h"
#include "platform/db/connection.h"
#include "platform/dbfiles/db_error.h"
#include "sheets/register_catalogue.h"
#include "sheets/sheet_catalogue.h"

#include <QSqlQuery>

namespace vellidor::sheets {

namespace {

// A collation name cannot be bound as a value, so it is put into the SQL text.
const QString kPinyin = QString::fromLatin1(db::kPinyinCollation);

// The first and the last day of the period a number counts in: the day, or its month.
DayRange period_of(const QDate& day, RegisterNumbering numbering) {
    if (numbering == RegisterNumbering::Daily) return day_range(day);
    // For 17 December 2024 the range runs from the start of 1 December to the start of 1 January
    // 2025; the end is exclusive.
    const QDate first(day.year(), day.month(), 1);
    return {day_range(first).from, day_range(first.addMonths(1)).from};
}

// Must switch on the numbering just as period_of does, so that the digits in a number and the rows
// searched for the last one cover the same period. 5 March 2024 gives 240305 daily and 2403
// monthly.
QString period_text(const QDate& day, RegisterNumbering numbering) {
    return day.toString(numbering == RegisterNumbering::Daily ? QStringLiteral("yyMMdd") : QStringLiteral("yyMM"));
}

}  // namespace

// One holder serves the store's whole life, so releasing or renewing acts on all its holds
// together.
RegisterStore::RegisterStore(db::Connection& conn, const RegisterSpec& spec)
    : conn_(conn), spec_(spec), holder_(new_number_holder()) {}

db::Query RegisterStore::day_list_at_load(const QDate& day) const {
    const DayRange range = day_range(day);
    return {QStringLiteral("SELECT %1 FROM %2 WHERE bgrq >= ? AND bgrq < ? ORDER BY jydh")
                .arg(register_columns(spec_).join(QStringLiteral(", ")), spec_.table.text()),
            {range.from, range.until},
            spec_.table,
            {},
            printed_marks()};
}

db::Query RegisterStore::day_list_of_picked_day(const QDate& day) const {
    const DayRange range = day_range(day);
    // jydh settles the order of patients with the same name.
    return {QStringLiteral("SELECT %1 FROM %2 WHERE bgrq >= ? AND bgrq < ? ORDER BY hzxm COLLATE %3, jydh")
                .arg(register_columns(spec_).join(QStringLiteral(", ")), spec_.table.text(), kPinyin),
            {range.from, range.until},
            spec_.table,
            {},
            printed_marks()};
}

// The period is judged by the report time bgrq, not by the digits inside jydh.
std::optional<QString> RegisterStore::last_number(const QDateTime& now) {
    const DayRange range = period_of(now.date(), spec_.numbering);
    return last_code(conn_,
                     QStringLiteral("SELECT DISTINCT jydh FROM %1 WHERE bgrq >= ? AND bgrq < ? ORDER BY jydh")
                         .arg(spec_.table.text()),
                     {range.from, range.until});
}

QString RegisterStore::next_number(const QDateTime& now) {
    const QString head = spec_.prefix + period_text(now.date(), spec_.numbering);
    QString number = head + next_serial4(last_number(now));
    // The series follows the period's last number; one held by a record of another period (a
    // number typed over, a report time changed since) is passed over.
    while (number_taken(number)) {
        // Only the part after the head is counted up: with the head AB240305, AB2403050009 gives 9
        // + 1 and becomes AB2403050010.
        const qint64 serial = number.mid(head.size()).toLongLong() + 1;
        number = head + QString::number(serial).rightJustified(4, QLatin1Char('0'));
    }
    return number;
}

// Finding the number and holding it share one transaction, and the number is returned only after
// the commit.
QString RegisterStore::hold_next_number(const QDateTime& now) {
    db::Transaction tx(conn_);
    const QString number = next_number(now);
    hold_number(conn_, spec_.table.text(), number, holder_);
    tx.commit();
    return number;
}

bool RegisterStore::number_taken(const QString& number, const QVariant& except_rowid) {
    // Without a rowid to leave out, -1 is bound: a null would make rowid <> ? unknown for every
    // row, and EXISTS would find none. The holds are asked only when no record has the number, and
    // this store's own hold does not count.
    return conn_
               .scalar(QStringLiteral("SELECT CASE WHEN EXISTS (SELECT jydh FROM %1 WHERE jydh = ? AND rowid <> ?) "
                                      "THEN 1 ELSE 0 END")
                           .arg(spec_.table.text()),
                       {number, except_rowid.isValid() ? except_rowid : QVariant(qint64(-1))})
               .toInt() == 1 ||
           number_held_by_another(conn_, spec_.table.text(), number, holder_);
}

QString RegisterStore::number_for_saving(const QString& number, const QDateTime& added) {
    db::Transaction tx(conn_);
    QString free = number;
    if (number_taken(number)) {
        // The old hold goes first, so that only the replacement stays held. The replacement is
        // counted from the moment of adding: a record begun at 23:58 and saved at 00:03 keeps a
        // number of the earlier day.
        release_holds();
        free = next_number(added);
    }
    // A hold that lapsed while the number stayed free is taken again.
    hold_number(conn_, spec_.table.text(), free, holder_);
    tx.commit();
    return free;
}

void RegisterStore::release_holds() { release_number_holds(conn_, holder_); }

void RegisterStore::renew_holds() { renew_number_holds(conn_, holder_); }

std::optional<RegisterItem> RegisterStore::item(const QString& name) {
    // Several rows may carry the same name; the lowest xc decides. Call this only for a register
    // that has an item table.
    QSqlQuery q = conn_.query(QStringLiteral("SELECT jydj, btmc FROM %1 WHERE jyxm = ? ORDER BY xc").arg(spec_.item_table.text()),
                              {name});
    if (!q.next()) return std::nullopt;
    // The fee is passed on as the database returned it, so a null stays a null.
    return RegisterItem{q.value(0), trim_blanks(q.value(1).toString())};
}

QStringList RegisterStore::pick_list(const QString& sql, const QVariantList& params) {
    return pick_lists::first_column(conn_, sql, params);
}

QStringList RegisterStore::items() {
    return pick_list(QStringLiteral("SELECT DISTINCT jyxm FROM %1 WHERE jyxm IS NOT NULL AND jyxm <> '' "
                                    "ORDER BY jyxm COLLATE %2")
                         .arg(spec_.item_table.text(), kPinyin));
}

QStringList RegisterStore::checkers() { return pick_lists::checkers(conn_); }

QStringList RegisterStore::testers() { return pick_lists::testers(conn_); }

QStringList RegisterStore::wards() { return pick_lists::wards(conn_); }

QStringList RegisterStore::specimens() { return pick_lists::specimens(conn_); }

QStringList RegisterStore::doctors_of_ward(const QString& ward) { return pick_lists::doctors_of_ward(conn_, ward); }

QStringList RegisterStore::sending_units() {
    // The choices come from the register's own records, so a unit is offered once a record with it
    // is stored.
    return pick_list(QStringLiteral("SELECT DISTINCT sjdw FROM %1 WHERE sjdw IS NOT NULL AND sjdw <> '' "
                                    "ORDER BY sjdw COLLATE %2")
                         .arg(spec_.table.text(), kPinyin));
}

QStringList RegisterStore::doctors_of_unit(const QString& unit) {
    return pick_list(QStringLiteral("SELECT DISTINCT sjys FROM %1 WHERE sjdw = ? AND sjys IS NOT NULL AND sjys <> '' "
                                    "ORDER BY sjys COLLATE %2")
                         .arg(spec_.table.text(), kPinyin),
                     {trim_blanks(unit)});
}

// The recordset alone identifies the row; the store adds nothing of its own.
void RegisterStore::delete_record(db::Recordset& record) { delete_register_record(record); }

}  // namespace vellidor::sheets
