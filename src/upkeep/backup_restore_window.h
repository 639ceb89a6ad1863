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

    bool restoring_ = false;
    // The restore tab's progress line, which says what a restore does now.
    QLabel* restore_progress_ = nullptr;
};

}  // namespace vellidor::upkeep
