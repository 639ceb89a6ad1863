#pragma once

#include "common/date_text.h"
#include "platform/db/table_name.h"
#include "platform/grid/grid_column.h"
#include "sheets/header_boxes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vellidor::sheets {

// The registers: a whole test in one row of one table, with a single free-text result, kept by
// one window class configured by a row of this catalogue per member (fungal culture, secretion
// test, pathology diagnosis). The tool and its modality belong to the main window's dispatch
// table, found there by the window name, the right that governs the tool to the login's rights
// table; every register is placed with the day-list window's usual height cut.

// How a new record's number counts.
enum class RegisterNumbering {
    Daily,    // prefix + yymmdd + the serial of the day
    Monthly,  // prefix + yymm + the serial of the month
};

// One input of a register window, bound to a column of the register table.
using RegisterBox = HeaderBox;

// One member.
struct RegisterSpec {
    QString window{};
    QString caption{};
    // The member's test type (its prefix in examination_types.h); the catalogue fills table and prefix
    // from it, as from_test_type does for the sheets.
    QString type{};
    db::TableName table{};  // the type's header table
    QString prefix{};  // two letters
    RegisterNumbering numbering = RegisterNumbering::Daily;
    // The number box Text1(0) may be typed over while editing; 确认 then refuses a number that
    // another record of the table holds, with this message (%1: the number). Empty: the box only
    // shows the number, and a new record whose number another station has saved meanwhile takes
    // the next free one at 确认.
    QString taken_number_message{};
    // What 新增 writes besides the number and the report time.
    QString specimen{};  // sjcl; empty: none
    QString age_unit = QStringLiteral("岁");
    QString sex = QStringLiteral("男");
    TypedDateForm submission_form = TypedDateForm::MonthDayYear;
    db::TableName item_table{};  // the items of Combo(7) (jyxm, jydj, btmc); empty: none
    // Every input, in the order Enter walks them; Text1(7) holds the printed mark prt.
    QList<RegisterBox> boxes{};
    QList<grid::GridColumn> day_list_columns{};
    // The print: the designer, the caption of its result label L_JYJG set for every print
    // (nothing: the layout's own), the title label L_BT from the record's report title btmc as
    // read for the print (the title box Text1(9) shows it), and the heading l_gsmc: the
    // hospital's name in place of the laboratory's, without the telephone.
    QString report{};
    std::optional<QString> result_caption{};
    bool title_from_record = true;
    bool hospital_heading = false;
};

// Every member, in the order of the side bar.
const QList<RegisterSpec>& register_catalogue();
// The columns a member's window reads and writes: those of its boxes, then bgrq, and sfzj where
// it has an item list.
QStringList register_columns(const RegisterSpec& spec);

}  // namespace vellidor::sheets
