#pragma once

#include <QString>

class QAbstractItemView;
class QPaintEvent;

namespace vellidor::windows {

// The widget holding the focus is marked in every window from the moment the window shows,
// however it was opened (by Enter, by a click, by the program) and wherever its focus was put.
// Qt frames a focused button, tool, tab or cell only in a window where a key has moved the focus
// (its "keyboard focus change" state), so a window opened by Enter, or the main window after the
// login, would show the focus nowhere until the first Tab. A focused button is marked apart from
// the default button's frame. Installed once on the application; a second call does nothing.
void install_focus_marks();

// The name of the style the application's look is built on, beneath the program's own proxies of
// it: a proxy of a widget's own is made over a style of this kind.
QString application_style_name();

// A list, tree or grid holding the focus with no current entry (none yet, as on the first day) is
// marked over its whole face, with the frame the style gives a focused entry; one with a current
// entry shows the focus there. Paints over what the view has painted: called at the end of the
// view's paintEvent.
void mark_focus_without_current(QAbstractItemView* view);

// One of Qt's item views (QListWidget, QTreeWidget) with that mark.
template <class View>
class FocusMarkedView : public View {
public:
    using View::View;

protected:
    void paintEvent(QPaintEvent* event) override {
        View::paintEvent(event);
        mark_focus_without_current(this);
    }
};

}  // namespace vellidor::windows
