#pragma once

// This station at work, as a person works it: windows opened from the main window's side bar,
// and a sheet entered and saved.

#include <QString>

class QWidget;

namespace vellidor::app {
class MainFrm;
}

namespace vellidor::test {

// Opens the tool's window from the main window's side bar, with a click on its button.
QWidget* open_from_side_bar(app::MainFrm& main, const QString& tool, const QString& window);

// Enters a new sheet of the patient in the open sheet window (新增, the name, 确认); returns the
// number the window gave it.
QString save_new_sheet(QWidget* sheet, const QString& patient);

}  // namespace vellidor::test
