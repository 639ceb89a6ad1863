#pragma once

#include "platform/report/document.h"
#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/report/rowset.h"

#include <QHash>
#include <QString>
#include <QVariantList>
#include <optional>

class QWidget;

namespace vellidor::db {
class Recordset;
}

namespace vellidor::report {

// A report designer: its layout (bands, elements, handlers), the captions a caller sets for the
// next showing, and its data control (connection string and rows). A print is three steps in
// the caller: set labels, set the data control, show the preview.
class Designer {
public:
    explicit Designer(Layout layout, QString name = {});

    const QString& name() const { return name_; }
    const QString& caption() const { return layout_.caption; }  // the preview window's title
    const Layout& layout() const { return layout_; }

    // A named label's caption. One set before a showing prints on every page of that showing
    // only; the next showing starts again from the designed caption.
    void set_label(const QString& label, const QString& caption);
    QString label(const QString& label) const;

    // The data control: the connection string (the database file's path), then the rows,
    // either an SQL text with bound parameters, read when the report runs, or rows handed over
    // (a snapshot of a recordset the window shows, or plain rows).
    void set_connection_string(const QString& conn_str);
    const QString& connection_string() const { return conn_str_; }
    void set_record_source(const QString& sql, const QVariantList& params = {});
    void set_rows(const db::Recordset& rs);
    void set_rows(RowSet rows);
    // What the next showing is of (a period, say), for the name its saved copy is proposed
    // under. Without one, a showing whose rows have a test number (jydh) is of that number.
    void set_subject(const QString& subject);

    // One showing laid out: reads the rows, runs the report start and the bands over them, and
    // forgets this showing's label captions. Throws db::DbError when the rows cannot be read.
    Document run();
    // Runs the report and shows it as a modal print preview; returns when the user closes it.
    // Throws db::DbError when the rows cannot be read (the preview is then not shown).
    void show_preview(QWidget* parent = nullptr);
    // Runs the report into a PDF file; false when the file cannot be written.
    bool render_pdf(const QString& path);

private:
    RowSet read_rows() const;

    Layout layout_;
    QString name_;
    QHash<QString, QString> labels_;  // by lower-case name, for the next showing
    QString subject_;  // for the next showing
    QString conn_str_;
    QString sql_;
    QVariantList params_;
    std::optional<RowSet> rows_;  // rows handed over, in place of the SQL text
};

}  // namespace vellidor::report
