#include "sheets/derived_rows.h"

#include "platform/db/recordset.h"

namespace vellidor::sheets {

using namespace result_field;

void DerivedRows::result_typed(const db::Recordset& rows) {
    if (!rows.has_current() || !is_derived_item(rows.text(kItem))) return;
    typed_by_hand_.insert(rows.bookmark(), {{rows.value(kResult), rows.value(kFlag)}, rows.row_as_read(rows.position())});
}

void DerivedRows::apply(db::Recordset& rows, int row, const WriteComputed& write) const {
    const int item = rows.field_index(kItem);
    const int result = rows.field_index(kResult);
    const int flag = rows.field_index(kFlag);
    if (item < 0 || result < 0 || flag < 0 || row < 0 || row >= rows.record_count()) return;
    const QString name = rows.value_at(row, item).toString();
    if (!is_derived_item(name)) return;
    QList<ItemResult> now;
    for (int r = 0; r < rows.record_count(); ++r)
        now.append({rows.value_at(r, item).toString(), rows.value_at(r, result).toString()});
    QList<ItemResult> as_read;
    for (const QVector<QVariant>& r : rows.rows_as_read()) as_read.append({r.value(item).toString(), r.value(result).toString()});
    const std::optional<QVector<QVariant>> read = rows.row_as_read(row);
    const ResultAndFlag own_as_read = read ? ResultAndFlag{read->value(result), read->value(flag)} : ResultAndFlag{};
    const auto typed = typed_by_hand_.constFind(rows.bookmark_at(row));
    // What was typed goes where the row was read again with another station's result or flag in
    // it, as the row's own columns go; a row read again with only its other columns changed, and
    // a row made new (its stored form gone elsewhere, the sheet kept as typed), keep it.
    const auto result_and_flag = [&](const std::optional<QVector<QVariant>>& r) {
        return r ? ResultAndFlag{r->value(result), r->value(flag)} : ResultAndFlag{};
    };
    const bool still_typed = typed != typed_by_hand_.constEnd() &&
                             (!read || (typed->row_as_read && result_and_flag(typed->row_as_read) == own_as_read));
    const DerivedOutcome outcome = decide_derived_row(
        name, now, as_read, own_as_read, still_typed ? std::optional<ResultAndFlag>(typed->value) : std::nullopt);
    if (outcome.computed) {
        write(rows, row, *outcome.computed);
        return;
    }
    rows.set_value_at(row, result, outcome.held.result);
    rows.set_value_at(row, flag, outcome.held.flag);
    if (outcome.as_read && read) {
        for (const QString& bound : {kLower, kUpper}) {
            const int at = rows.field_index(bound);
            if (at >= 0) rows.set_value_at(row, at, read->value(at));
        }
    }
}

void DerivedRows::apply_to_every_row(db::Recordset& rows, const WriteComputed& write) const {
    for (int r = 0; r < rows.record_count(); ++r) apply(rows, r, write);
}

}  // namespace vellidor::sheets
