/*
 * Keeps the bounds and the flag of a result row in step with its result, item and patient. Typing
 * takes two steps: the bounds are chosen before the value is taken, and the flag is worked out
 * from the row afterwards. Computed values enter through callbacks handed to the derived rows,
 * which decide when there is a value to write. All paths end in the same two helpers, one filling
 * the bounds from the item table, the other reading result and bounds back from the row, so bounds
 * must be written before the flag.
 */
#include "sheets/result_entry.h"

#include "common/ranges.h"
#include "common/result_flags.h"
#include "common/text.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/dbfiles/db_error.h"
#include "sheets/sheet_catalogue.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace vellidor::sheets {

using namespace result_field;

namespace {

const QString kBasis = QStringLiteral("ts_yj");

// A field of the rows by index; a field the rows lack is an error, never an empty value.
int field(const db::Recordset& rows, const QString& name) {
    const int at = rows.field_index(name);
    if (at < 0) throw db::DbError(QStringLiteral("读取字段"), rows.sql(), QStringLiteral("没有字段 %1").arg(name));
    return at;
}

bool is_result(const QString& field) { return field.compare(kResult, Qt::CaseInsensitive) == 0; }

// The look-up of one item's ranges: its basis and the four pairs, the item name bound.
QString range_query(const db::TableName& item_table) {
    QStringList columns{kBasis};
    for (const RangePair& p : range_pairs()) columns << QString::fromLatin1(p.lower) << QString::fromLatin1(p.upper);
    // A placeholder can stand for a value but not for a table or column name, so these are put
    // into the text and only the item is bound. The column order is free, as choose_range reads
    // the found record by name.
    return QStringLiteral("SELECT %1 FROM %2 WHERE jyxm = ?").arg(columns.join(QStringLiteral(", ")), item_table.text());
}

// A bound the item table holds no value for is written as the empty text, not as no value.
QString stored_bound(const QString& bound) { return bound.isNull() ? QStringLiteral("") : bound; }

// The bases whose bounds some members copy exactly as the item table holds them.
bool is_age_basis(const QString& basis) { return basis == QStringLiteral("老年") || basis == QStringLiteral("儿童"); }

}  // namespace

// Combination sets both derived_ and combination_, Panel sets derived_ alone, and None leaves both
// false.
ResultEntry::ResultEntry(db::Connection& conn, const SheetSpec& spec, DerivedItems derived, HeaderReader header)
    : conn_(conn),
      header_(std::move(header)),
      range_sql_(range_query(spec.item_table)),
      derived_(derived != DerivedItems::None),
      combination_(derived == DerivedItems::Combination),
      untrimmed_age_bounds_(spec.untrimmed_age_bounds) {
    // choose_range calls the reader without testing it, and an empty std::function throws when
    // called.
    Q_ASSERT(header_);
}

void ResultEntry::on_result_editing(db::Recordset& rows, const QString& field, bool editing) {
    if (!editing || !is_result(field) || !rows.has_current()) return;
    choose_range(rows, rows.position());
}

void ResultEntry::on_result_updated(db::Recordset& rows, const QString& field) {
    if (!is_result(field) || !rows.has_current()) return;
    // The flag comes first, so the row handed to derived_rows_ already carries the flag of the
    // typed result.
    flag(rows, rows.position());
    if (derived_) derived_rows_.result_typed(rows);
}

void ResultEntry::compute_derived_items(db::Recordset& rows, bool editing) {
    if (!editing || !derived_ || !rows.has_current()) return;
    derived_rows_.apply(rows, rows.position(),
                        [this](db::Recordset& r, int row, double value) { write_computed(r, row, value); });
}

void ResultEntry::apply_every_derived_row(db::Recordset& rows, bool editing) {
    // An open recordset is enough here: each row is addressed by its index, so no current row is
    // needed.
    if (!editing || !derived_ || !rows.is_open()) return;
    derived_rows_.apply_to_every_row(rows,
                                     [this](db::Recordset& r, int row, double value) { write_computed(r, row, value); });
}

void ResultEntry::write_computed(db::Recordset& rows, int row, double value) {
    // The result is written before anything else because flag reads it back from the row.
    rows.set_value_at(row, field(rows, kResult), derived_result_text(value));
    if (!combination_) {
        choose_range(rows, row);
        flag(rows, row);
    } else if (!is_ast_alt_ratio(rows.value_at(row, field(rows, kItem)).toString())) {
        flag(rows, row);
    }
}

void ResultEntry::item_picked(db::Recordset& rows) {
    if (!rows.has_current()) return;
    const int row = rows.position();
    choose_range(rows, row);
    // A row just begun has neither result nor flag, and stays without a flag until one is typed.
    if (!rows.text(kResult).isEmpty() || !rows.text(kFlag).isEmpty()) flag(rows, row);
}

void ResultEntry::apply_range_and_flag(db::Recordset& rows) {
    if (!rows.has_current()) return;
    choose_range(rows, rows.position());
    flag(rows, rows.position());
}

// Every early return comes before the first write, so a row whose range can't be chosen keeps both
// of its old bounds.
void ResultEntry::choose_range(db::Recordset& rows, int row) {
    const QString item = trim_blanks(rows.value_at(row, field(rows, kItem)).toString());
    if (item.isEmpty()) return;
    QSqlQuery q = conn_.query(range_sql_, {item});
    if (!q.next()) return;
    const QSqlRecord found = q.record();
    // The header is read anew for each look-up, so a sex or age changed since the last one counts
    // at once.
    const PatientHeader patient = header_();
    const QString basis = found.value(kBasis).toString();
    const std::optional<RangePair> pair = choose_reference_range(basis, patient.sex, patient.age, patient.age_unit);
    if (!pair) return;
    ReferenceBounds bounds = pair_bounds(*pair, [&](const QString& f) { return found.value(f); });
    // Replaces the trimmed bounds with the stored text: for these two bases, a stored " 3.5" stays
    // " 3.5" instead of becoming "3.5".
    if (untrimmed_age_bounds_ && is_age_basis(basis))
        bounds = {found.value(QString::fromLatin1(pair->lower)).toString(),
                  found.value(QString::fromLatin1(pair->upper)).toString()};
    rows.set_value_at(row, field(rows, kLower), stored_bound(bounds.lower));
    rows.set_value_at(row, field(rows, kUpper), stored_bound(bounds.upper));
}

// Works on whatever the row holds now and looks nothing up, so a caller that needs a fresh range
// runs choose_range first.
void ResultEntry::flag(db::Recordset& rows, int row) {
    const auto text = [&](const QString& name) { return rows.value_at(row, field(rows, name)).toString(); };
    rows.set_value_at(row, field(rows, kFlag), flag_result(text(kResult), text(kLower), text(kUpper)));
}

}  // namespace vellidor::sheets
