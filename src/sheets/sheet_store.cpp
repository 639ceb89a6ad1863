/*
 * Numbers, stores, reads and deletes the sheets of one catalogue member, with SQL put together
 * from the table and column names in spec_ and with the values bound. The day lists, a sheet's
 * rows and the picker list are only described as db::Query objects for the caller to run, while
 * the methods that add, save or give up a sheet work on conn_ at once. A new sheet starts in
 * add_sheet, which chooses and holds a number and may store rows under it. It ends either in
 * number_for_saving, directly or through replace_new_sheet_rows, followed by release_number, or in
 * give_up_new_sheet. These steps share holder_, which tells this store's holds from those of
 * others, and the choice of a number and its hold have to fall in one transaction.
 */
#include "sheets/sheet_store.h"

#include "common/date_text.h"
#include "common/number_holds.h"
#include "common/pick_lists.h"
#include "common/printed_mark.h"
#include "common/sheet_deletion.h"
#include "common/examination_numbers.h"
#include "common/text.h"
#include "platform/db/connection.h"
#include "platform/db/prepared.h"
#include "sheets/sheet_catalogue.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace vellidor::sheets {

namespace {

// Spliced into the ORDER BY text, since SQL takes no bound parameter for a collation name.
const QString kPinyin = QString::fromLatin1(db::kPinyinCollation);

// A typed text as a LIKE pattern that matches it anywhere, its own wildcards taken literally.
QString contains_pattern(const QString& typed) {
    // "5%_" becomes "%5!%!_%". The "!" has to be escaped as well, because picker_items names it as
    // the ESCAPE character.
    QString escaped;
    for (const QChar c : typed) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_')) escaped += QLatin1Char('!');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// A count of 3 gives "?, ?, ?". The count must be that of the column list, or the INSERT does not
// prepare.
QString placeholders(int count) {
    QStringList marks;
    for (int i = 0; i < count; ++i) marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}


// The item tables have always given an empty text, never a missing one, to the new rows.
QString text_of(const QSqlQuery& q, const QSqlRecord& record, const char* field) {
    // The index is -1 when the table has no such column, so item tables of different layouts can
    // be read by the same code.
    const int i = record.indexOf(QLatin1String(field));
    return i < 0 || q.isNull(i) ? QStringLiteral("") : q.value(i).toString();
}

// Only kind_names and kind_code come through here, so the rest of the store also serves members
// whose settings are of another type.
const db::TableName& kind_table(const SheetSpec& spec) { return spec.settings<CustomKindSpec>().kind_table; }

QVariant value_of(const QSqlQuery& q, const QSqlRecord& record, const char* field) {
    // Unlike text_of, this keeps a NULL as a null value, so an item without a number or fee does
    // not turn into one with an empty text.
    const int i = record.indexOf(QLatin1String(field));
    return i < 0 ? QVariant() : q.value(i);
}

}  // namespace

SheetStore::SheetStore(db::Connection& conn, const SheetSpec& spec, QStringList header_columns)
    : conn_(conn), spec_(spec), header_columns_(std::move(header_columns)), holder_(new_number_holder()) {}

db::Query SheetStore::day_list_at_load(const QDate& day) const {
    // The range is half open: a report time equal to range.from is listed, one equal to
    // range.until is not, so no sheet shows on two adjoining days.
    const DayRange range = day_range(day);
    return {QStringLiteral("SELECT %1 FROM %2 WHERE bgrq >= ? AND bgrq < ? ORDER BY jydh")
                .arg(header_columns_.join(QStringLiteral(", ")), spec_.header_table.text()),
            {range.from, range.until},
            spec_.header_table,
            {},
            printed_marks()};
}

db::Query SheetStore::day_list_of_picked_day(const QDate& day) const {
    const DayRange range = day_range(day);
    // jydh as second key gives patients of the same name, or several sheets of one patient, a
    // fixed order.
    const QString order = spec_.picked_day_order == DayOrder::PatientName
                              ? QStringLiteral("hzxm COLLATE %1, jydh").arg(kPinyin)
                              : QStringLiteral("jydh");
    return {QStringLiteral("SELECT %1 FROM %2 WHERE bgrq >= ? AND bgrq < ? ORDER BY %3")
                .arg(header_columns_.join(QStringLiteral(", ")), spec_.header_table.text(), order),
            {range.from, range.until},
            spec_.header_table,
            {},
            printed_marks()};
}

db::Query SheetStore::sheet_rows(const QString& number) const {
    return {QStringLiteral("SELECT %1 FROM %2 WHERE jydh = ? ORDER BY xc")
                .arg(result_table_columns(spec_.result_columns).join(QStringLiteral(", ")), spec_.result_table.text()),
            {number},
            spec_.result_table};
}

db::Query SheetStore::picker_items(const QStringList& fields, const QString& typed) const {
    // The number is compared as text: typing 1 finds items 1, 10 and 21. An empty text gives the
    // pattern "%%", which matches every item that has a number; a NULL xc matches nothing.
    return {QStringLiteral("SELECT %1 FROM %2 WHERE CAST(xc AS TEXT) LIKE ? ESCAPE '!' ORDER BY xc")
                .arg(fields.join(QStringLiteral(", ")), spec_.item_table.text()),
            {contains_pattern(typed)},
            spec_.item_table};
}

bool SheetStore::number_taken(const QString& number) {
    return test_number_taken(conn_, spec_.header_table.text(), spec_.result_table.text(), number, holder_);
}

QList<PanelItem> SheetStore::read_items() {
    // Distinct over the whole row: an item entered twice alike gives one result row.
    QString sql = QStringLiteral("SELECT DISTINCT * FROM %1").arg(spec_.item_table.text());
    // Without this clause the database is free in the order it returns. The order matters beyond
    // looks, as add_sheet may keep only the first items of this list.
    if (spec_.items_in_xc_order) sql += QStringLiteral(" ORDER BY xc");
    QSqlQuery q = conn_.query(sql);
    // With SELECT * the positions depend on the table, so the fields are found by name in this
    // record, and optional columns such as beishu may be absent.
    const QSqlRecord record = q.record();
    QList<PanelItem> items;
    while (q.next()) {
        items << PanelItem{value_of(q, record, "xc"),    text_of(q, record, "jyxm"),
                           text_of(q, record, "bsfh"),   value_of(q, record, "jydj"),
                           text_of(q, record, "ts_yj"), text_of(q, record, "dw"),
                           text_of(q, record, "beishu")};
    }
    return items;
}

void SheetStore::insert_rows(const QString& number, const QList<PanelItem>& items) {
    // The result table's layout decides the kind of row: without a dw column it gets the fixed
    // negative result in cdz, with one it gets ts_yj and dw.
    const bool qualitative = !has_units();
    // The names here and the values in the loop below are matched by position only. A column added
    // to one has to be added at the same place in the other; beishu comes last in both.
    QStringList columns =
        qualitative ? QStringList{"jydh", "xc", "jyxm", "bsfh", "dj", "jyxm_sm", "cdz"}
                    : QStringList{"jydh", "xc", "jyxm", "bsfh", "dj", "jyxm_sm", "ts_yj", "dw"};
    if (spec_.items_carry_beishu) columns << QStringLiteral("beishu");
    // Prepared once and run for each item. The qualitative layout has 7 columns and the one with
    // units 8, each one more with beishu.
    db::Prepared insert(conn_, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(spec_.result_table.text(), columns.join(QStringLiteral(", ")),
                                    placeholders(int(columns.size()))));
    for (const PanelItem& item : items) {
        QVariantList values{number, item.xc, item.jyxm, item.bsfh, item.jydj, spec_.panel_name};
        if (qualitative)
            values << QString::fromUtf8(kQualitativeNegative);
        else
            values << item.ts_yj << item.dw;
        if (spec_.items_carry_beishu) values << item.beishu;
        insert.run(values);
    }
}

// The day's last saved header gives the serial; a number that a sheet not yet saved holds
// (another window's, another station's, or rows a crash left) is passed over.
QString SheetStore::first_free_number(const QDateTime& now) {
    // The answer holds only within the caller's write transaction. Both callers go on to
    // hold_number before they commit; otherwise another station could be given the same number.
    return first_free_test_number(conn_, spec_.prefix, spec_.header_table.text(), spec_.result_table.text(), now,
                                  holder_);
}

NewSheet SheetStore::add_sheet(const QDateTime& now) { return add_sheet(now, spec_.items_taken); }

NewSheet SheetStore::add_sheet(const QDateTime& now, std::optional<int> items_taken, const OwnRows& own_rows) {
    // Opened before the number is chosen, so that choice, hold and rows stand or fall together. A
    // return or an exception before commit undoes them.
    db::Transaction tx(conn_);
    NewSheet sheet;
    sheet.report_time = adding_time_text(now);
    sheet.number = first_free_number(now);
    // Held whether or not rows are stored now: rows picked later must find their number free.
    hold_number(conn_, spec_.header_table.text(), sheet.number, holder_);
    if (own_rows) {
        // The callback gets the number already held and its rows join this transaction.
        // sheet.items stays empty on this path even when rows were stored.
        sheet.refused = !own_rows(sheet.number);
        if (sheet.refused) return sheet;  // rolled back: nothing of it is stored
    } else if (items_taken != 0) {
        // An items_taken without a value also compares unequal to 0, so "every item" comes here
        // and only an explicit 0 skips the reading.
        sheet.items = read_items();
        // Tests whether a count was given, not its size. With 5 wanted, a table of 3 items gives
        // an empty list and so a refusal, and a table of 8 gives the first 5.
        if (items_taken) sheet.items = sheet.items.size() < *items_taken ? QList<PanelItem>{} : sheet.items.first(*items_taken);
        if (!sheet.items.isEmpty()) insert_rows(sheet.number, sheet.items);
        sheet.refused = sheet.items.isEmpty();
        if (sheet.refused) return sheet;  // rolled back: the number is not held either
    }
    // Also reached with items_taken 0, where only the hold is stored. Callers must therefore go by
    // refused and not by an empty items list.
    tx.commit();
    return sheet;
}

// The CASE makes the query return 1 or 0 in either case, so a missing header is a plain 0 and not
// an empty result.
bool SheetStore::header_stored(const QString& number) {
    return conn_
               .scalar(QStringLiteral("SELECT CASE WHEN EXISTS (SELECT jydh FROM %1 WHERE jydh = ?) THEN 1 ELSE 0 END")
                           .arg(spec_.header_table.text()),
                       {number})
               .toInt() == 1;
}

QString SheetStore::number_for_saving(const QString& number, const QDateTime& added, bool own_rows) {
    db::Transaction tx(conn_);
    QString free = number;
    // With own_rows, the sheet's own stored rows would make number_taken report its own number as
    // taken, so only a header or another holder's hold counts.
    const bool taken = own_rows ? header_stored(number) ||
                                      number_held_by_another(conn_, spec_.header_table.text(), number, holder_)
                                : number_taken(number);
    if (taken) {
        // Gives up this store's claim on the lost number before it takes another. The new number
        // is counted from the day in added, so a sheet begun before midnight and saved after it
        // keeps its day.
        vellidor::release_number(conn_, spec_.header_table.text(), number, holder_);
        free = first_free_number(added);
    }
    // A hold that lapsed while the number stayed free is taken again.
    hold_number(conn_, spec_.header_table.text(), free, holder_);
    tx.commit();
    return free;
}

QString SheetStore::replace_new_sheet_rows(const QString& number, bool rows_stored, const QDateTime& added,
                                          const std::function<void(const QString& number)>& insert) {
    db::Transaction transaction(conn_);
    // The number is held for the sheet, and taken another only where that hold lapsed (or went
    // with a restored file) and another sheet took it over: the rows under it are then that
    // sheet's, and stay.
    const QString kept = number_for_saving(number, added, rows_stored);
    // When the number changed, the rows under the old one are another sheet's and must not be
    // deleted.
    if (rows_stored && kept == number) drop_new_sheet_rows(number);
    // The callback has to write under the number passed to it, which may differ from the one the
    // caller knew. If it throws, the deletion above is undone too.
    insert(kept);
    transaction.commit();
    return kept;
}

void SheetStore::release_number(const QString& number) {
    // The qualified name is needed: inside the class, release_number alone finds this member and
    // hides the free function.
    vellidor::release_number(conn_, spec_.header_table.text(), number, holder_);
}

void SheetStore::renew_holds() { renew_number_holds(conn_, holder_); }

void SheetStore::renumber_rows(const QString& number) {
    // Read and written in one write transaction (确认's): no other station can delete a row, nor
    // hand its rowid to a new one, in between.
    db::Transaction tx(conn_);
    // Rows with xc 3, 3 and 7 become 1, 2 and 3. The rowid settles ties and also names the row to
    // update, since xc need not be unique.
    QSqlQuery q = conn_.query(
        QStringLiteral("SELECT rowid FROM %1 WHERE jydh = ? ORDER BY xc, rowid").arg(spec_.result_table.text()), {number});
    // The rowids are collected before the first update, so that the changes to xc cannot disturb
    // the query still sorting by it.
    QVariantList rowids;
    while (q.next()) rowids << q.value(0);
    db::Prepared update(conn_, QStringLiteral("UPDATE %1 SET xc = ? WHERE rowid = ?").arg(spec_.result_table.text()));
    for (int i = 0; i < rowids.size(); ++i) update.run({i + 1, rowids.at(i)});
    tx.commit();
}

std::optional<double> SheetStore::sum_fees(const QString& number) {
    const QVariant sum =
        conn_.scalar(QStringLiteral("SELECT SUM(dj) FROM %1 WHERE jydh = ?").arg(spec_.result_table.text()), {number});
    // SUM skips NULL fees: 5, NULL and 7 give 12. It is NULL when there is no row, and also when
    // no row has a fee, so both give no value rather than 0.
    if (sum.isNull()) return std::nullopt;
    return sum.toDouble();
}

void SheetStore::delete_sheet(db::Recordset& header) { vellidor::delete_sheet(header, spec_.result_table); }

void SheetStore::drop_new_sheet_rows(const QString& number) {
    // The test for a header and the deletion are one statement, so no header can be stored between
    // them. The number is bound twice, once for each table.
    conn_.exec(QStringLiteral("DELETE FROM %1 WHERE jydh = ? AND NOT EXISTS (SELECT jydh FROM %2 WHERE jydh = ?)")
                   .arg(spec_.result_table.text(), spec_.header_table.text()),
               {number, number});
}

void SheetStore::give_up_new_sheet(const QString& number) {
    // Check, deletion and release share one transaction: the number cannot pass to another holder
    // between the check and the deletion.
    db::Transaction tx(conn_);
    // Once another window holds the number (this one's hold lapsed and was taken over), the rows
    // under it are that window's.
    if (!number_held_by_another(conn_, spec_.header_table.text(), number, holder_)) drop_new_sheet_rows(number);
    release_number(number);
    tx.commit();
}

bool SheetStore::has_units() const {
    // Asks the catalogue's column layout and not the database. insert_rows and insert_kind_rows
    // both rely on it, so a layout with dw must belong to a table that has it.
    return result_table_columns(spec_.result_columns).contains(QStringLiteral("dw"));
}

QStringList SheetStore::pick_list(const QString& sql, const QVariantList& params) {
    return pick_lists::first_column(conn_, sql, params);
}

QStringList SheetStore::checkers() { return pick_lists::checkers(conn_); }

QStringList SheetStore::testers() { return pick_lists::testers(conn_); }

QStringList SheetStore::wards() { return pick_lists::wards(conn_); }

QStringList SheetStore::specimens() { return pick_lists::specimens(conn_); }

QStringList SheetStore::doctors_of_ward(const QString& ward) { return pick_lists::doctors_of_ward(conn_, ward); }

QStringList SheetStore::kind_names() {
    return pick_list(QStringLiteral("SELECT DISTINCT xmmc FROM %1 WHERE xmmc IS NOT NULL AND xmmc <> '' "
                                    "ORDER BY xmmc COLLATE %2")
                         .arg(kind_table(spec_).text(), kPinyin));
}

std::optional<QString> SheetStore::kind_code(const QString& name) {
    // Where codes 02 and 01 share a name, the ordering makes 01 the answer each time.
    QSqlQuery q = conn_.query(
        QStringLiteral("SELECT xmbh FROM %1 WHERE xmmc = ? ORDER BY xmbh").arg(kind_table(spec_).text()), {name});
    if (!q.next()) return std::nullopt;
    // A kind whose code is NULL still counts as found and gives an empty text; only an unknown
    // name gives no value.
    return q.isNull(0) ? QStringLiteral("") : q.value(0).toString();
}

QList<PanelItem> SheetStore::kind_items(const QString& code) {
    // Distinct over the whole row: an item entered twice alike gives one result row.
    QSqlQuery q = conn_.query(QStringLiteral("SELECT DISTINCT * FROM %1 WHERE xmbh = ? ORDER BY xc").arg(spec_.item_table.text()),
                              {code});
    const QSqlRecord record = q.record();
    QList<PanelItem> items;
    while (q.next()) {
        // beishu is not read here and keeps its empty default, as insert_kind_rows does not store
        // it.
        items << PanelItem{value_of(q, record, "xc"),    text_of(q, record, "jyxm"),
                           text_of(q, record, "bsfh"),   value_of(q, record, "jydj"),
                           text_of(q, record, "ts_yj"), text_of(q, record, "dw")};
    }
    return items;
}

// Opens no transaction of its own, so a caller that needs all the rows or none must have one open,
// as replace_new_sheet_rows has around its insert callback.
void SheetStore::insert_kind_rows(const QString& number, const QList<PanelItem>& items) {
    const bool units = has_units();
    // Both layouts have six columns and differ only in the last, which is why the loop below
    // chooses just its last value. Unlike insert_rows, neither jyxm_sm nor ts_yj is written.
    const QStringList columns = units ? QStringList{"jydh", "xc", "jyxm", "bsfh", "dj", "dw"}
                                      : QStringList{"jydh", "xc", "jyxm", "bsfh", "dj", "cdz"};
    db::Prepared insert(conn_, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(spec_.result_table.text(), columns.join(QStringLiteral(", ")),
                                    placeholders(int(columns.size()))));
    for (const PanelItem& item : items)
        insert.run({number, item.xc, item.jyxm, item.bsfh, item.jydj,
                    units ? QVariant(item.dw) : QVariant(QString::fromUtf8(kQualitativeNegative))});
}

}  // namespace vellidor::sheets
