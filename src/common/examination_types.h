#pragma once

#include "platform/db/table_name.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vellidor {

// The test types of the system: one row per kind of registered sheet, with the prefix of its test
// numbers, the name its sheet stores in jyxm_ms, its tables and the consolidated table its header
// rows are copied into. The window that writes them names its type in its own catalogue row. The statistics count by the display
// name, the record queries choose tables and reprint designer by it, the copies read the tables
// in catalogue order. Every other list of these facts is checked against this one.

// The consolidated statistics tables a header row is copied into.
enum class Consolidated {
    General,       // hz_sftj_rpt: every section but microbiology and pathology
    Microbiology,  // vs_ZHTJ_RpT: susceptibility sheets, culture and secretion registers
    None,          // the pathology register is counted by its own query
};

// The line of clinical meaning (Ls_YY) a print of a type's sheet hands to its designer, whichever
// window prints it (its own, a record query, a case analysis).
enum class ClinicalMeaning {
    None,       // the designer has no such line; nothing is set
    Blank,      // an empty line
    FiveItems,  // asked for at 打印: the interpretation of a sheet of exactly five rows
    Series,     // asked for at 打印: the interpretation of the first five of five or more rows
};

// The columns a test type's header table holds.
enum class HeaderLayout {
    Section,         // the 18 columns of a sheet header (jydh .. prt)
    Susceptibility,  // the same with hyh in place of lczd, and jm: 19 columns
    Register,        // the 18 with btmc and jyjg: header and single result in one row, 20 columns
    Pathology,       // the pathology register's own columns, no jyxm_ms
};

struct TestType {
    QString prefix;        // the two letters every test number of the type begins with
    QString display_name;  // jyxm_ms a new sheet stores; empty where the user's choice names it
    db::TableName header_table;
    db::TableName result_table;  // empty for the one-table registers
    HeaderLayout layout = HeaderLayout::Section;
    Consolidated consolidated = Consolidated::General;
    int copy_place = 0;    // place among the copy sources of its consolidated table, from 1
    // The designer the cross-section record query reprints the sheet with; empty where the type is
    // reprinted by a record query of its own.
    QString reprint_report;
    ClinicalMeaning clinical_meaning = ClinicalMeaning::None;
    // The title (L_BT) a print of the type's sheet sets on its designer, whichever window prints
    // it (its own, a record query, a case analysis), since other prints title the shared designer
    // their own way; none where the print keeps the designer's own.
    std::optional<QString> print_title = std::nullopt;

    bool has_fixed_name() const { return !display_name.isEmpty(); }
};

// Every test type, in the copy order of the consolidated tables (general, then microbiology,
// then pathology).
const QList<TestType>& test_types();

// The type of this prefix (exact letters). A prefix of no type throws std::logic_error naming the
// catalogue that asked, so a catalogue row of an unknown type stops its catalogue when first built.
const TestType& test_type(const QString& prefix, const char* catalogue);
// The type whose prefix begins the test number (letter case counts, as the sheets write it);
// nullptr for a number of no known type.
const TestType* test_type_of_number(const QString& jydh);
// The type with this fixed display name (exact text); nullptr for a chosen or unknown name.
const TestType* test_type_by_display_name(const QString& name);
// The type whose header table this is, in any letter case (as the database matches names).
const TestType* test_type_by_header_table(const QString& table);

// The consolidated table's name, and the test types copied into it in copy order.
QString consolidated_table(Consolidated which);
QList<const TestType*> copy_sources(Consolidated which);
// The columns of a consolidated table: those of every header layout copied into it.
const QStringList& consolidated_columns(Consolidated which);
// The columns a header table of the layout holds, in their stored order.
const QStringList& header_layout_columns(HeaderLayout layout);

}  // namespace vellidor
