#pragma once

#include <QHash>
#include <QList>
#include <QMargins>
#include <QString>
#include <QStringList>
#include <optional>

class QComboBox;
class QLineEdit;
class QWidget;

namespace vellidor {
class DataControl;
}

namespace vellidor::sheets {

// The header of a sheet or register window, built from a table of its boxes: each box bound to
// a column of the header table, with its caption label as its buddy, laid on a grid of rows of
// four cells (a caption and a box each).

// Where a combo box takes its entries from.
enum class PickList {
    Fixed,         // the box's own entries
    Wards,         // sys_bmsz; a pick refills the WardDoctors box
    WardDoctors,   // sys_sjys of the picked ward
    Testers,       // staff whose duty holds 检
    Checkers,      // staff whose duty holds 校
    Specimens,     // SYS_CLSZ
    Items,         // the register's item list; a pick copies the item's fee and report title
    SendingUnits,  // the units already stored in the register; a pick refills the UnitDoctors box
    UnitDoctors,   // the doctors already stored with the picked unit
};

enum class BoxKind {
    Text,   // one line, Text1(index)
    Memo,   // several lines with a scroll bar, Text1(index); Enter moves on as in every box
    Combo,  // Combo(index): a list that also takes typed text
};

// One box of a header, bound to a column of the header table.
struct HeaderBox {
    BoxKind kind = BoxKind::Text;
    int index = 0;
    QString column{};
    QString caption{};  // the label before it (above a memo); empty: none
    // Where it stands: a row of the header and a cell of four across it, spanning cells; a box
    // with beside set shares the cell of the box before it (the age unit by the age). Memos
    // stand under the header in their order. A row of -1 is a holder: not laid in the header,
    // and no input; the window shows or places it.
    int row = 0;
    int cell = 0;
    int span = 1;
    bool beside = false;
    PickList list = PickList::Fixed;
    QStringList entries{};  // PickList::Fixed
    // The name a box without a caption is known by (a holder, the age unit).
    QString accessible_name{};
    // The grid columns its caption takes of its cells (a long caption takes two); the box the rest.
    int label_columns = 1;
    // The font size; 0: 11.25 points, 14.25 for a memo.
    qreal points = 0;
};

// What differs in the look of the headers.
struct HeaderLook {
    QString number_sample{};  // Text1(0) is at least as wide as this text; empty: no minimum
    int vertical_spacing = -1;  // between the rows; -1: the style's
    std::optional<QMargins> margins{};
};

// Rows of a box table, as the tables write them.
HeaderBox text_box(int index, const char* column, const char* caption, int row, int cell, int span = 1);
HeaderBox memo_box(int index, const char* column, const char* caption);
HeaderBox combo_box(int index, const char* column, const char* caption, int row, int cell,
                    PickList list = PickList::Fixed, int span = 1);
// A holder, known by name.
HeaderBox holder_box(int index, const char* column, const char* name);
// The age unit Combo(0), beside the age; the sex Combo(1).
HeaderBox age_unit_box();
HeaderBox sex_box(int row, int cell);

// The fourteen boxes of a patient's test header that the result sheets and the test registers
// share, in the order Tab and Enter walk them, with 临床诊断 Text1(5) bound to diagnosis_field
// and the submission time Text1(6) captioned submission_caption.
QList<HeaderBox> patient_header_boxes(const QString& diagnosis_field = QStringLiteral("lczd"),
                                      const QString& submission_caption = QStringLiteral("送检时间"));

// The boxes made from a table.
struct HeaderBoxes {
    QWidget* frame = nullptr;     // the header's frame, to lay into the window
    QList<QWidget*> inputs;       // the boxes laid in the header or under it, in the table's order
    QList<QWidget*> memos;        // each memo with its caption above, to lay under the header in order
    QList<QWidget*> holders;      // the holders, children of the window, in the table's order
    QHash<int, QWidget*> text;    // Text1(index): a line or a memo box
    QHash<int, QComboBox*> combo; // Combo(index)

    QWidget* box(const HeaderBox& b) const;
    QLineEdit* line(int index) const;  // Text1(index) where it is one line; else nullptr
    // Binds each box of the table to its column.
    void bind(DataControl* data, const QList<HeaderBox>& boxes) const;
};

// Makes the boxes of the table, in its order (the order Tab walks them), in a frame on window.
HeaderBoxes build_header_boxes(QWidget* window, const QList<HeaderBox>& boxes, const HeaderLook& look = {});

}  // namespace vellidor::sheets
