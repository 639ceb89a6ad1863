#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace vellidor::grid {

// How a column shows a value that reads as a number; other values are shown as stored. The
// formats are the reports' named formats (format::format_number), so a figure reads the same in
// a grid and on paper.
enum class NumberFormat {
    None,           // as stored
    GeneralNumber,  // "General Number": the number, without trailing zeros
    Standard,       // "Standard": two decimals with thousands separators
    Currency,       // "Currency": the currency sign, thousands separators, two decimals
    Fixed2,         // "0.00" (or "Fixed"): two decimals, no separators
    Percent,        // "Percent": a hundred times the number, two decimals and '%'
};

// The format named as the grid's layouts name it; None for an empty or unknown name.
NumberFormat number_format_from_name(const QString& name);
// The format's text as format::format_number reads it; empty for None.
QString number_format_text(NumberFormat format);
// The text a cell shows for a stored value.
QString format_value(const QVariant& value, NumberFormat format);

// One column of a grid: what it shows and how.
struct GridColumn {
    QString caption;
    QString field;       // bound column of the data control's rows (any letter case)
    int width_twips = 0; // 0: the grid's default width
    bool hidden = false;
    bool locked = false; // never editable, whatever the grid allows
    NumberFormat format = NumberFormat::None;
    // Holds numbers: a typed text that is not a finite number (read as format::read_number does)
    // is refused and stays in its cell's editor; an empty text is no value.
    bool number = false;
    // Chosen from these entries alone, each stored as shown: the cell's editor is a closed list
    // (no typing), and a stored text outside it stays until an entry is chosen. Empty: typed.
    QStringList value_list{};
};

}  // namespace vellidor::grid
