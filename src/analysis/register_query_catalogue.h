#pragma once

#include "platform/db/table_name.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vellidor::analysis {

// The record queries that each work on the tables of one kind of sheet or register: the
// biochemistry and immunology user-defined tests (header and result rows), the culture and
// secretion registers (one row per test, two registers to choose from) and the pathology
// register. One window class serves them all; a member is one row of register_query_members().

// A box of the record panel, bound to a column of the list's current row.
struct PanelField {
    enum class Kind { Text, Combo, Lines };
    // The pick list a combo box offers.
    enum class List { None, AgeUnits, Sexes, Wards, Doctors, Testers, Checkers, Materials };
    QString control;  // Text1_N or Combo_N
    QString caption;  // the label before it; empty for a box without one
    QString column;
    Kind kind = Kind::Text;
    List list = List::None;
};

// The entries of a pick list that never changes (the age's units, the sexes); none for a list
// read from the database.
QStringList fixed_entries(PanelField::List list);

// A register the window can search; most members have one.
struct RegisterKind {
    QString option;          // the option button's control name; empty with a single kind
    QString option_caption;
    QString prefix;          // the test type's prefix in test_types()
    QString result_caption;  // the caption over the result text, and the print's L_JYJG
};

enum class ResultGrid { None, Numeric, Qualitative };

// How a member reprints the current record.
enum class RegisterPrint {
    ResultSheet,  // through a result-sheet designer, titled by the kind's settings row
    TextResult,   // the one-row text-result sheet, titled by the record's own btmc
    Pathology,    // the pathology sheet; marks the record printed when the preview closes
};

struct RegisterQueryMember {
    QString window;
    QString caption;
    QList<RegisterKind> kinds;
    QList<PanelField> fields;
    ResultGrid results = ResultGrid::None;
    QString grid_caption;
    // The search criteria's captions: ward (or sending unit), doctor, patient.
    QString ward_caption = QStringLiteral("病区名称：");
    QString doctor_caption = QStringLiteral("送检医生：");
    QString patient_caption = QStringLiteral("患者姓名：");
    // The column the ward criterion compares and the pick lists read.
    QString ward_column = QStringLiteral("bmmc");
    // Where the criteria's pick lists come from: the reference tables and this consolidated
    // table's patients, or (empty) the register's own stored values.
    db::TableName patients_table;
    QString order;  // ORDER BY of the list: columns from this row only
    RegisterPrint print = RegisterPrint::ResultSheet;
    QString report;          // the designer
    db::TableName title_table;     // the kind settings whose btmc titles the print (ResultSheet)
    bool statistics = false;  // CMD_Tj "统计": the count by sending unit and doctor
};

const QList<RegisterQueryMember>& register_query_members();

}  // namespace vellidor::analysis
