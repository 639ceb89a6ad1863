#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/dbfiles/db_error.h"

class QBoxLayout;
class QComboBox;
class QPushButton;
class QWidget;

namespace vellidor {

class DataControl;
// The one way a window shows a database failure of one of its handlers: the error's
// description over the window, through the dialogs.
void report_failure(const db::DbError& error, QWidget* window);

// Runs one step of a handler or of a widget's event: a database failure is shown over the window
// and goes no further (never out through a signal). True when the step ran to its end.
template <class Step>
bool guarded(QWidget* window, Step&& step) {
    try {
        step();
        return true;
    } catch (const db::DbError& e) {
        report_failure(e, window);
        return false;
    }
}

// The system beep at the ends of the navigation; counted so tests can see it.
void system_beep();
int beep_count();

// First / previous / next / last over a window's main data control. Previous and next beep
// and stay on the end row when they run past it; a failed move is shown, never fatal.
class RecordNavigator : public QObject {
    Q_OBJECT
public:
    RecordNavigator(DataControl* data, QPushButton* first, QPushButton* previous, QPushButton* next,
                    QPushButton* last, QWidget* window);
    // Asked before each move: false keeps the position (the guard has said why).
    void set_move_guard(std::function<bool()> guard) { guard_ = std::move(guard); }
    void first();
    void previous();
    void next();
    void last();

private:
    bool may_move() const { return !guard_ || guard_(); }

    DataControl* data_;
    QPointer<QWidget> window_;
    std::function<bool()> guard_;
};

// Control names of the buttons the editing windows share.
namespace button_name {
inline constexpr char kFirst[] = "cmdqd_0";
inline constexpr char kPrevious[] = "cmdxq";
inline constexpr char kNext[] = "cmdnext_1";
inline constexpr char kLast[] = "cmdmd";
inline constexpr char kAdd[] = "Cmdadd";
inline constexpr char kDelete[] = "Cmddelete";
inline constexpr char kEdit[] = "Cmdedit";
inline constexpr char kOk[] = "CmdOK";
inline constexpr char kCancel[] = "Cmdcancel";
inline constexpr char kReturn[] = "Cmdreturn";
// The sheet and register rows name some of theirs otherwise.
inline constexpr char kFirstOfSheet[] = "cmdqd";
inline constexpr char kNextOfSheet[] = "cmdnext";
inline constexpr char kFind[] = "CmdFind";
inline constexpr char kPrint[] = "CmdPrint";
}  // namespace button_name

// The buttons of the usual editing scheme; any may be missing.
struct EditButtons {
    QPushButton* add = nullptr;
    QPushButton* edit = nullptr;
    QPushButton* del = nullptr;
    QPushButton* ret = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

struct ButtonSpec {
    QString name;      // control name; empty puts the row's gap here
    QString caption;
    int picture = -1;  // QStyle::StandardPixmap; -1 for none
};

// A button of the shared scheme (首端 向前 向后 末端 查询 打印 新增 删除 修改 确认 取消 返回, by its
// control name, with or without its array index) with the picture it carries in every window.
ButtonSpec shared_button(const QString& name, const QString& caption);

// How the buttons of a row look.
struct ButtonLook {
    // Not empty: picture buttons of this size in twips (larger where the picture and caption need
    // it), each drawing its picture above its caption; empty: buttons of their natural size.
    QSize picture_twips;
    int gap_pixels = -1;        // the gap between the groups; -1: a stretch
    std::optional<QFont> font;  // nothing: the parent's
};

// A window's row of buttons, by control name.
class ButtonRow {
public:
    QPushButton* button(const QString& name) const { return buttons_.value(name); }
    // The buttons of the usual scheme, by their shared names; those the row lacks are null.
    EditButtons edit_buttons() const;
    // Connects cmdqd_0 (or cmdqd), cmdxq, cmdnext_1 (or cmdnext) and cmdmd (those the row has)
    // to the navigation over data.
    RecordNavigator* navigate(DataControl* data, QWidget* window) const;
    void insert(QPushButton* button);  // under its objectName

private:
    QHash<QString, QPushButton*> buttons_;
};

// Adds the buttons to the layout from the left, in the order given; none is a default button.
ButtonRow make_button_row(QWidget* parent, QBoxLayout* layout, const QList<ButtonSpec>& specs,
                          const ButtonLook& look = {});

enum class EditMode { Browse, Adding, Editing };

// A window's mode and what follows from it: which buttons are enabled, whether the inputs
// take changes, and whether the user may close the window. Handlers change the mode at their
// end, once their work has succeeded (a failed save stays in its mode), and ask it instead of
// reading button states.
//
// Wiring: create it with the window as parent, give it the buttons (set_buttons for the usual
// scheme, set_button for others such as 打印) and the inputs it locks; connect each button to
// the window's handler; the window's refuses_user_close() returns editing().
class EditSession : public QObject {
    Q_OBJECT
public:
    // When a button is enabled: in Browse, or while Adding or Editing.
    enum class Use { Browse, Editing };
    // Where the focus goes on the way back to Browse.
    enum class BrowseFocus { FirstInput, Stays };

    explicit EditSession(QObject* parent);

    // add, edit, del and ret are used in Browse; ok and cancel while editing.
    void set_buttons(const EditButtons& buttons);
    // Buttons are switched in the order they were given: a focused button that is disabled hands
    // the focus on to the next one enabled at that moment.
    void set_button(QPushButton* button, Use use);
    // Locked in Browse, open to changes while Adding or Editing.
    void set_inputs(const QList<QWidget*>& inputs, BrowseFocus focus = BrowseFocus::FirstInput);

    EditMode mode() const { return mode_; }
    bool editing() const { return mode_ != EditMode::Browse; }
    bool adding() const { return mode_ == EditMode::Adding; }

    void begin_adding() { set_mode(EditMode::Adding); }
    void begin_editing() { set_mode(EditMode::Editing); }
    void end() { set_mode(EditMode::Browse); }  // back to Browse
    void set_mode(EditMode mode);

signals:
    void mode_changed(EditMode mode);

private:
    void apply_buttons();

    EditMode mode_ = EditMode::Browse;
    QList<QPair<QPointer<QPushButton>, Use>> buttons_;
    QList<QPointer<QWidget>> inputs_;
    BrowseFocus focus_ = BrowseFocus::FirstInput;
};

// Locked inputs take the focus and show their text but refuse changes; a locked box of several
// lines, which would show the focus nowhere, is passed by Tab and Enter and taken by a click alone.
void set_input_locked(QWidget* input, bool locked);
bool input_locked(const QWidget* input);

// Enter in the box is swallowed and moves the focus to the next control in tab order.
void enter_to_tab(QWidget* box);
void enter_to_tab(const QList<QWidget*>& boxes);

// Puts 确认, and 取消 after it, next in the focus order after last (the last box of a window's
// input array, or its grid of rows), so that Enter through the boxes, and Tab, end on 确认
// rather than on whatever button was placed next (the navigation, which saves without it).
void confirm_follows(QWidget* last, QPushButton* ok, QPushButton* cancel = nullptr);

enum class ArrowVariant {
    Wrap,       // Down from the last box goes to the first; Up from the first to the last
    StopAtEnd,  // Down from the last box stays; Up from the first goes to the last
};
// Up and Down move the focus through the array by index.
void arrow_focus(const QList<QWidget*>& boxes, ArrowVariant variant);

// Replaces a pick list's entries; the box keeps the text it holds, or is emptied (a new ward's
// doctors, say). No box, nothing.
enum class PickText { Keep, Clear };

// 删除's question of the sheet, register, query and settings windows; true when answered Yes.
bool confirm_delete(QWidget* parent);
void set_entries(QComboBox* box, const QStringList& entries, PickText text = PickText::Keep);

}  // namespace vellidor
