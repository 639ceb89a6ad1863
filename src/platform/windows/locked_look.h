#pragma once

class QColor;
class QWidget;

namespace vellidor::windows {

// A locked input box (disabled: a key, a printed mark, a window that only reads) shows its text as
// dark as a typed one, on a grey of its own that says it takes no typing, in every window of the
// program, whatever background its window gives its boxes. Installed once on the application, as
// the palette of the input boxes' classes.
void install_locked_look();

// An input box locked by its window (read-only: it takes the focus and shows its text but refuses
// typing) looks as a disabled one does, with the locked look's background; unlocked, it shows its
// own background again.
void show_locked(QWidget* box, bool locked);

// An input box's own background while it takes typing; locked, it shows the locked look.
void set_box_background(QWidget* box, const QColor& background);

}  // namespace vellidor::windows
