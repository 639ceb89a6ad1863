/*
 * Holds the three test hooks in function-local statics, one slot each for the whole process. A
 * setter moves its function into the slot, replacing the one before, and it stays until the next
 * set, so a test clears a hook by setting an empty function. The callers run the hook
 * synchronously on their own thread.
 */
#include "upkeep/restore_seam.h"

namespace vellidor::upkeep {

namespace test_seam {

namespace {

// Built on first use, so a setter run during static initialisation finds it constructed.
std::function<void(const QString&)>& hook_between_copies() {
    static std::function<void(const QString&)> hook;
    return hook;
}

std::function<void(Unlocked)>& hook_unlocked() {
    static std::function<void(Unlocked)> hook;
    return hook;
}

std::function<void(Backup, const QString&)>& hook_backup_at() {
    static std::function<void(Backup, const QString&)> hook;
    return hook;
}

}  // namespace

void set_between_copies(std::function<void(const QString& kept)> hook) { hook_between_copies() = std::move(hook); }

void between_copies(const QString& kept) {
    if (hook_between_copies()) hook_between_copies()(kept);
}

void set_unlocked(std::function<void(Unlocked moment)> hook) { hook_unlocked() = std::move(hook); }

void unlocked(Unlocked moment) {
    if (hook_unlocked()) hook_unlocked()(moment);
}

void set_backup_at(std::function<void(Backup moment, const QString& part)> hook) { hook_backup_at() = std::move(hook); }

bool backup_watched() { return bool(hook_backup_at()); }

void backup_at(Backup moment, const QString& part) {
    if (hook_backup_at()) hook_backup_at()(moment, part);
}

}  // namespace test_seam

}  // namespace vellidor::upkeep
