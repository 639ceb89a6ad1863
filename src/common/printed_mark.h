#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace vellidor {

// The printed mark of a sheet's or a register record's header row: the column 打印 sets, and the
// text it stores there. Another station may set it on a record this station has read, so the
// check of whether a record is still the one read leaves it aside (db::Query::marks).
inline const QString kPrintedColumn = QStringLiteral("prt");
inline const QString kPrintedMark = QStringLiteral("已印");

// The marks of a header row's query.
inline QStringList printed_marks() { return {kPrintedColumn}; }

// Whether a stored printed mark says 已印: exactly that text, a blank before or after it not
// counting, as 修改's rule compares it.
inline bool is_printed(const QVariant& mark) { return mark.toString() == kPrintedMark; }

}  // namespace vellidor
