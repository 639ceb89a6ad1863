#pragma once

#include "platform/windows/windows.h"

class QLabel;

namespace vellidor::upkeep {

// The backup and restore window: a backup tab and a restore tab.
class BackupRestoreWindow : public windows::WorkWindow {
    Q_OBJECT
public:
    explicit BackupRestoreWindow(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void backup();
    void restore();
    // Opens the shared connection again once a restore has ended, and tells the user: failure,
    // where the restore failed, with its details; else that the database was restored, its
    // contents from before kept in kept. left_untold, the files the check could not judge, follows
    // either.
    void reopen_after(const QString& kept, const QString& failure, const QString& details, const QString& left_untold);
    // Says which windows are editing, when any is, and returns true: the restore is refused.
    bool refuse_while_editing();

    // While 备份 or 恢复 runs, from before anything can process an event: the window is neither
    // closed (by the user or by the restore closing every window) nor deleted, since its own work
    // goes on writing its progress line and reading its members.
    class Busy;
    bool busy_ = false;
    bool deletion_held_ = false;  // a deletion asked for while busy, done once the work ends
    // The restore tab's progress line, which says what a restore does now.
    QLabel* restore_progress_ = nullptr;
};

}  // namespace vellidor::upkeep
