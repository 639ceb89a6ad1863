#pragma once

#include "platform/windows/windows.h"

namespace vellidor::reference {

// The backup and restore window: a backup tab and a restore tab.
class BackupRestoreWindow : public windows::WorkWindow {
    Q_OBJECT
public:
    explicit BackupRestoreWindow(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void backup();
    void restore();
    // Says which windows are editing, when any is, and returns true: the restore is refused.
    bool refuse_while_editing();

    bool restoring_ = false;
};

}  // namespace vellidor::reference
