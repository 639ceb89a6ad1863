#pragma once

// This station at work, as a person works it: windows opened from the main window's side bar,
// and a sheet entered and saved.

#include <QString>
#include <QStringList>
#include <memory>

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

// Every lock of before (locks_seen_from_another_process) is still held, as another process finds
// them; one more may be a read of a window's timer that happens to run at this moment.
void every_lock_still_held(const QStringList& before, const QString& database);

// While this station works on, another station's program starts, saves a sheet of 李四 in the
// liver sheet window and leaves; this station's next sheet (张三, in its open liver sheet window)
// gets a number of its own, and a third station's program sees the patients saved before (in the
// order of their numbers) with both. The log stays, since this station has the file open.
void another_station_saves_and_leaves(QWidget* sheet, const QString& database, const QStringList& saved_before);

// Closes the station (its main window and every window, then its shared state) and opens the
// file afresh: it holds sheets liver sheets and passes its integrity check.
void station_closed_file_holds(std::unique_ptr<app::MainFrm>& main, const QString& database, int sheets);

}  // namespace vellidor::test
