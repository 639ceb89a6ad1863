#pragma once

#include "platform/db/query.h"
#include "platform/db/table_name.h"
#include "platform/grid/grid_column.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace vellidor::settings {

// One header box Text1(index), bound to a field of the header row.
struct HeaderBox {
    int index = 0;
    QString field;
    int line = 0;         // the line of the header it stands on
    QString label;        // the label before it; empty: none (then accessible names it)
    QString label_name;   // objectName of that label, where the layout names it
    QString after;        // a label after it ("元")
    QString after_name;
    QString accessible;   // the box's accessible name when it has no label
    bool wide = false;    // takes the rest of its line
    bool number = false;  // holds an amount: a typed text must read as a number
    bool kind_code = false;  // the kind's code: shown to no one, never typed into
    QVariant new_value;   // what a new header row holds
};

// What the windows of both families share: a header row in boxes above a grid of list rows.
struct HeaderListSpec {
    QString window;        // window name: registry key and objectName
    QString caption;       // window caption
    QString grid_caption;  // caption bar over the grid's columns
    db::TableName header_table;  // the header rows' table; empty for a window without header
    db::TableName list_table;    // the list rows' table
    QList<HeaderBox> boxes;
    QList<grid::GridColumn> columns;
    int height_cut_twips = 400;  // placement over the work area
};

// A window of user-defined kinds (CustomKindSettingsForm): the kinds in code order, one at a time
// in the header boxes, the list rows of the current kind in the grid.
struct CustomKindSpec {
    HeaderListSpec layout;
    bool range_basis = false;  // 确认 sets each item's ts_yj from its filled ranges
    bool antibiotics = false;  // the name column drops down the antibiotic master list and fills the class
};

// An antibiotic list (AntibioticSettingsForm): an organism group's header and antibiotics with
// their breakpoints, or the antibiotic master list without header.
struct AntibioticListSpec {
    HeaderListSpec layout;
    QString drop_down_field;  // the grid column with the drop-down TD
    db::Query drop_down;      // the rows of Ado_XMcX
    bool fill_class = false;  // a name picked or typed in the name column takes its class from the master list
    bool reread_drop_down = false;  // 确认 reads the drop-down's rows again
};

const QList<CustomKindSpec>& custom_kind_catalogue();
const QList<AntibioticListSpec>& antibiotic_list_catalogue();
const CustomKindSpec* find_custom_kind(const QString& window);
const AntibioticListSpec* find_antibiotic_list(const QString& window);

// The antibiotics that the pick lists offer: those of the master list with a class, by class
// and then by their order.
db::Query antibiotic_master_source();

}  // namespace vellidor::settings
