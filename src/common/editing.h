#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QPushButton;
class QWidget;

namespace vellidor {

class DataControl;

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
    void first();
    void previous();
    void next();
    void last();

private:
    DataControl* data_;
    QPointer<QWidget> window_;
};

// The buttons whose enabled state is a window's mode; any may be missing.
struct EditButtons {
    QPushButton* add = nullptr;
    QPushButton* edit = nullptr;
    QPushButton* del = nullptr;
    QPushButton* ret = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

// Locked inputs take the focus and show their text but refuse changes.
void set_input_locked(QWidget* input, bool locked);
bool input_locked(const QWidget* input);

// Add / edit: delete, add, edit, return off; confirm, cancel on; every input unlocked.
void enter_edit_mode(const EditButtons& buttons, const QList<QWidget*>& inputs);
// Confirm / cancel: every input locked, focus on the first, buttons back to view mode.
void enter_browse_mode(const EditButtons& buttons, const QList<QWidget*>& inputs);
// A disabled add button (or, without one, a disabled edit button) is edit mode.
bool in_edit_mode(const EditButtons& buttons);

// Enter in the box is swallowed and moves the focus to the next control in tab order.
void enter_to_tab(QWidget* box);
void enter_to_tab(const QList<QWidget*>& boxes);

enum class ArrowVariant {
    Wrap,       // Down from the last box goes to the first; Up from the first to the last
    StopAtEnd,  // Down from the last box stays; Up from the first goes to the last
};
// Up and Down move the focus through the array by index.
void arrow_focus(const QList<QWidget*>& boxes, ArrowVariant variant);

}  // namespace vellidor
