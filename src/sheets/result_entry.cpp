#include "sheets/result_entry.h"

#include "common/ranges.h"
#include "common/result_flags.h"
#include "common/text.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "sheets/sheet_catalogue.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace vellidor::sheets {

namespace {

const QString kItem = QStringLiteral("jyxm");
const QString kResult = QStringLiteral("cdz");
const QString kFlag = QStringLiteral("bqts");
const QString kLower = QStringLiteral("bz_st");
const QString kUpper = QStringLiteral("bz_en");
const QString kBasis = QStringLiteral("ts_yj");

bool is_result(const QString& field) { return field.compare(kResult, Qt::CaseInsensitive) == 0; }

// The look-up of one item's ranges: its basis and the four pairs, the item name bound.
QString range_query(const db::TableName& item_table) {
    QStringList columns{kBasis};
    for (const RangePair& p : range_pairs()) columns << QString::fromLatin1(p.lower) << QString::fromLatin1(p.upper);
    return QStringLiteral("SELECT %1 FROM %2 WHERE jyxm = ?").arg(columns.join(QStringLiteral(", ")), item_table.text());
}

// A bound the item table holds no value for is written as the empty text, not as no value.
QString stored_bound(const QString& bound) { return bound.isNull() ? QStringLiteral("") : bound; }

// The bases whose bounds some members copy exactly as the item table holds them.
bool is_age_basis(const QString& basis) { return basis == QStringLiteral("老年") || basis == QStringLiteral("儿童"); }

}  // namespace

void DerivedRows::result_typed(const db::Recordset& rows) {
    if (!rows.has_current() || !is_derived_item(rows.text(kItem))) return;
    if (!typed_by_hand_.contains(rows.bookmark())) typed_by_hand_ << rows.bookmark();
}

DerivedOutcome DerivedRows::decide(const db::Recordset& rows) {
    if (!rows.has_current() || !is_derived_item(rows.text(kItem))) return {};
    const int item = rows.field_index(kItem);
    const int result = rows.field_index(kResult);
    QList<ItemResult> now;
    for (int r = 0; r < rows.record_count(); ++r)
        now.append({rows.value_at(r, item).toString(), rows.value_at(r, result).toString()});
    QList<ItemResult> as_read;
    for (const QVector<QVariant>& r : rows.rows_as_read())
        as_read.append({r.value(item).toString(), r.value(result).toString()});
    const QVariant row = rows.bookmark();
    const DerivedOutcome outcome = decide_derived_row(rows.text(kItem), now, as_read, typed_by_hand_.contains(row));
    if (outcome.action != DerivedAction::Keep) typed_by_hand_.removeOne(row);
    return outcome;
}

ResultEntry::ResultEntry(db::Connection& conn, const SheetSpec& spec, DerivedItems derived, HeaderReader header)
    : conn_(conn),
      header_(std::move(header)),
      range_sql_(range_query(spec.item_table)),
      derived_(derived != DerivedItems::None),
      combination_(derived == DerivedItems::Combination),
      untrimmed_age_bounds_(spec.untrimmed_age_bounds) {
    Q_ASSERT(header_);
}

void ResultEntry::on_result_editing(db::Recordset& rows, const QString& field, bool editing) {
    if (!editing || !is_result(field)) return;
    choose_range(rows);
}

void ResultEntry::on_result_updated(db::Recordset& rows, const QString& field) {
    if (!is_result(field) || !rows.has_current()) return;
    flag(rows);
    if (derived_) derived_rows_.result_typed(rows);
}

void ResultEntry::compute_derived_items(db::Recordset& rows, bool editing) {
    if (!editing || !derived_ || !rows.has_current()) return;
    const QString item = rows.text(kItem);
    const DerivedOutcome outcome = derived_rows_.decide(rows);
    switch (outcome.action) {
    case DerivedAction::Keep: return;
    case DerivedAction::Clear:
        rows.set_value(kResult, QVariant());
        rows.set_value(kFlag, QVariant());
        break;
    case DerivedAction::Write:
        rows.set_value(kResult, derived_result_text(outcome.value));
        if (!combination_) {
            apply_range_and_flag(rows);
        } else if (!is_ast_alt_ratio(item)) {
            flag(rows);
        }
        break;
    }
}

void ResultEntry::compute_every_derived_item(db::Recordset& rows, bool editing) {
    if (!editing || !derived_ || !rows.is_open()) return;
    const int was = rows.position();
    for (int r = 0; r < rows.record_count(); ++r) {
        rows.move_to(r);
        compute_derived_items(rows, editing);  // a row that is not derived is left as it is
    }
    if (was >= 0 && was < rows.record_count()) rows.move_to(was);
}

void ResultEntry::item_picked(db::Recordset& rows) {
    if (!rows.has_current()) return;
    choose_range(rows);
    // A row just begun has neither result nor flag, and stays without a flag until one is typed.
    if (!rows.text(kResult).isEmpty() || !rows.text(kFlag).isEmpty()) flag(rows);
}

void ResultEntry::apply_range_and_flag(db::Recordset& rows) {
    choose_range(rows);
    flag(rows);
}

void ResultEntry::choose_range(db::Recordset& rows) {
    if (!rows.has_current()) return;
    const QString item = trim_blanks(rows.text(kItem));
    if (item.isEmpty()) return;
    QSqlQuery q = conn_.query(range_sql_, {item});
    if (!q.next()) return;
    const QSqlRecord found = q.record();
    const PatientHeader patient = header_();
    const QString basis = found.value(kBasis).toString();
    const std::optional<RangePair> pair = choose_reference_range(basis, patient.sex, patient.age, patient.age_unit);
    if (!pair) return;
    ReferenceBounds bounds = pair_bounds(*pair, [&](const QString& f) { return found.value(f); });
    if (untrimmed_age_bounds_ && is_age_basis(basis))
        bounds = {found.value(QString::fromLatin1(pair->lower)).toString(),
                  found.value(QString::fromLatin1(pair->upper)).toString()};
    rows.set_value(kLower, stored_bound(bounds.lower));
    rows.set_value(kUpper, stored_bound(bounds.upper));
}

void ResultEntry::flag(db::Recordset& rows) {
    if (!rows.has_current()) return;
    rows.set_value(kFlag, flag_result(rows.text(kResult), rows.text(kLower), rows.text(kUpper)));
}

}  // namespace vellidor::sheets
