#include "analysis/listed_sheets.h"

#include "analysis/record_query_store.h"
#include "common/examination_types.h"
#include "common/printed_mark.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QSqlQuery>

namespace vellidor::analysis {

ListedSheets::ListedSheets(db::Connection& conn) : conn_(conn) {}

ListedSheets::~ListedSheets() = default;

void ListedSheets::read(const db::Query& list) {
    headers_.clear();
    const QString listed = QStringLiteral("(") + list.sql + QStringLiteral(")");
    QSqlQuery names = conn_.query(QStringLiteral("SELECT DISTINCT TRIM(jyxm_ms) FROM ") + listed, list.params);
    while (names.next()) {
        const QString name = names.value(0).toString();
        const std::optional<RecordSection> section = record_section(name);
        if (!section || headers_.count(section->type)) continue;
        const TestType& type = *section->type;
        db::Query headers;
        headers.sql = QStringLiteral("SELECT * FROM ") + type.header_table.text() +
                      QStringLiteral(" WHERE jydh IN (SELECT TRIM(jydh) FROM ") + listed +
                      QStringLiteral(" WHERE TRIM(jyxm_ms) = ?) ORDER BY rowid");
        headers.params = list.params + QVariantList{name};
        headers.table = type.header_table;
        headers.marks = printed_marks();
        // Whether a sheet still stands is its header row's own: the list's copies do not say.
        headers.search = true;
        auto rs = std::make_unique<db::Recordset>(conn_);
        rs->open(headers);
        headers_[section->type] = std::move(rs);
    }
}

db::Recordset* ListedSheets::sheet(const TestType& type, const QString& jydh) {
    const auto found = headers_.find(&type);
    if (found == headers_.end()) return nullptr;
    db::Recordset& rs = *found->second;
    if (rs.record_count() == 0) return nullptr;
    rs.move_first();
    return rs.find(QStringLiteral("jydh"), jydh) ? &rs : nullptr;
}

}  // namespace vellidor::analysis
