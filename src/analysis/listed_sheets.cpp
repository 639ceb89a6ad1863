#include "analysis/listed_sheets.h"

#include "analysis/record_query_store.h"
#include "common/examination_types.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QSqlQuery>

namespace vellidor::analysis {

ListedSheets::ListedSheets(db::Connection& conn) : conn_(conn) {}

ListedSheets::~ListedSheets() = default;

void ListedSheets::read(const RecordSearch& search) {
    headers_.clear();
    const db::Query names = record_search_copies(search, QStringLiteral("DISTINCT TRIM(jyxm_ms)"));
    const db::Query numbers = record_search_copies(search, QStringLiteral("TRIM(jydh)"));
    QSqlQuery listed = conn_.query(names.sql, names.params);
    while (listed.next()) {
        const QString name = listed.value(0).toString();
        const std::optional<RecordSection> section = record_section(name);
        if (!section || headers_.count(section->type)) continue;
        const TestType& type = *section->type;
        db::Query headers;
        // Its number is all a header row needs to hold here: whether the row is still the one
        // read is its rowid's and the deletion log's to say.
        headers.sql = QStringLiteral("SELECT jydh FROM ") + type.header_table.text() + QStringLiteral(" WHERE jydh IN (") +
                      numbers.sql + QStringLiteral(" AND TRIM(jyxm_ms) = ?) ORDER BY rowid");
        headers.params = numbers.params + QVariantList{name};
        headers.table = type.header_table;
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
