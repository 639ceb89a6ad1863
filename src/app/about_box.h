#pragma once

#include "platform/windows/windows.h"

#include <QString>

namespace vellidor::app {

// Keys of the program's settings store that name the system-information tool: the program
// itself, or the folder that holds MSINFO32.EXE.
inline constexpr const char* kSysInfoPathKey = "MSINFO/PATH";
inline constexpr const char* kSysInfoFolderKey = "SharedToolsLocation/MSINFO";

// The About box: title, brand, version and what the system does, with a button that starts
// the system-information tool.
class AboutBox : public windows::WorkWindow {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    // Starts the system-information tool named in the settings store, or says it is not available.
    void start_sys_info();

protected:
    void keyPressEvent(QKeyEvent* event) override;  // Enter and Esc are 确定
};

}  // namespace vellidor::app
