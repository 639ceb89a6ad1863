#pragma once

#include "common/examination_types.h"
#include "common/hbv_interpretation.h"

#include <QString>
#include <QVariant>
#include <optional>

class QWidget;

namespace vellidor::db {
class Connection;
class TableName;
}  // namespace vellidor::db

namespace vellidor::sheets {

// The line of clinical meaning (Ls_YY) of one print of a sheet, as its test type has it
// (TestType::clinical_meaning), whichever window prints. The print asks its question first and
// reads the sheet after, with the rows it lays out (RecordPrint, common/record_print.h): ask, then
// read inside that read (or from the rows a window shows), then take once it is done.
class ClinicalMeaningLine {
public:
    // A type's line: an empty line (one blank) where the type prints one without asking, none
    // where its designer has no such line; on the hepatitis sheets the question "是否打印临床意义？ "
    // first: No gives the empty line, whatever the rows hold, Yes the interpretation of the first
    // five rows of the sheet read.
    static ClinicalMeaningLine ask(ClinicalMeaning meaning, QWidget* parent);

    // Where the interpretation was asked for: the results of the sheet whose header row is the row
    // header_rowid of header_table, read on the print's connection in its transaction. Throws
    // db::DbError.
    void read(db::Connection& conn, const db::TableName& header_table, const db::TableName& result_table,
              const QVariant& header_rowid);
    // Where the interpretation was asked for: the sheet's results as a window shows them, in xc
    // order.
    void read(const QVariantList& results);
    // The line into line; false, with the user told why (critical message), where the sheet read
    // has the wrong number of rows or a result that is Null: the print stops before its preview.
    bool take(std::optional<QString>& line, QWidget* parent) const;

private:
    std::optional<QString> text_;        // the line where no reading decides it
    std::optional<HbvRowCount> interpret_;  // the interpretation asked for, of rows so counted
    HbvReading reading_;
};

}  // namespace vellidor::sheets
