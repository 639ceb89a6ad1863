#pragma once

#include <QMargins>
#include <QRect>

#include <optional>

class QWidget;

namespace vellidor::system {

// The frame the window manager has put round the window, as the window system tells it now;
// nothing while it has told none, or while what it tells cannot be a frame round the window (a
// side narrower than nothing: read while the window manager was still making the frame, before it
// had given the frame its size).
std::optional<QMargins> window_frame(const QWidget* window);

// Where the window lies, frame and all: its frame where the window system has told it, else the
// allowance round it.
QRect outer_geometry(const QWidget* window, const QMargins& allowance);

}  // namespace vellidor::system
