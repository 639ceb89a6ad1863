/*
 * Opens a real result sheet window, has the header builder make a second header from a table of
 * boxes, and compares the two as text. The table comes from sheet_boxes, whose two flags must
 * match the window being opened. Both headers go through describe, which turns a widget tree into
 * lines that can be compared one by one, with place_in supplying the grid positions. A difference
 * in layout, caption, font, entries or tab order therefore shows up as a differing line, except
 * for the printed mark, whose line is cut short before the comparison.
 */
#include "reports/register_reports.h"
#include "session_fixture.h"
#include "sheets/header_boxes.h"
#include "sheets/window_registration.h"
#include "sheets/result_sheet_window.h"
#include "ui_driver.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QtTest>

using namespace vellidor;
using sheets::BoxKind;
using sheets::HeaderBox;
using sheets::PickList;

namespace {

// Captions hold Chinese text and must be decoded as UTF-8; the column names are plain ASCII, so
// Latin-1 is enough for them.
HeaderBox box(BoxKind kind, int index, const char* column, const char* caption, int row, int cell) {
    return {.kind = kind,
            .index = index,
            .column = QString::fromLatin1(column),
            .caption = QString::fromUtf8(caption),
            .row = row,
            .cell = cell};
}
HeaderBox text(int index, const char* column, const char* caption, int row, int cell) {
    return box(BoxKind::Text, index, column, caption, row, cell);
}
HeaderBox combo(int index, const char* column, const char* caption, int row, int cell,
                PickList list = PickList::Fixed) {
    HeaderBox b = box(BoxKind::Combo, index, column, caption, row, cell);
    b.list = list;
    return b;
}

// The result sheets' header as a box table: the fourteen boxes, then the organism or the kind.
QList<HeaderBox> sheet_boxes(bool susceptibility, bool custom_kind) {
    // The unit has the same row and cell as the 年龄 text box, and beside marks it as sharing that
    // place. Its caption is empty, so the accessible name is what identifies it.
    HeaderBox unit = combo(0, "sy", "", 0, 2);
    unit.beside = true;
    unit.entries = {"岁", "月", "天"};
    unit.accessible_name = "年龄单位";
    HeaderBox sex = combo(1, "xb", "性别", 0, 3);
    sex.entries = {"男", "女"};
    // Text and combo indexes count separately, so Text1_0 and Combo_0 both exist. The list runs by
    // row and cell, not by index: combo 6 stands in row 1, ahead of combo 3 in row 2.
    QList<HeaderBox> boxes{text(0, "jydh", "检验单号", 0, 0),
                           text(1, "hzxm", "患者姓名", 0, 1),
                           text(2, "nl", "年龄", 0, 2),
                           unit,
                           sex,
                           combo(2, "bmmc", "病区名称", 1, 0, PickList::Wards),
                           text(3, "blh", "病 例 号", 1, 1),
                           combo(6, "sjcl", "送检材料", 1, 2, PickList::Specimens),
                           combo(3, "sjys", "送检医生", 2, 0, PickList::WardDoctors),
                           text(4, "bch", "病 床 号", 2, 1),
                           text(5, susceptibility ? "hyh" : "lczd", "临床诊断", 2, 2),
                           combo(4, "jyz", "检 验 者", 3, 0, PickList::Testers),
                           combo(5, "jdz", "校 对 者", 3, 1, PickList::Checkers),
                           text(6, "sjrq", susceptibility ? "采取日期" : "送检时间", 3, 2)};
    if (susceptibility) {
        // Organism and kind both use combo index 7 at row 4, cell 0, so a table can hold only one
        // of them; no data row sets both flags.
        HeaderBox organism = combo(7, "jm", "菌    名", 4, 0);
        organism.span = 4;
        boxes << organism;
    }
    if (custom_kind) {
        HeaderBox kind = combo(7, "jyxm_ms", "按\"新增\"后,请选择检验项目种类:", 4, 0);
        kind.span = 3;
        kind.label_columns = 2;
        boxes << kind;
    }
    // Row -1 lies outside the rows 0 to 4 that the other boxes use. With the mark the table has 15
    // entries, or 16 with an organism or kind, one more than the inputs the test expects.
    HeaderBox mark = text(7, "prt", "", -1, 0);
    mark.accessible_name = "印否";
    mark.points = 9.75;
    return boxes << mark;
}

// The anchors matter because findChildren accepts a partial match: without them, a longer name
// that merely contains such a part would be listed as a box.
const QRegularExpression kBoxName(QStringLiteral("^(Text1|Combo)_\\d+$"));

// Where a widget stands in a grid: its cell and spans, or the cell of the pair it is part of.
QString place_in(QGridLayout* grid, QWidget* w) {
    // A null grid skips the loop and gives "-", the same answer as for a widget that is not in the
    // grid.
    for (int i = 0; grid && i < grid->count(); ++i) {
        int row, column, rows, columns;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        QLayoutItem* item = grid->itemAt(i);
        QString at = QString("%1,%2 %3x%4").arg(row).arg(column).arg(rows).arg(columns);
        if (item->widget() == w) return at;
        // Looks one layout deep. The second widget of a pair at row 0, column 5 reads "0,5 1x1
        // #1".
        if (QLayout* pair = item->layout())
            for (int k = 0; k < pair->count(); ++k)
                if (pair->itemAt(k)->widget() == w) return at + QString(" #%1").arg(k);
    }
    return "-";
}

// What a user and a screen reader meet in a header: each box's class, caption, name, place,
// font, entries, and the order Tab walks them; the grid's spacing and margins.
QStringList describe(QWidget* window, QWidget* frame) {
    // The frame must already be laid out by a QGridLayout, as the lines below use it directly.
    auto* grid = qobject_cast<QGridLayout*>(frame->layout());
    QStringList out;
    out << QString("spacing %1 margins %2,%3,%4,%5")
               .arg(grid->verticalSpacing())
               .arg(grid->contentsMargins().left())
               .arg(grid->contentsMargins().top())
               .arg(grid->contentsMargins().right())
               .arg(grid->contentsMargins().bottom());
    for (int c = 0; c < grid->columnCount(); ++c) out << QString("stretch %1: %2").arg(c).arg(grid->columnStretch(c));
    // A label knows its buddy but a box does not know its label, so the links are turned round
    // here. If two labels name one box, the later one found is kept.
    QHash<QWidget*, QLabel*> buddies;
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->buddy()) buddies.insert(l->buddy(), l);
    QStringList order;
    QWidget* w = window;
    // The focus chain is a ring through all the window's widgets, whatever their focus policy, so
    // the walk ends on returning to the window. The test comes last because w starts out as the
    // window itself.
    do {
        w = w->nextInFocusChain();
        if (kBoxName.match(w->objectName()).hasMatch()) order << w->objectName();
    } while (w != window);
    out << "tab: " + order.join(' ');
    QList<QWidget*> boxes;
    for (QWidget* b : window->findChildren<QWidget*>(kBoxName)) boxes << b;
    // findChildren follows the order of the widget tree, which may differ between the two windows;
    // sorting by name lines up the same boxes.
    std::sort(boxes.begin(), boxes.end(),
              [](QWidget* a, QWidget* b) { return a->objectName() < b->objectName(); });
    for (QWidget* b : boxes) {
        QString line = QString("%1 %2 in %3 '%4' [%5] at %6 font %7 min %8")
                           .arg(b->objectName(), b->metaObject()->className(),
                                b->parentWidget() == frame ? "frame" : "window",
                                buddies.contains(b) ? buddies[b]->text() : QString(), b->accessibleName(),
                                place_in(grid, b))
                           .arg(b->font().pointSizeF())
                           .arg(b->minimumWidth());
        if (QLabel* l = buddies.value(b)) line += " label at " + place_in(grid, l);
        if (auto* c = qobject_cast<QComboBox*>(b)) {
            QStringList entries;
            for (int i = 0; i < c->count(); ++i) entries << c->itemText(i);
            line += QString(" entries %1 shows '%2' editable %3").arg(entries.join('/'), c->currentText()).arg(c->isEditable());
        }
        out << line;
    }
    return out;
}

}  // namespace

// The header builder makes, from a table, the header the result sheets make by hand: the same
// widgets, names, captions, places and tab order.
class TestHeaderBoxes : public QObject {
    Q_OBJECT

    test::SessionFixture f;

private slots:
    void initTestCase() {
        sheets::register_sheet_windows();
        reports::register_report_designers();
    }
    // Qt Test runs init and cleanup around every data row, so each window is opened in a session
    // of its own.
    void init() { f.start(); }
    void cleanup() { f.finish(); }

    void a_sheet_header_from_a_table_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("susceptibility");
        QTest::addColumn<bool>("custom_kind");
        QTest::newRow("panel") << "SH_GGJY_DJb" << false << false;
        QTest::newRow("susceptibility") << "Vs_FFXYm_DjB" << true << false;
        QTest::newRow("custom kind") << "SH_ZdY_Jy_DjB" << false << true;
    }
    void a_sheet_header_from_a_table() {
        QFETCH(QString, window);
        QFETCH(bool, susceptibility);
        QFETCH(bool, custom_kind);
        auto* sheet = test::open<sheets::ResultSheetWindow>(window);
        // The sheet's header frame is reached through the number box, whose parent it is.
        QWidget* sheet_frame = test::find<QLineEdit>(sheet, "Text1_0")->parentWidget();

        QWidget built;
        // Spacing and margins come out in the first line of the description, here "spacing 2
        // margins 6,4,6,4", and so must equal the sheet's own.
        sheets::HeaderLook look{.number_sample = "SB000000000000", .vertical_spacing = 2, .margins = QMargins(6, 4, 6, 4)};
        const sheets::HeaderBoxes made = sheets::build_header_boxes(&built, sheet_boxes(susceptibility, custom_kind), look);
        QCOMPARE(made.holders.size(), 1);
        QCOMPARE(made.inputs.size(), susceptibility || custom_kind ? 15 : 14);

        QStringList expected = describe(sheet, sheet_frame);
        QStringList got = describe(&built, made.frame);
        // The sheet lays its printed mark by its buttons, wider than it is by itself.
        const auto without_mark = [](QStringList lines) {
            // Cutting at " at " drops the mark's place, font and minimum width but keeps its
            // class, parent, caption and accessible name. Its turn in the "tab:" line is still
            // compared. The space after Text1_7 keeps a name such as Text1_70 from matching.
            for (QString& l : lines)
                if (l.startsWith("Text1_7 ")) l = l.section(" at ", 0, 0);
            return lines;
        };
        QCOMPARE(without_mark(got), without_mark(expected));
    }
};

QTEST_MAIN(TestHeaderBoxes)
#include "tst_header_boxes.moc"
