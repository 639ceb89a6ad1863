#pragma once

#include "platform/db/query.h"
#include "sheets/sheet_store.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace vellidor::db {
class Connection;
class Recordset;
}

namespace vellidor::sheets {

struct RegisterSpec;

// An item of a register's item list as a pick copies it.
struct RegisterItem {
    QVariant fee;   // jydj, into sfzj
    QString title;  // btmc trimmed of blanks, into btmc
};

// The statements of one register on the window's connection: the table name comes from the
// member's catalogue row only, every value is bound. Shows no window: every failure throws
// db::DbError.
//
// A register row is stored whole by 确认; a new record's number is held for it from 新增
// (number_holds.h) until 确认 or 取消, and checked again inside 确认's write transaction.
class RegisterStore : public DayListStore {
public:
    // spec must outlive the store. Its table names were checked when the row was made
    // (db::TableName); the store makes no check of its own.
    RegisterStore(db::Connection& conn, const RegisterSpec& spec);

    // The records whose report time bgrq falls on day: at load in number order, for a day
    // picked in the day picker in patient-name order (Chinese order).
    db::Query day_list_at_load(const QDate& day) const override;
    db::Query day_list_of_picked_day(const QDate& day) const override;

    // The number of a record added at now: the prefix, yymmdd (daily) or yymm (monthly), and the
    // serial after the last number of that day or month in text order, passing over numbers
    // that records of other days or months hold.
    QString next_number(const QDateTime& now);
    // 新增: next_number, held for the new record, in one write transaction.
    QString hold_next_number(const QDateTime& now);
    // Whether a record other than the one of that rowid (none: any record), or another window's
    // live hold, holds the number.
    bool number_taken(const QString& number, const QVariant& except_rowid = {});
    // 确认 of a new record, inside the save's transaction: its number, or the next free one of
    // the day or month it was added when another record holds it by now (its hold had lapsed and
    // was taken over); either way held by this store.
    QString number_for_saving(const QString& number, const QDateTime& added);
    // 确认 or 取消 of a new record, or its window closed: its number is no longer held.
    void release_holds();
    // Renews the holds of this store, while a new record is entered.
    void renew_holds() override;

    // The first item of the list named exactly so; nothing when none is.
    std::optional<RegisterItem> item(const QString& name);

    // Pick lists, each distinct, without empty entries, in Chinese order.
    QStringList items();
    QStringList checkers();
    QStringList testers();
    QStringList wards();
    QStringList specimens();
    QStringList doctors_of_ward(const QString& ward);  // the ward trimmed of blanks
    QStringList sending_units();                      // sjdw stored in the register
    QStringList doctors_of_unit(const QString& unit);  // sjys stored with the unit trimmed of blanks

    // 删除 (with the record's copy in the consolidated records, sheet_deletion.h) of the one
    // record that is the current row of record (numbers may repeat), only while it is still the
    // one read; else DbError says it was changed elsewhere, and nothing is written.
    void delete_record(db::Recordset& record);

private:
    std::optional<QString> last_number(const QDateTime& now);
    QStringList pick_list(const QString& sql, const QVariantList& params = {});

    db::Connection& conn_;
    const RegisterSpec& spec_;
    const QString holder_;  // this store's holds on numbers
};

}  // namespace vellidor::sheets
