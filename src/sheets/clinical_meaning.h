#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace vellidor::db {
class Connection;
}

namespace vellidor::sheets {

struct SheetSpec;

// What a print hands to the designer's line of clinical meaning (Ls_YY).
struct ClinicalMeaningLine {
    bool stop = false;            // the print stops before its preview; the user was told why
    std::optional<QString> text;  // none: the member's designer has no such line
};

// The line of clinical meaning for a print of the sheet number (exactly as the window holds it):
// an empty line (one blank) where the member prints none; on the hepatitis sheets the question
// "是否打印临床意义？ " first: No gives the empty line, whatever the rows hold; Yes reads the
// sheet's results in item order, refuses a sheet with the wrong number of rows or a result that
// is Null (critical message, stop), and gives the interpretation of its first five rows.
// Throws db::DbError when the rows cannot be read.
ClinicalMeaningLine clinical_meaning_line(const SheetSpec& spec, db::Connection& conn, const QString& number,
                                          QWidget* parent);

}  // namespace vellidor::sheets
