#pragma once

// One way for tests to work a window as a user does: find its controls by their names, type,
// click, press keys, pick, tick, work a grid's cells, and answer the messages and dialogs it
// shows (through the dialogs seam, so nothing ever waits for a person).
//
// A control, entry or window the test names but the screen does not have ends the test program
// at once with a message saying what was missing and what there is instead: the test was
// written for another screen, and going on would only crash further down.

#include "platform/dialogs/dialogs.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace vellidor::grid {
class Grid;
}

namespace vellidor::test {

// ---- Finding

QWidget* find_widget(const QWidget* window, const QString& name, const QMetaObject& type);

// The child of window named name (its control name), of class T.
template <class T>
T* find(const QWidget* window, const QString& name) {
    return static_cast<T*>(find_widget(window, name, T::staticMetaObject));
}

// ---- Windows

// Opens the window registered under name as the main window does, and waits until it is the
// active window; modal ones return at once while the session fixture has modal blocking off.
QWidget* open(const QString& name, bool modal = false);

template <class T>
T* open(const QString& name, bool modal = false) {
    QWidget* w = open(name, modal);
    T* t = qobject_cast<T*>(w);
    if (!t) qFatal("window %s is no %s", qPrintable(name), T::staticMetaObject.className());
    return t;
}

// Shows a window made by the test itself and waits until it is the active window.
void show(QWidget* window);

// ---- Acting on controls

void click(QAbstractButton* button);
void click(const QWidget* window, const QString& button);
// The key goes to the widget as to the one holding the focus; it is given the focus first.
void press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Keys as a keyboard gives them, each to the widget holding the focus at that moment (what the
// key set going, a queued move of the focus, say, is done before the next).
void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void keys(const QString& text);  // Latin text
// Replaces what the box holds, as a user does: into the box, select all, delete, type. Latin
// text is keyed; other text (Chinese) is committed as an input method commits it.
void type(QLineEdit* box, const QString& text);
void type(QComboBox* combo, const QString& text);  // an editable combo box
void type(QPlainTextEdit* box, const QString& text);  // a box of several lines
// Opens the list (unless a click has opened it) and chooses the first entry showing text.
void pick(QComboBox* combo, const QString& text);
// Clicks the tab at index of the window's tab widget (SSTab1 unless named) and checks it is shown.
void show_tab(const QWidget* window, int index, const QString& tabs = QStringLiteral("SSTab1"));
// Makes window the active window again after a list, a window of its own, has closed.
void take_back_activation(QWidget* window);
// Clicks the check box when it is not already as wanted; a box that does not change (disabled)
// fails the test.
void tick(QAbstractButton* check, bool on);

// The first node showing text, anywhere in the tree (nullptr when there is none).
QTreeWidgetItem* find_item(QTreeWidget* tree, const QString& text);
void click_item(QTreeWidget* tree, const QString& text);
void click_item(QListWidget* list, const QString& text);

// ---- Grids

// Clicks the cell; on the current cell it only gives the grid the focus, since a click there
// would start Qt's delayed editing.
void click_cell(grid::Grid* grid, int row, int column);
// Clicks the row's record selector (its header), as a user does before pressing Delete.
void select_row(grid::Grid* grid, int row);
// F2 on the current cell: its editor, or nullptr when the cell takes no typing.
QWidget* edit_cell(grid::Grid* grid);

enum class Commit { Enter, Tab, None };
// Types into the current cell (replacing what it held) and hands the text in with the key; a
// cell that takes no typing is left as it is.
void type_in_cell(grid::Grid* grid, const QString& text, Commit commit = Commit::Enter);
void type_cell(grid::Grid* grid, int row, int column, const QString& text, Commit commit = Commit::Enter);
// Empties the cell as a user does: its text selected, Backspace, Enter.
void empty_cell(grid::Grid* grid, int row, int column);
// Picks text from the cell's drop-down list.
void pick_cell(grid::Grid* grid, int row, int column, const QString& text);
// What the grid shows: a cell's text, and its lines (the new-row line among them).
QString cell_text(grid::Grid* grid, int row, int column);
int row_count(grid::Grid* grid);
// The texts of one column from the top row down, the new-row line among them.
QStringList column_of(grid::Grid* grid, int column);
// The text in column of the line the grid marks current; "-" where it marks none.
QString current_text(grid::Grid* grid, int column);

// ---- What the user sees

// A box with text as it is painted, its frame left out: the colour most of it shows (its
// background) and the colour of its text, the one standing out most from that background.
struct Painted {
    QColor background;
    QColor text;
    // The contrast of the two as WCAG reckons it: from 1 (the same) to 21 (black on white).
    double contrast() const;
};
Painted painted(QWidget* box);
double contrast(const QColor& a, const QColor& b);

// Whether the widget holding the focus shows it: its picture while it holds the focus differs
// from its picture once the focus has left it (a widget can hold the focus and show nothing).
// The focus is given back to it.
bool shows_focus(QWidget* focused);

// ---- Messages and dialogs

// The answer the next message box gets (with none given: OK, or No where it asks).
void answer_next_message(dialogs::Answer answer);
// The text the next input box gets; nothing is the user cancelling.
void answer_next_input(std::optional<QString> text);
// The file the next file dialog chooses; nothing is the user cancelling.
void answer_file_dialog(std::optional<QString> path);
// The text of the last message or dialog shown (empty when none was).
QString last_message();
// The message boxes shown since the fixture started, without the other dialogs.
QList<dialogs::seam::Shown> messages();

}  // namespace vellidor::test
