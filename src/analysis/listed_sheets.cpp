#include "analysis/listed_sheets.h"

#include "analysis/record_query_store.h"
#include "common/examination_types.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QHash>
#include <QSqlQuery>

namespace vellidor::analysis {

namespace {

// Numbers a header statement names at the most: far below the engine's limit of bound values,
// and a statement short enough to prepare at once.
constexpr qsizetype kNumbersAStatement = 500;

}  // namespace

ListedSheets::ListedSheets(db::Connection& conn) : conn_(conn) {}

ListedSheets::~ListedSheets() = default;

void ListedSheets::read(const RecordSearch& search) {
    headers_.clear();
    // One pass over the search's copies gives the numbers each section lists; the header rows are
    // then looked up by number, through the index, rather than by the search once a section.
    const db::Query copies = record_search_copies(search, QStringLiteral("TRIM(jyxm_ms), TRIM(jydh)"));
    QHash<QString, const TestType*> sections;  // by the name the copies give, nullptr for none
    std::map<const TestType*, QStringList> numbers;
    QSqlQuery listed = conn_.query(copies.sql, copies.params);
    while (listed.next()) {
        const QString name = listed.value(0).toString();
        auto known = sections.constFind(name);
        if (known == sections.constEnd()) {
            const std::optional<RecordSection> section = record_section(name);
            known = sections.insert(name, section ? section->type : nullptr);
        }
        if (*known) numbers[*known] << listed.value(1).toString();
    }
    for (auto& [type, listed_numbers] : numbers) {
        listed_numbers.removeDuplicates();
        for (qsizetype from = 0; from < listed_numbers.size(); from += kNumbersAStatement) {
            const QStringList some = listed_numbers.mid(from, kNumbersAStatement);
            db::Query headers;
            // Its number, report time and patient tell the sheet an entry copied from another
            // stored under the same number (an older file may hold such); whether the row is still
            // the one read is its rowid's and the deletion log's to say.
            headers.sql = QStringLiteral("SELECT jydh, bgrq, hzxm FROM ") + type->header_table.text() +
                          QStringLiteral(" WHERE jydh IN (") + QStringList(some.size(), QStringLiteral("?")).join(',') +
                          QStringLiteral(") ORDER BY rowid");
            for (const QString& number : some) headers.params << number;
            headers.table = type->header_table;
            // Whether a sheet still stands is its header row's own: the list's copies do not say.
            headers.search = true;
            auto rs = std::make_unique<db::Recordset>(conn_);
            rs->open(headers);
            headers_[type].push_back(std::move(rs));
        }
    }
}

db::Recordset* ListedSheets::sheet(const TestType& type, const QString& jydh, const QVariant& bgrq,
                                   const QVariant& hzxm) {
    const auto found = headers_.find(&type);
    if (found == headers_.end()) return nullptr;
    // The sheet of the number whose report time and patient are the entry's; else the first of the
    // number with its report time (a correction since the copy may have changed the name, never the
    // report time); else the first of the number.
    const QString number = QStringLiteral("jydh");
    for (const int match : {2, 1, 0}) {
        for (const std::unique_ptr<db::Recordset>& rs : found->second) {
            if (rs->record_count() == 0) continue;
            for (rs->move_first(); rs->find(number, jydh); rs->move_next()) {
                const bool time = rs->value(QStringLiteral("bgrq")).toString() == bgrq.toString();
                const bool patient = rs->value(QStringLiteral("hzxm")).toString() == hzxm.toString();
                if (match == 0 || (time && (match == 1 || patient))) return rs.get();
            }
        }
    }
    return nullptr;
}

}  // namespace vellidor::analysis
