#pragma once

#include <QScrollArea>

namespace vellidor::windows {

// The scrolled area holding a window's controls where the screen cannot hold them all. Whatever
// moves the focus to a control in it, a key (Tab, Shift+Tab, Enter moving on as Tab, Up and Down
// between boxes, a shortcut) or the program (the focus a window is given as it opens included),
// scrolls it as little as shows the whole control, where the view can hold it: a pick list with
// its arrow, a box's far end; one longer than the view shows its text cursor (a grid, its current
// cell). A click gives the focus where the user points and scrolls nothing under the pointer.
class ControlScroll : public QScrollArea {
public:
    explicit ControlScroll(QWidget* parent);

    // Scrolls as little as shows the control whose focus (its own, or its text line's) this is,
    // where it stands now, or once the layouts still to be done are done (never while a focus is
    // being moved: a layout done then may move the widgets taking it).
    enum class Layouts { AsTheyStand, Done };
    void show_whole(QWidget* focus, Layouts layouts);

protected:
    // Tab moves the focus alone: the scroll follows the focus, as for every other move.
    bool focusNextPrevChild(bool next) override;
};

}  // namespace vellidor::windows
