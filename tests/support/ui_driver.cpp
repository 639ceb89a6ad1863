/*
 * Works windows with simulated mouse and keyboard events and reads back what they show. Widgets
 * are found by object name and class, then clicked, typed into or picked from; the grid helpers
 * first make a cell current and then work on the editor the view has open. A name that is not
 * there ends the run through qFatal, while an action that did not take effect is mostly recorded
 * with fail and the test goes on. Keys need a focused widget in an active window, so open and show
 * wait for the activation and pick restores it after a list has closed.
 */
#include "ui_driver.h"

#include "platform/datacontrol/datacontrol.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "platform/windows/windows.h"
#include "waits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>

namespace vellidor::test {

namespace {

// Names a widget in failure messages, by its class where it has no object name.
QString describe(const QWidget* w) {
    if (!w) return QStringLiteral("(none)");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Keys what a keyboard has keys for; the rest goes in as an input method commits it.
void enter_text(QWidget* target, const QString& text) {
    // Cuts the text into runs of ASCII and other characters and sends them in order: "ab李四1" goes
    // in as the keys a and b, one commit of 李四, then the key 1. An empty text sends nothing, so a
    // selection in the target stays as it was.
    int i = 0;
    while (i < text.size()) {
        const bool latin = text[i].unicode() < 128;
        int end = i;
        while (end < text.size() && (text[end].unicode() < 128) == latin) ++end;
        const QString run = text.mid(i, end - i);
        if (latin) {
            QTest::keyClicks(target, run);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(run);
            QApplication::sendEvent(target, &commit);
        }
        i = end;
    }
}

// Records a failure without leaving the caller, which has to return by itself where it cannot go
// on. The place reported is this line and not the test's, so the text must say which widget was
// meant.
void fail(const QString& what) { QTest::qFail(qPrintable(what), __FILE__, __LINE__); }

// Where a person clicks the button: a check box or an option on its box or its text, not in the
// empty room a wide layout cell leaves beside them (which takes no click); any other in its middle.
QPoint click_point(const QAbstractButton* button) {
    // The style works out the clickable part from the button's text and icon, so the option below
    // has to carry both.
    QStyle::SubElement taking;
    if (qobject_cast<const QRadioButton*>(button)) taking = QStyle::SE_RadioButtonClickRect;
    else if (qobject_cast<const QCheckBox*>(button)) taking = QStyle::SE_CheckBoxClickRect;
    else return button->rect().center();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    return button->style()->subElementRect(taking, &option, button).center();
}

}  // namespace

// ---- Finding

QWidget* find_widget(const QWidget* window, const QString& name, const QMetaObject& type) {
    if (!window) qFatal("no window to look for %s in", qPrintable(name));
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    QStringList names;
    QWidget* other_class = nullptr;
    for (QWidget* w : all) {
        const bool fits = type.cast(w) != nullptr;
        if (w->objectName() == name) {
            // Name and class must both fit. A widget with the name alone is remembered, so that
            // the message can tell a wrong class from a wrong name.
            if (fits) return w;
            other_class = w;
        }
        // Names starting with qt_ are those Qt gives to the inner parts of its own widgets; they
        // would only clutter the list.
        if (fits && !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) names << w->objectName();
    }
    if (other_class)
        qFatal("%s in %s is a %s, not a %s", qPrintable(name), qPrintable(describe(window)),
               other_class->metaObject()->className(), type.className());
    names.sort();
    names.removeDuplicates();
    qFatal("no %s named %s in %s; there are: %s", type.className(), qPrintable(name), qPrintable(describe(window)),
           qPrintable(names.join(QLatin1String(", "))));
}

// ---- Windows

QWidget* open(const QString& name, bool modal) {
    if (!windows::is_registered(name)) qFatal("no window is registered as %s", qPrintable(name));
    QWidget* w = windows::open_window(name, modal);
    if (!w) qFatal("window %s did not open", qPrintable(name));
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w, kWait)) qFatal("window %s did not become active", qPrintable(name));
    return w;
}

void show(QWidget* window) {
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, kWait)) qFatal("window %s did not become active", qPrintable(describe(window)));
}

// ---- Acting on controls

void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, click_point(button));
    // Runs what the click has queued before the caller looks at the result.
    QCoreApplication::processEvents();
}

void click(const QWidget* window, const QString& button) { click(find<QAbstractButton>(window, button)); }

// Moves the focus to the widget first where it is elsewhere; key() instead sends to whatever
// widget holds the focus.
void press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers) {
    if (!widget->hasFocus()) widget->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(widget, Qt::Key(key), modifiers);
    QCoreApplication::processEvents();  // what the key set going (a queued commit, say) is done
}

void key(int key, Qt::KeyboardModifiers modifiers) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) fail(QStringLiteral("no widget holds the focus for the key"));
    else QTest::keyClick(focus, Qt::Key(key), modifiers);
    QCoreApplication::processEvents();
}

void keys(const QString& text) {
    for (const QChar c : text) {
        // Asked anew for each character, since a key may move the focus.
        QWidget* focus = QApplication::focusWidget();
        if (!focus) {
            fail(QStringLiteral("no widget holds the focus for \"%1\"").arg(text));
            return;
        }
        // toLatin1 gives 0 for a character outside Latin-1, so text such as 李四 has to go in
        // through type().
        QTest::keyClick(focus, c.toLatin1());
    }
}

void type(QLineEdit* box, const QString& text) {
    box->setFocus(Qt::MouseFocusReason);
    // Selecting all and deleting clears the box by keys, so it ends empty when text is empty. No
    // Tab or Return follows: whatever the window does when the box is left has yet to happen.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    enter_text(box, text);
}

void type(QPlainTextEdit* box, const QString& text) {
    box->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    enter_text(box, text);
}

void type(QComboBox* combo, const QString& text) {
    // A combo box that only offers its list has no line edit; pick() is the way to set it.
    if (!combo->lineEdit()) qFatal("combo box %s takes no typing", qPrintable(describe(combo)));
    type(combo->lineEdit(), text);
}

void pick(QComboBox* combo, const QString& text) {
    // The whole text has to match, and of equal entries the first is taken.
    const int index = combo->findText(text, Qt::MatchExactly);
    if (index < 0) {
        QStringList entries;
        for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
        qFatal("combo box %s has no entry %s; it has: %s", qPrintable(describe(combo)), qPrintable(text),
               qPrintable(entries.join(QLatin1String(", "))));
    }
    // Taken before the choice, which may close a cell's editor and the combo box with it.
    QWidget* window = combo->window();
    // A list that is already open is used as it is, as when pick_cell comes here after a click
    // that opened it.
    if (!combo->view()->isVisible()) combo->showPopup();
    QAbstractItemView* list = combo->view();
    if (!QTest::qWaitFor([list] { return list->isVisible(); }, kWait))
        return fail(QStringLiteral("the list of %1 did not open").arg(describe(combo)));
    // This only moves the highlight; the Return key below chooses the entry. The index is built
    // from the combo box's own column and root, so that it also fits a model with several columns.
    list->setCurrentIndex(combo->model()->index(index, combo->modelColumn(), combo->rootModelIndex()));
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    take_back_activation(window);
}

void show_tab(const QWidget* window, int index, const QString& tabs) {
    auto* widget = find<QTabWidget>(window, tabs);
    QTest::mouseClick(widget->tabBar(), Qt::LeftButton, {}, widget->tabBar()->tabRect(index).center());
    // A disabled tab takes no click and leaves the old one showing, which is reported here.
    if (widget->currentIndex() != index)
        fail(QStringLiteral("%1 shows tab %2, not %3").arg(describe(widget)).arg(widget->currentIndex()).arg(index));
}

// A list is a window of its own; the offscreen platform does not hand the activation back when it
// closes, as a desktop does.
void take_back_activation(QWidget* window) {
    if (QApplication::activeWindow() == window) return;
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, kWait)) fail(QStringLiteral("%1 did not become active again").arg(describe(window)));
}

void tick(QAbstractButton* check, bool on) {
    // A click would turn the right state into the wrong one, so a box already in it is left alone.
    if (check->isChecked() == on) return;
    click(check);
    // Catches a disabled box, and an option of an exclusive group, which a click cannot switch
    // off.
    if (check->isChecked() != on) fail(QStringLiteral("%1 did not take the click").arg(describe(check)));
}

QTreeWidgetItem* find_item(QTreeWidget* tree, const QString& text) {
    // Searches the first column at every depth; of several nodes with the same text the first
    // found is taken.
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

void click_item(QTreeWidget* tree, const QString& text) {
    // A node in a closed branch has no rectangle to click, so the branches are opened and the node
    // scrolled into view first.
    tree->expandAll();
    QTreeWidgetItem* node = find_item(tree, text);
    if (!node) qFatal("no node %s in %s", qPrintable(text), qPrintable(describe(tree)));
    tree->scrollToItem(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
}

void click_item(QListWidget* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty()) qFatal("no entry %s in %s", qPrintable(text), qPrintable(describe(list)));
    list->scrollToItem(found.first());
    // The click goes to the viewport because item rectangles are measured in its coordinates, not
    // in those of the list's frame.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
}

// ---- Grids

void click_cell(grid::Grid* grid, int row, int column) {
    auto* view = grid->view();
    const QModelIndex cell = view->model()->index(row, column);
    if (!cell.isValid()) qFatal("%s has no cell (%d, %d)", qPrintable(describe(grid)), row, column);
    // A cell that is already current gets the focus but no click, so callers cannot count on what
    // a click would set going, such as an opened list.
    if (view->currentIndex() == cell) {
        view->setFocus();
        return;
    }
    view->scrollTo(cell);
    const QRect r = view->visualRect(cell);
    // A hidden row or column has no rectangle, and so no place to click.
    if (!r.isValid()) return fail(QStringLiteral("cell (%1, %2) is not shown").arg(row).arg(column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

void select_row(grid::Grid* grid, int row) {
    auto* view = grid->view();
    QHeaderView* header = view->verticalHeader();
    if (row < 0 || row >= header->count()) qFatal("%s has no row %d", qPrintable(describe(grid)), row);
    view->scrollTo(view->model()->index(row, 0));
    // The middle of the row's header section, measured after the scrolling: a row 20 pixels high
    // that begins at 40 is clicked at y = 50.
    const int y = header->sectionViewportPosition(row) + header->sectionSize(row) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->width() / 2, y));
}

QWidget* edit_cell(grid::Grid* grid) {
    // Returns null where F2 has opened no editor; callers have to allow for that.
    press(grid->view(), Qt::Key_F2);
    return grid->view()->open_editor();
}

void type_in_cell(grid::Grid* grid, const QString& text, Commit commit) {
    // A click on a cell that picks from a list has opened its editor, with the list, already:
    // the user types into the box, which the typing closes the list for.
    QWidget* editor = grid->view()->open_editor();
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->view()->isVisible()) {
        // The list is a window of its own, so the grid's window must be active again before the
        // box can take the keys.
        combo->hidePopup();
        take_back_activation(grid->window());
        combo->setFocus(Qt::OtherFocusReason);
    }
    if (!editor) editor = edit_cell(grid);
    // Nothing is typed and no failure recorded where no editor opens, so a test has to check the
    // cell's text itself.
    if (!editor) return;
    QLineEdit* line = qobject_cast<QLineEdit*>(editor);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) line = combo->lineEdit();
    // With the old text selected, the first character typed replaces it. An empty text types
    // nothing and leaves the selection standing.
    if (line) line->selectAll();
    enter_text(editor, text);
    if (commit == Commit::None) return;
    QTest::keyClick(editor, commit == Commit::Tab ? Qt::Key_Tab : Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor hands its text in once the key is done
}

void type_cell(grid::Grid* grid, int row, int column, const QString& text, Commit commit) {
    click_cell(grid, row, column);
    type_in_cell(grid, text, commit);
}

void empty_cell(grid::Grid* grid, int row, int column) {
    type_cell(grid, row, column, QString(), Commit::None);  // the text selected
    QWidget* editor = edit_cell(grid);
    if (!editor) qFatal("cell (%d, %d) of %s takes no typing", row, column, qPrintable(describe(grid)));
    // An empty text sends no key that could delete anything, so Backspace takes out the old text
    // and Return commits the empty cell.
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

void pick_cell(grid::Grid* grid, int row, int column, const QString& text) {
    click_cell(grid, row, column);
    // The click opens the list of a cell open to changes.
    auto* combo = qobject_cast<QComboBox*>(grid->view()->open_editor());
    // No list is open if the cell was current before and got no click; F2 then opens the editor.
    if (!combo) combo = qobject_cast<QComboBox*>(edit_cell(grid));
    if (!combo) qFatal("cell (%d, %d) of %s has no drop-down list", row, column, qPrintable(describe(grid)));
    pick(combo, text);
}

QString cell_text(grid::Grid* grid, int row, int column) {
    // Reads the display text from the model, so what is typed in an open editor but not yet handed
    // in does not show here.
    return grid->view()->model()->index(row, column).data().toString();
}

int row_count(grid::Grid* grid) { return grid->view()->model()->rowCount(); }

QStringList column_of(grid::Grid* grid, int column) {
    QStringList out;
    for (int r = 0; r < row_count(grid); ++r) out << cell_text(grid, r, column);
    return out;
}

QString current_text(grid::Grid* grid, int column) {
    const QModelIndex current = grid->view()->currentIndex();
    // The dash tells a grid without a current cell from one whose current cell is empty.
    return current.isValid() ? cell_text(grid, current.row(), column) : QStringLiteral("-");
}

// ---- Messages and dialogs

void answer_next_message(dialogs::Answer answer) { dialogs::seam::answer(answer); }
void answer_next_input(std::optional<QString> text) { dialogs::seam::answer_input(std::move(text)); }
void answer_file_dialog(std::optional<QString> path) { dialogs::seam::answer_file(std::move(path)); }
QString last_message() { return dialogs::seam::last_text(); }

// Leaves out what the seam has recorded of other kinds, so a test can count messages alone.
QList<dialogs::seam::Shown> messages() {
    QList<dialogs::seam::Shown> out;
    for (const auto& s : dialogs::seam::shown())
        if (s.kind == QLatin1String("message")) out << s;
    return out;
}

// ---- What the user sees

namespace {

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted, green
// the most. Black gives 0 and white 1.
double luminance(const QColor& c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

// The WCAG contrast ratio. The lighter colour is always on top, so the order of the arguments does
// not matter: black and white give 1.05 / 0.05 = 21, two equal colours 1.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double Painted::contrast() const { return test::contrast(background, text); }

// Takes the most frequent colour as the background and the one that stands out most against it as
// the text. The blended shades at the edges of letters lie between the two and so lose to the full
// text colour.
Painted painted(QWidget* box) {
    const QImage image = box->grab().toImage();
    // The frame and its shading stay outside a few pixels in from the edge.
    const QRect inside = image.rect().adjusted(3, 3, -3, -3);
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y)];
    Painted p;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            p.background = QColor(it.key());
        }
    // Starting from the background gives a contrast of 1 where the box shows a single colour, as
    // an empty one does.
    p.text = p.background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (contrast(QColor(it.key()), p.background) > contrast(p.text, p.background)) p.text = QColor(it.key());
    return p;
}

// Compares pictures of the widget with and without the focus; a single differing pixel is enough.
// The widget really loses the focus for a moment, so its handlers for leaving and entering run
// before the result comes back.
bool shows_focus(QWidget* focused) {
    if (!focused || !focused->hasFocus()) {
        fail(QStringLiteral("%1 holds no focus to show").arg(describe(focused)));
        return false;
    }
    const QImage with = focused->grab().toImage();
    focused->clearFocus();
    const QImage without = focused->grab().toImage();
    focused->setFocus(Qt::OtherFocusReason);
    return with != without;
}

}  // namespace vellidor::test
