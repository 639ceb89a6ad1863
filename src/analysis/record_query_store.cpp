/*
 * Builds the SQL statements behind the record query and decides which copied sheets it can open. A
 * search becomes a statement over the consolidated copies; a display name from a copy leads
 * through record_section to a TestType, whose header and result tables the sheet statements then
 * read. The functions here keep no state, and search values, numbers and rowids travel as bound
 * parameters in the order of their placeholders.
 */
#include "analysis/record_query_store.h"

#include "common/printed_mark.h"
#include "common/text.h"
#include "platform/db/connection.h"
#include "reports/result_sheet_report.h"

namespace vellidor::analysis {

std::optional<RecordSection> record_section(const QString& display_name) {
    const TestType* type = test_type_by_display_name(trim_blanks(display_name));
    // A type without a reprint report is turned away too, as is one whose copies go to another
    // consolidated table.
    if (!type || type->consolidated != Consolidated::General || type->result_table.isEmpty() ||
        type->reprint_report.isEmpty())
        return std::nullopt;
    // The grid is chosen by the reprint report: a report with no member, or a member without a
    // qualitative part, gives false.
    const reports::ResultSheetMember* member = reports::find_result_sheet_member(type->reprint_report);
    return RecordSection{.type = type, .qualitative = member && member->qualitative.has_value()};
}

// The columns go into the statement as SQL text, so they must be a list fixed in code.
db::Query record_search_copies(const RecordSearch& search, const QString& columns) {
    db::Query q;
    // The period is half open: a report time equal to from is listed, one equal to until is not,
    // so adjoining periods share no sheet.
    q.sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + consolidated_table(Consolidated::General) +
            QStringLiteral(" WHERE bgrq >= ? AND bgrq < ?");
    q.params << search.period.from << search.period.until;
    const std::pair<const char*, const QString*> conditions[] = {
        {"hzxm", &search.patient}, {"bmmc", &search.ward}, {"sjys", &search.doctor}, {"xb", &search.sex}};
    for (const auto& [column, value] : conditions) {
        // An empty criterion skips text and parameter together, which keeps placeholders and
        // values in step: ward and sex alone give "AND bmmc = ? AND xb = ?" with from, until,
        // ward, sex bound.
        if (value->isEmpty()) continue;
        q.sql += QStringLiteral(" AND ") + QString::fromLatin1(column) + QStringLiteral(" = ?");
        q.params << *value;
    }
    return q;
}

db::Query record_search_query(const RecordSearch& search) {
    db::Query q = record_search_copies(search, QStringLiteral("*"));
    // The number comes last to settle the order of copies equal in the other three columns.
    q.sql += QStringLiteral(" ORDER BY jyxm_ms, hzxm COLLATE %1, bgrq, jydh").arg(QString::fromLatin1(db::kPinyinCollation));
    // Each entry known as the copy it is, so an entry whose sheet was deleted (and its copy with
    // it) is told from another sheet's copied under the same number since.
    q.table = db::TableName(consolidated_table(Consolidated::General));
    return q;
}

db::Query sheet_header_query(const TestType& type, const QString& jydh) {
    return {QStringLiteral("SELECT * FROM ") + type.header_table.text() + QStringLiteral(" WHERE jydh = ?"),
            {jydh},
            type.header_table,
            {},
            printed_marks()};
}

// Finds the row even after its jydh was changed, which the read by number would miss.
db::Query sheet_header_row_query(const TestType& type, const QVariant& rowid) {
    return {QStringLiteral("SELECT * FROM ") + type.header_table.text() + QStringLiteral(" WHERE rowid = ?"),
            {rowid},
            type.header_table,
            {},
            printed_marks()};
}

db::Query sheet_rows_query(const TestType& type, const QString& jydh) {
    return {QStringLiteral("SELECT * FROM ") + type.result_table.text() + QStringLiteral(" WHERE jydh = ? ORDER BY xc"), {jydh},
            type.result_table};
}

int sheet_print_rows(db::Connection& conn, const TestType& type, const QVariant& header_rowid) {
    const QString& h = type.header_table.text();
    if (type.result_table.isEmpty())
        return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + h + QStringLiteral(" WHERE rowid = ?"), {header_rowid})
            .toInt();
    // The join takes the number from the header row as it stands now. A header with 12 result rows
    // gives 12; a deleted header gives 0.
    return conn
        .scalar(QStringLiteral("SELECT COUNT(*) FROM ") + type.result_table.text() + QStringLiteral(" b JOIN ") + h +
                    QStringLiteral(" h ON h.jydh = b.jydh WHERE h.rowid = ?"),
                {header_rowid})
        .toInt();
}

}  // namespace vellidor::analysis
