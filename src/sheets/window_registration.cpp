#include "sheets/window_registration.h"

#include "platform/windows/windows.h"
#include "sheets/register_catalogue.h"
#include "sheets/register_window.h"
#include "sheets/result_sheet_window.h"
#include "sheets/sheet_catalogue.h"

namespace vellidor::sheets {

void register_sheet_windows() {
    // One window class for every member, its behaviour made from the member's kind; the
    // catalogue's rows live as long as the program.
    for (const SheetSpec& spec : sheet_catalogue())
        windows::register_window(spec.window, windows::loaded([&spec] { return new ResultSheetWindow(spec); }));
    // The registers: a window class of their own, one catalogue row per member.
    for (const RegisterSpec& spec : register_catalogue())
        windows::register_window(spec.window, windows::loaded([&spec] { return new RegisterWindow(spec); }));
}

}  // namespace vellidor::sheets
