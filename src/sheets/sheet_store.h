#pragma once

#include "platform/db/query.h"
#include "sheets/day_list_store.h"
#include "sheets/sheet_catalogue.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

namespace vellidor::db {
class Connection;
class Recordset;
}

namespace vellidor::sheets {

// One item of a panel as a new sheet copies it into a result row.
struct PanelItem {
    QVariant xc;
    QString jyxm;
    QString bsfh;
    QVariant jydj;  // becomes the row's fee dj
    QString ts_yj;
    QString dw;
    QString beishu{};  // the unit's power of ten, where the item table has one
};

// What 新增 stored: the number, the report time and the result rows inserted for it.
struct NewSheet {
    QString number;       // jydh
    QString report_time;  // bgrq of the header, stored form, the same moment as the number's date
    QList<PanelItem> items;  // in insertion order; empty: the item table held none, nothing was stored
    bool refused = false;    // nothing to copy into the new sheet: nothing was stored, the set-up message follows
};

// The statements of one member of the result-sheet family, on the window's connection. Table
// names come from the member's catalogue row only; every value is bound. Shows no window:
// every failure throws db::DbError.
//
// Numbers are never shared: a new sheet's result rows are stored by 新增 and its header only by
// 确认, so a number counts as taken when a stored header, stored result rows or another window's
// live hold (number_holds.h) hold it. 新增 holds the number it chooses, whether or not it stores
// rows, until 确认 or the giving up of the new sheet; choosing, holding and inserting the rows
// happen in one write transaction (BEGIN IMMEDIATE), so two windows or two stations adding at
// the same moment are served one after the other and the second passes the first one's number
// over. The header is not stored early to hold the number: a half-entered header would show in
// other stations' day lists and be copied, unfinished, into the statistics, which copy each
// header once.
class SheetStore : public DayListStore {
public:
    // spec must outlive the store (the catalogue's rows do). Its table names were checked when
    // the row was made (db::TableName); the store makes no check of its own. header_columns are
    // the header table's columns as the member's behaviour names them
    // (SheetBehaviour::header_columns).
    SheetStore(db::Connection& conn, const SheetSpec& spec, QStringList header_columns = header_table_columns());

    const SheetSpec& spec() const { return spec_; }

    // The sheets whose report time bgrq falls on day: at load in test-number order, for a day
    // picked in the day picker in the member's order (patient name, in Chinese order).
    db::Query day_list_at_load(const QDate& day) const override;
    db::Query day_list_of_picked_day(const QDate& day) const override;
    // The result rows of a sheet, in item order xc.
    db::Query sheet_rows(const QString& number) const;
    // The item picker's list: the given fields of the item table's items whose number, as plain
    // decimal text, holds typed anywhere ("%", "_" and "!" in it are ordinary characters), in
    // item-number order.
    db::Query picker_items(const QStringList& fields, const QString& typed) const;

    // 新增: in one write transaction, the next free number of now's day, then one result row per
    // distinct item of the item table (in xc order where the member reads it so). With no item,
    // nothing is stored and items is empty: the window shows the set-up message. A result table
    // with units takes each item's basis and unit; one without holds qualitative results, and
    // every row starts negative.
    NewSheet add_sheet(const QDateTime& now);
    // A behaviour that writes a new sheet's rows itself hands in own_rows: it runs inside the same
    // transaction once the number is chosen and returns false when there was nothing to copy.
    using OwnRows = std::function<bool(const QString& number)>;
    // The same with the number of items the sheet takes: the first items_taken of the item
    // table, and none unless it holds as many (items is then empty); 0 takes none on purpose
    // (the number alone is held: rows picked later reach the table with the header); none takes
    // every item. add_sheet(now) takes the member's items_taken. With own_rows the behaviour
    // writes the rows instead.
    NewSheet add_sheet(const QDateTime& now, std::optional<int> items_taken, const OwnRows& own_rows = {});

    // 确认 of a new sheet, inside the save's write transaction and before anything of it is
    // written: the number it was given, or, when another sheet has taken it meanwhile all the
    // same (its hold was left to lapse, as a crashed program's would, or went with a file
    // restored from a backup, and was taken over), the next free number of the day it was
    // added. Taken means a stored header or another window's hold under the number, and, unless
    // the sheet stored its own rows under it at 新增 (own_rows), stored rows under it. Either
    // way the number returned is held by this store.
    QString number_for_saving(const QString& number, const QDateTime& added, bool own_rows = false);
    // A new sheet's rows replaced, in one write transaction: its number is made sure of as
    // number_for_saving does, and rows it stored (rows_stored) under a number it keeps are
    // dropped; then insert stores the new rows under the number, which is returned.
    QString replace_new_sheet_rows(const QString& number, bool rows_stored, const QDateTime& added,
                                   const std::function<void(const QString& number)>& insert);
    // 确认 of a new sheet, inside the save's transaction: the number is no longer held, the
    // stored header holds it from now on.
    void release_number(const QString& number);
    // Renews the holds of this store, while a new sheet is entered.
    void renew_holds() override;
    // 确认 of a combination sheet: its rows numbered 1 .. N in the order of their previous xc
    // (rows of equal xc in the order they were stored).
    void renumber_rows(const QString& number);

    // sfzj: the sum of dj over the sheet's rows; nothing (Null) when it has no row.
    std::optional<double> sum_fees(const QString& number);
    // 删除: the header that is the current row of header, only while it is still the one read,
    // with the result rows of its number and the copy of the header in the consolidated records,
    // together or not at all (sheet_deletion.h); else DbError says it was changed elsewhere, and
    // nothing is deleted.
    void delete_sheet(db::Recordset& header);
    // The result rows of a new sheet, to be replaced. Rows of a number whose header is stored
    // belong to a saved sheet and are left alone.
    void drop_new_sheet_rows(const QString& number);
    // 取消 of a new sheet, or its window closed: its rows as drop_new_sheet_rows (unless another
    // window holds the number by now) and its number's hold, in one transaction.
    void give_up_new_sheet(const QString& number);

    // Pick lists, each distinct, without empty entries, in Chinese order.
    QStringList checkers();  // staff whose duty holds 校
    QStringList testers();   // staff whose duty holds 检
    QStringList wards();
    QStringList specimens();
    QStringList doctors_of_ward(const QString& ward);  // the ward trimmed of blanks

    // The user-defined kinds of a custom-kind member: its kind_table, their items in item_table.
    QStringList kind_names();  // distinct, without empty names, in Chinese order
    // The code xmbh of the kind named exactly so (the first by code where several share the
    // name); nothing when no kind has that name.
    std::optional<QString> kind_code(const QString& name);
    // The kind's distinct items, in xc order.
    QList<PanelItem> kind_items(const QString& code);
    // One result row per item under the number: item number, name, symbol and fee, with the unit
    // where the rows have units, or the result 阴性（－） where they are qualitative.
    void insert_kind_rows(const QString& number, const QList<PanelItem>& items);

private:
    bool number_taken(const QString& number);
    bool header_stored(const QString& number);
    bool has_units() const;  // the result table has a unit column dw
    QString first_free_number(const QDateTime& now);
    QList<PanelItem> read_items();
    void insert_rows(const QString& number, const QList<PanelItem>& items);
    QStringList pick_list(const QString& sql, const QVariantList& params = {});

    db::Connection& conn_;
    const SheetSpec& spec_;
    const QStringList header_columns_;
    const QString holder_;  // this store's holds on numbers
};

}  // namespace vellidor::sheets
