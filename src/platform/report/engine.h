#pragma once

#include "platform/report/document.h"
#include "platform/report/layout.h"
#include "platform/report/rowset.h"

#include <QDateTime>
#include <QHash>
#include <QVariant>
#include <functional>

namespace vellidor::report {

class Engine;

// What an event handler sees and may change while a print is laid out: the current row, the
// page, and the designer's elements by name (any letter case).
// - A label's text is its caption: a caption set in a handler stays for the rest of the print.
// - A field's or sum's text is that of the occurrence being formatted (the row's value, already
//   formatted); a handler may replace it for this occurrence.
// - Shown or hidden stays for the rest of the print.
class FormatContext {
public:
    bool in_report_start() const;
    BandKind band() const;  // the band being formatted (meaningless in the report start)
    bool has_row() const;
    int row() const;        // index of the current row, -1 when there is none
    int row_count() const;
    // The current row's value of a column; no value without a row or for an absent column.
    QVariant value(const QString& column) const;
    // The page being laid out, from 1; 0 in the report start.
    int page() const;
    // The time to stamp on what is being laid out (a print time): the system clock, or the
    // clock a test set.
    QDateTime now() const;

    QString text(const QString& element) const;
    void set_text(const QString& element, const QString& text);
    bool visible(const QString& element) const;
    void set_visible(const QString& element, bool visible);

private:
    friend class Engine;
    explicit FormatContext(Engine& engine) : engine_(engine) {}
    Engine& engine_;
};

// Lays a whole print out: the report start on the first row, then the bands over the rows,
// page after page, then the total page count into every page. `labels` holds the captions the
// caller set for this print (by lower-case label name).
Document lay_out(const Layout& layout, const RowSet& rows, const QHash<QString, QString>& labels);

}  // namespace vellidor::report
