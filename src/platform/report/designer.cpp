/*
 * Collects what a report showing needs and turns it into a laid-out document. Preview and PDF both
 * go through run(), which reads the rows, lays them out and then forgets the captions and the
 * subject. The connection string, the SQL text and rows handed over stay for the next run.
 */
#include "platform/report/designer.h"

#include "platform/db/connection.h"
#include "platform/dbfiles/db_error.h"
#include "platform/report/engine.h"
#include "platform/report/preview.h"

#include <QScopeGuard>
#include <QSqlQuery>

namespace vellidor::report {

Designer::Designer(Layout layout, QString name) : layout_(std::move(layout)), name_(std::move(name)) {}

void Designer::set_label(const QString& label, const QString& caption) {
    labels_.insert(label.trimmed().toLower(), caption);
}

// A caption set for the next showing wins over the designed one. Otherwise the first label of that
// name in the band order below counts, and an unknown name gives an empty string.
QString Designer::label(const QString& label) const {
    const QString key = label.trimmed().toLower();
    const auto set = labels_.constFind(key);
    if (set != labels_.constEnd()) return *set;
    for (BandKind kind : {BandKind::PageHeader, BandKind::GroupHeader1, BandKind::GroupHeader2, BandKind::Detail,
                          BandKind::GroupFooter2, BandKind::GroupFooter1, BandKind::PageFooter})
        for (const Element& e : layout_.band(kind).elements)
            if (e.kind == ElementKind::Label && e.name.toLower() == key) return e.text;
    return {};
}

void Designer::set_subject(const QString& subject) { subject_ = subject; }

void Designer::set_connection_string(const QString& conn_str) { conn_str_ = conn_str; }

void Designer::set_record_source(const QString& sql, const QVariantList& params) {
    sql_ = sql;
    params_ = params;
    // read_rows() prefers rows handed over, so rows left here would keep the new SQL text from
    // being read.
    rows_.reset();
}

void Designer::set_rows(const db::Recordset& rs) { rows_ = RowSet::from_recordset(rs); }

void Designer::set_rows(RowSet rows) { rows_ = std::move(rows); }

RowSet Designer::read_rows() const {
    if (rows_) return *rows_;
    // Having no source at all gives an empty row set; an SQL text without a connection string is
    // an error.
    if (sql_.trimmed().isEmpty()) return {};
    if (conn_str_.isEmpty())
        throw db::DbError(QStringLiteral("打开报表数据"), sql_, QStringLiteral("没有设置连接字符串"));
    db::Connection conn(conn_str_);
    QSqlQuery query = conn.query(sql_, params_);
    return RowSet::from_query(query);
}

Document Designer::run() {
    // The captions set for this showing go with it, even when its rows cannot be read.
    const auto forget = qScopeGuard([this] {
        labels_.clear();
        subject_.clear();
    });
    const RowSet rows = read_rows();
    Document doc = lay_out(layout_, rows, labels_);
    doc.subject = subject_;
    if (doc.subject.isEmpty() && rows.column(QStringLiteral("jydh")) >= 0 && !rows.empty())
        doc.subject = rows.value(0, QStringLiteral("jydh")).toString().trimmed();
    return doc;
}

void Designer::show_preview(QWidget* parent) {
    const Document doc = run();
    preview_document(doc, name_, parent);
}

// False speaks for the writing only; rows that cannot be read still throw out of run().
bool Designer::render_pdf(const QString& path) { return write_pdf(run(), path); }

}  // namespace vellidor::report
