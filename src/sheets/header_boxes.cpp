/*
 * Turns a table of HeaderBox rows into the widgets of a header and connects them to a data
 * control. The small makers fill in the rows, build_header_boxes walks them once in order and
 * files each widget by kind and index, and bind later finds the widgets again through the same
 * table. So bind needs the table the boxes were built from, and an index has to be unique among
 * the combos, and among lines and memos together. A pick list is only carried along here: a combo
 * starts with its row's own entries and nothing else.
 */
#include "sheets/header_boxes.h"

#include "platform/datacontrol/datacontrol.h"
#include "sheets/sheet_widgets.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace vellidor::sheets {

HeaderBox text_box(int index, const char* column, const char* caption, int row, int cell, int span) {
    return {.kind = BoxKind::Text,
            .index = index,
            .column = QString::fromLatin1(column),
            .caption = QString::fromUtf8(caption),
            .row = row,
            .cell = cell,
            .span = span};
}

// Row and cell stay 0 and are not read for a memo, which is stacked outside the grid.
HeaderBox memo_box(int index, const char* column, const char* caption) {
    HeaderBox b = text_box(index, column, caption, 0, 0);
    b.kind = BoxKind::Memo;
    return b;
}

HeaderBox combo_box(int index, const char* column, const char* caption, int row, int cell, PickList list, int span) {
    HeaderBox b = text_box(index, column, caption, row, cell, span);
    b.kind = BoxKind::Combo;
    b.list = list;
    return b;
}

// The row of -1 is what marks a holder. Having no caption, it gets its name for accessibility
// instead.
HeaderBox holder_box(int index, const char* column, const char* name) {
    HeaderBox b = text_box(index, column, "", -1, 0);
    b.accessible_name = QString::fromUtf8(name);
    return b;
}

// Belongs directly after the age box in a table, because beside joins it to whichever box was laid
// just before it.
HeaderBox age_unit_box() {
    HeaderBox b = combo_box(0, "sy", "", 0, 2);
    b.beside = true;
    b.accessible_name = QStringLiteral("年龄单位");
    b.entries = {QStringLiteral("岁"), QStringLiteral("月"), QStringLiteral("天")};
    return b;
}

HeaderBox sex_box(int row, int cell) {
    HeaderBox b = combo_box(1, "xb", "性别", row, cell);
    b.entries = {QStringLiteral("男"), QStringLiteral("女")};
    return b;
}

// The list order is the Tab order, so the age unit stands right behind the age. The two boxes that
// vary are made with an empty text first and then given their QString, since text_box takes only
// char literals.
QList<HeaderBox> patient_header_boxes(const QString& diagnosis_field, const QString& submission_caption) {
    HeaderBox diagnosis = text_box(5, "", "临床诊断", 2, 2);
    diagnosis.column = diagnosis_field;
    HeaderBox submitted = text_box(6, "sjrq", "", 3, 2);
    submitted.caption = submission_caption;
    return {text_box(0, "jydh", "检验单号", 0, 0),
            text_box(1, "hzxm", "患者姓名", 0, 1),
            text_box(2, "nl", "年龄", 0, 2),
            age_unit_box(),
            sex_box(0, 3),
            combo_box(2, "bmmc", "病区名称", 1, 0, PickList::Wards),
            text_box(3, "blh", "病 例 号", 1, 1),
            combo_box(6, "sjcl", "送检材料", 1, 2, PickList::Specimens),
            combo_box(3, "sjys", "送检医生", 2, 0, PickList::WardDoctors),
            text_box(4, "bch", "病 床 号", 2, 1),
            diagnosis,
            combo_box(4, "jyz", "检 验 者", 3, 0, PickList::Testers),
            combo_box(5, "jdz", "校 对 者", 3, 1, PickList::Checkers),
            submitted};
}

// Gives nullptr for a box that was not built, as QHash::value returns a null pointer for an index
// it does not hold.
QWidget* HeaderBoxes::box(const HeaderBox& b) const {
    return b.kind == BoxKind::Combo ? static_cast<QWidget*>(combo.value(b.index)) : text.value(b.index);
}

QLineEdit* HeaderBoxes::line(int index) const { return qobject_cast<QLineEdit*>(text.value(index)); }

// The widget's real class picks the bind overload. A box that was not built fails all three casts
// and is passed over without a message.
void HeaderBoxes::bind(DataControl* data, const QList<HeaderBox>& boxes) const {
    for (const HeaderBox& b : boxes) {
        if (auto* l = qobject_cast<QLineEdit*>(box(b))) data->bind(l, b.column);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(box(b))) data->bind(memo, b.column);
        else if (auto* c = qobject_cast<QComboBox*>(box(b))) data->bind(c, b.column);
    }
}

HeaderBoxes build_header_boxes(QWidget* window, const QList<HeaderBox>& boxes, const HeaderLook& look) {
    HeaderBoxes made;
    auto* frame = new QFrame(window);
    made.frame = frame;
    frame->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(frame);
    QWidget* previous = nullptr;
    for (const HeaderBox& b : boxes) {
        QWidget* w = nullptr;
        if (b.kind == BoxKind::Combo) {
            auto* c = new QComboBox(frame);
            c->setObjectName(QStringLiteral("Combo_%1").arg(b.index));
            c->setEditable(true);  // every list also takes free text
            // Without this, Enter on typed text would add that text to the list.
            c->setInsertPolicy(QComboBox::NoInsert);
            c->addItems(b.entries);
            // Qt makes the first entry current when entries are added to an empty combo, so the
            // edit text is cleared to let the box start blank rather than with, say, 岁.
            c->setEditText(QString());
            made.combo.insert(b.index, c);
            w = c;
        } else if (b.kind == BoxKind::Memo) {
            auto* m = new QPlainTextEdit(window);
            m->setTabChangesFocus(true);  // Enter and Tab move on; a diagnosis is one paragraph
            m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            made.text.insert(b.index, m);
            w = m;
        } else {
            auto* t = new QLineEdit(frame);
            made.text.insert(b.index, t);
            w = t;
        }
        if (b.kind != BoxKind::Combo) w->setObjectName(QStringLiteral("Text1_%1").arg(b.index));
        style_box(w, b.points > 0 ? b.points : b.kind == BoxKind::Memo ? 14.25 : 11.25);
        if (!b.accessible_name.isEmpty()) w->setAccessibleName(b.accessible_name);

        // Leaves the loop before previous and inputs are touched, so a holder between two boxes
        // neither becomes the partner of a beside box nor counts as an input.
        if (b.row < 0) {
            // Read and written by the window, which shows or places it.
            w->setParent(window);
            made.holders << w;
            continue;
        }
        // A memo comes in here even without a caption, because this branch also makes the widget
        // that holds it under the header.
        if (!b.caption.isEmpty() || b.kind == BoxKind::Memo) {
            auto* label = new QLabel(b.caption, b.kind == BoxKind::Memo ? window : frame);
            label->setBuddy(w);
            if (b.kind == BoxKind::Memo) {
                auto* holder = new QWidget(window);
                auto* v = new QVBoxLayout(holder);
                v->setContentsMargins(0, 0, 0, 0);
                v->addWidget(label);
                v->addWidget(w, 1);
                made.memos << holder;
            } else {
                // Each cell is two grid columns, caption then box: cell 2 has its caption in
                // column 4 and its box from column 5.
                grid->addWidget(label, b.row, b.cell * 2, 1, b.label_columns);
            }
        }
        if (b.kind != BoxKind::Memo) {
            // With the age in cell 2, its line edit leaves column 5 and comes back there in a pair
            // with the unit. The column is worked out for a one-column caption, so the box before
            // must have label_columns 1 and the same row and cell.
            if (b.beside && previous) {
                // The cell of the box before: both side by side.
                auto* pair = new QHBoxLayout;
                pair->setSpacing(2);
                grid->removeWidget(previous);
                pair->addWidget(previous, 1);
                pair->addWidget(w, 1);
                grid->addLayout(pair, b.row, b.cell * 2 + 1);
            } else {
                // The box takes what its caption leaves of the span. Cell 0 with span 3 and a
                // one-column caption starts at column 1 and covers 3 * 2 - 1 = 5 columns; a
                // two-column caption would move it to column 2 and leave it 4.
                grid->addWidget(w, b.row, b.cell * 2 + b.label_columns, 1, b.span * 2 - b.label_columns);
            }
        }
        previous = w;
        made.inputs << w;
    }
    // Only the odd columns, 1, 3, 5 and 7, share spare width; the caption columns keep the width
    // they need.
    for (int c = 1; c < 8; c += 2) grid->setColumnStretch(c, 1);
    if (look.vertical_spacing >= 0) grid->setVerticalSpacing(look.vertical_spacing);
    if (look.margins) grid->setContentsMargins(*look.margins);
    // Measured after style_box has run, so the sample text is taken in the box's own font. A table
    // without a Text1(0) skips it.
    if (QWidget* number = made.text.value(0); number && !look.number_sample.isEmpty())
        number->setMinimumWidth(number->fontMetrics().horizontalAdvance(look.number_sample));
    return made;
}

}  // namespace vellidor::sheets
