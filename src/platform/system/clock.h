#pragma once

#include <QDate>
#include <QDateTime>
#include <functional>

namespace vellidor::system {

// The program's one clock: the moment and the day wherever the program takes them (a new record's
// report time and the number of its day, the day a window lists and proposes, the periods a search
// starts with, the main window's clock and date, the time a report prints). The computer's clock,
// unless a test has given the program one of its own.
QDateTime now();
// The day of now().
QDate today();

namespace seam {

// Gives the program a clock of the test's own (one moved across midnight while windows are open);
// an empty one is the computer's clock again.
void set_clock(std::function<QDateTime()> clock);

}  // namespace seam

}  // namespace vellidor::system
