#pragma once

// Where a window lies on a real desktop (x_desktop.h), as the window manager has put it and as the
// program has it, and the message boxes the program shows there looked at as a person meets them.

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QMessageBox;
class QWidget;

namespace vellidor::test {

QString rect_text(const QRect& r);
// The same place on the X server as in the program (to a pixel, where Qt scales the program by a
// fraction and rounds the server's pixels).
bool same_place(const QWidget* w, const QRect& x, const QRect& qt);
// Where the window manager has put the window's frame is where the program has it.
bool settled(const QWidget* w);
// Where the window manager has put the window itself, framed, is where the program has it. On a
// busy desktop Qt may keep the frame's widths it read before the window manager framed the
// window (none) until the window next moves, so a box placed and left alone is told by this.
bool placed(const QWidget* w);
// The window system tells a frame round the window that is smaller than the window (sides
// narrower than nothing), as Qt reads one while the window manager is still making the frame; the
// window is then moved a little and back, as the window manager moves it, so that every part of Qt
// takes the frame. False where the program never took it.
bool tell_a_frame_smaller_than(QWidget* window);
// What is wrong with where the box lies now: its frame, where the window manager has put it,
// outside its screen's available area, or its default button off that area or outside the frame.
QStringList off_its_screen(const QMessageBox* box);

// Runs show with the program's message boxes shown as the program shows them: each box it shows
// whose text wanted accepts is handed to look once, while it is shown, and closed after unless look
// closed it. Returns how many were looked at.
int look_at_boxes(const std::function<bool(const QString& text)>& wanted, const std::function<void(QMessageBox*)>& look,
                  const std::function<void()>& show);

}  // namespace vellidor::test
