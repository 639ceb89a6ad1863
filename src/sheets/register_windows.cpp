#include "sheets/register_windows.h"

#include "platform/windows/windows.h"
#include "sheets/result_sheet_window.h"
#include "sheets/sheet_catalogue.h"

namespace vellidor::sheets {

void register_sheet_windows() {
    // One window class for every member; the catalogue's rows live as long as the program. The
    // entry rules of a member (ranges, flags, derived items) attach to its window through
    // ResultSheetWindow::set_entry_hooks.
    for (const SheetSpec& spec : sheet_catalogue())
        windows::register_window(spec.window, windows::loaded([&spec] { return new ResultSheetWindow(spec); }));
}

}  // namespace vellidor::sheets
