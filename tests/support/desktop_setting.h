#pragma once

// The desktop a test run stands for, as its environment names it (CMakeLists.txt repeats some
// tests on the screens and fonts of a laboratory's desktops): the size of the X desktop's screen
// and the size of the desktop's font.

#include <QSize>
#include <QString>

namespace vellidor::test {

// VELLIDOR_TEST_SCREEN ("1366x768"), or 1280 x 1024 where the run names none.
QSize desktop_screen();
// The application's font at VELLIDOR_TEST_DESKTOP_POINTS, where the run names it (its size only:
// the family is the platform's), as the desktop's settings give it.
void use_desktop_font();
// The screen and font the test runs on, as a failure reports them.
QString setting_text();

}  // namespace vellidor::test
