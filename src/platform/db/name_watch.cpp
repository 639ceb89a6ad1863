#include "platform/db/name_watch.h"

#include "platform/dbfiles/file_names.h"
#include "platform/dbfiles/held_file.h"

#include <map>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <utility>

namespace vellidor::db {

namespace {

// SQLite's own default: the log is copied into the file once a commit leaves it this long.
constexpr int kAutoCheckpointFrames = 1000;

struct Watch {
    sqlite3* handle = nullptr;
    std::optional<HeldFile> held;
    // What the commit hook found where it refused a commit, until the failure is told.
    std::optional<NameNow> refused_commit;
};

struct Watches {
    std::mutex mutex;
    std::map<sqlite3*, std::unique_ptr<Watch>> by_handle;
};

Watches& watches() {
    static auto* w = new Watches;  // a connection may still close as the process ends
    return *w;
}

Watch* watch_of(sqlite3* h) {
    Watches& w = watches();
    const std::lock_guard lock(w.mutex);
    const auto found = w.by_handle.find(h);
    return found == w.by_handle.end() ? nullptr : found->second.get();
}

QString opened_as(sqlite3* h) {
    const char* name = sqlite3_db_filename(h, "main");
    return name ? QString::fromUtf8(name) : QString();
}

// Where the name leads now; without the file held known, SQLite's own look (by inode alone) tells
// moved or not, and moved is in doubt.
NameNow now_of(const Watch& watch) {
    if (watch.held) return name_now(*watch.held);
    int moved = 0;
    if (sqlite3_file_control(watch.handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) return NameNow::Unknown;
    return moved ? NameNow::Unknown : NameNow::Leads;
}

HeldFile held_or_named(const Watch& watch) { return watch.held.value_or(HeldFile{opened_as(watch.handle), -1, {}, std::nullopt}); }

// The log's commits belong in the file where it still has a name and nothing lies at the old one:
// the next opening under its name reads no log beside the old. Copied whole where no other
// station reads an older state; where one does, as far as it can, and again at the next try.
void carry_log_where_renamed(sqlite3* h, NameNow now) {
    if (now != NameNow::Renamed || !sqlite3_get_autocommit(h)) return;
    sqlite3_wal_checkpoint_v2(h, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

int refuse_commit_where_moved(void* arg) {
    auto* watch = static_cast<Watch*>(arg);
    const NameNow now = now_of(*watch);
    if (now == NameNow::Leads) return 0;
    watch->refused_commit = now;
    return 1;  // SQLite rolls the transaction back
}

int copy_log_where_named(void* arg, sqlite3* h, const char* database, int frames) {
    if (frames >= kAutoCheckpointFrames && now_of(*static_cast<Watch*>(arg)) == NameNow::Leads)
        sqlite3_wal_checkpoint(h, database);
    return SQLITE_OK;
}

}  // namespace

void watch_name(sqlite3* h, int descriptor) {
    if (!h) return;
    auto watch = std::make_unique<Watch>();
    watch->handle = h;
    watch->held = held_file_opened(opened_as(h), descriptor);
    Watch* raw = watch.get();
    {
        Watches& w = watches();
        const std::lock_guard lock(w.mutex);
        w.by_handle[h] = std::move(watch);
    }
    sqlite3_commit_hook(h, &refuse_commit_where_moved, raw);
    // In place of SQLite's automatic copy, which would copy the log into whatever file the handle
    // holds.
    sqlite3_wal_hook(h, &copy_log_where_named, raw);
}

void forget_name(sqlite3* h) {
    if (!h) return;
    sqlite3_commit_hook(h, nullptr, nullptr);
    sqlite3_wal_hook(h, nullptr, nullptr);
    Watches& w = watches();
    const std::lock_guard lock(w.mutex);
    w.by_handle.erase(h);
}

void refuse_write_where_moved(sqlite3* h, const QString& doing) {
    const Watch* watch = watch_of(h);
    if (!watch) return;
    const NameNow now = now_of(*watch);
    if (now == NameNow::Leads) return;
    carry_log_where_renamed(h, now);
    throw moved_while_open(held_or_named(*watch), now, doing);
}

std::optional<DbError> refused_where_moved(sqlite3* h, const QString& doing) {
    Watch* watch = watch_of(h);
    if (!watch || !watch->refused_commit) return std::nullopt;
    const NameNow now = *std::exchange(watch->refused_commit, std::nullopt);
    carry_log_where_renamed(h, now);
    return moved_while_open(held_or_named(*watch), now, doing);
}

void leave_log_where_moved(sqlite3* h) {
    const Watch* watch = watch_of(h);
    if (!watch) return;
    const NameNow now = now_of(*watch);
    if (now == NameNow::Leads) return;
    carry_log_where_renamed(h, now);
    // SQLite's own look at the name on closing compares the inode number alone; the log is never
    // copied into a file the name does not lead to.
    sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

std::optional<DbError> moved_here(const QString& file, const QString& doing) {
    // Asked by identity: the file the opening would open, and the name it would open it by.
    const std::optional<FilePlace> leads_to = place_of(file);
    const std::optional<FilePlace> name = place_of_name(file);
    Watches& w = watches();
    const std::lock_guard lock(w.mutex);
    for (const auto& [h, watch] : w.by_handle) {
        if (!watch->held) continue;
        const HeldFile& held = *watch->held;
        const bool same_file = leads_to && leads_to->made_as.isEmpty() && *leads_to == held.place;
        const bool same_name = name && held.named && *name == *held.named;
        if (!same_file && !same_name) continue;
        const NameNow now = name_now(held);
        if (now == NameNow::Leads) continue;
        carry_log_where_renamed(h, now);
        return moved_while_open(held, now, doing).as_opening_refusal();
    }
    return std::nullopt;
}

std::optional<unsigned> held_file_mode(sqlite3* h) {
    const Watch* watch = watch_of(h);
    return watch && watch->held ? held_mode(*watch->held) : std::nullopt;
}

}  // namespace vellidor::db
