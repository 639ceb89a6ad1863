#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <array>

namespace vellidor {

namespace db {
class Connection;
class TableName;
}  // namespace db

// The clinical interpretation (临床意义) of the hepatitis-B five items, printed under the results
// of the five-item and hepatitis-series sheets, by their own print and by the record query's
// reprint alike.
//
// The markers are read by position, not by item name: result rows 1 to 5 in xc order are HBsAg,
// anti-HBs, anti-HBc, HBeAg and anti-HBe, so the hepatitis item list must hold these five first,
// in this order.

// What a marker's result says.
enum class HbvMarker {
    Positive,  // "阳性（＋）", and "弱阳（±）": a weak positive is a positive
    Negative,  // "阴性（－）"
    Neither,   // any other text, the empty one included; such a position matches no pattern
};

// The class of one result: its first two characters once the blanks (U+0020) at both ends are
// dropped: "阳性" or "弱阳" positive, "阴性" negative, anything else neither. So " 阳性（＋）" and
// a typed "阳性" are positive, "阳" alone or "+" is neither.
HbvMarker hbv_marker(const QString& result);

// The clinical-significance text of the five markers: the text of the one pattern, among 24,
// that fixes exactly these five classes; the empty text for the eight combinations of positive
// and negative without a text (all negative among them) and whenever a position is Neither.
// The texts are kept character for character as the laboratory has always printed them, their
// leading blanks (and the one trailing blank of one of them) included.
QString interpret_hbv_five_items(const std::array<HbvMarker, 5>& markers);

// The same from the results of the sheet's first five rows, in xc order (each classed by
// hbv_marker). A position with no result (fewer than five given) is Neither; results after the
// fifth are not read.
QString interpret_hbv_five_items(const QStringList& results);

// The question a print asks before it adds the interpretation (Yes/No, Yes the default, question
// icon); the text ends in one blank.
inline const QString kHbvInterpretationQuestion = QStringLiteral("是否打印临床意义？ ");
// The clinical-significance text printed when the user answers No: one blank.
inline const QString kHbvInterpretationDeclined = QStringLiteral(" ");

// How many result rows a sheet must have for its interpretation.
enum class HbvRowCount {
    ExactlyFive,  // the hepatitis-B five-item sheet
    AtLeastFive,  // the hepatitis-series sheet: only its first five rows are the markers
};

// Whether a sheet's rows can be interpreted; any refusal stops the print before its preview,
// with nothing printed and nothing marked.
enum class HbvCheck {
    Passed,
    WrongRowCount,  // "请核对检验结果，是否正确，再执行打印。"
    NullResult,     // "测定值不允许为空，请核对！"
};

// The message (critical icon, OK) a refusal shows; the empty text for Passed.
QString hbv_check_message(HbvCheck check);

struct HbvReading {
    HbvCheck check = HbvCheck::Passed;
    // The clinical-significance text when the check passed (it may be empty); else empty.
    QString text;
};

// The interpretation of a sheet from the results of all its rows, in xc order: first the row
// count (none at all is a wrong count too), then every row, the ones after the fifth included,
// must hold a result that is not Null (an empty text is not Null: it passes and classes as
// Neither); then the first five are interpreted.
HbvReading read_hbv_results(const QVariantList& results, HbvRowCount rule);

// The same read from the database, for the sheet whose header row is the row header_rowid of
// header_table, as a window's record set holds it: the result cdz of that sheet's rows of
// result_table alone, ordered by xc, read in the window's print step (RecordPrint,
// common/record_print.h). Throws db::DbError.
HbvReading read_hbv_sheet(db::Connection& conn, const db::TableName& header_table, const db::TableName& result_table,
                          const QVariant& header_rowid, HbvRowCount rule);

}  // namespace vellidor
