#include "platform/db/name_watch.h"

#include "platform/db/saved_copy.h"
#include "platform/dbfiles/file_names.h"
#include "platform/dbfiles/held_file.h"

#include <QList>
#include <QStringList>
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
    // Where the commits went once the file held had no name left (made once).
    std::optional<SavedAs> saved;
};

struct Watches {
    std::mutex mutex;
    std::map<sqlite3*, std::unique_ptr<Watch>> by_handle;
    // The files held whose move this process told of as it worked (a refused save or opening).
    QList<FilePlace> told;
    // What it learned only as it closed them, for the user once the windows are gone.
    QStringList learned_at_close;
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

// Copies the log into the file held, whole; true where nothing is left in it. Where another station
// reads an older state it goes as far as it can, and again at the next try.
bool carry_log(sqlite3* h) {
    if (!sqlite3_get_autocommit(h)) return false;
    int left = -1;
    return sqlite3_wal_checkpoint_v2(h, "main", SQLITE_CHECKPOINT_TRUNCATE, &left, nullptr) == SQLITE_OK && left == 0;
}

// Once the station learns where its file went (now): the log beside the old name holds commits of
// the file held alone, and the next file put at that name must not read them. Where the file still
// has a name they are carried into it; where it has none, what the station holds is first written
// into a new file (once), since the file itself can no longer be reached. Either way nothing of it
// is then left beside the name. Where no copy could be made the log stays there, as SQLite leaves
// it, so that putting the file back still brings the saves back. Returns where the commits went,
// for a file with no name left.
std::optional<SavedAs> settle_log(Watch& watch, NameNow now) {
    if (!watch.held) return std::nullopt;
    if (still_named(now)) {
        if (carry_log(watch.handle)) remove_side_files_held(*watch.held);
        return std::nullopt;
    }
    if (now != NameNow::Nameless) return std::nullopt;
    if (!watch.saved) watch.saved = save_what_is_held(watch.handle, *watch.held);
    if (watch.saved->file.isEmpty()) return watch.saved;
    // The copy holds every commit: the log goes from beside the name even where a statement of
    // this station still reads and it cannot be carried whole into the file nobody reaches.
    carry_log(watch.handle);
    remove_side_files_held(*watch.held);
    return watch.saved;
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

// The user is told of the move of held now (a refusal is thrown or returned).
void told(const Watch& watch) {
    if (!watch.held) return;
    Watches& w = watches();
    const std::lock_guard lock(w.mutex);
    if (!w.told.contains(watch.held->place)) w.told.append(watch.held->place);
}

void refuse_write_where_moved(sqlite3* h, const QString& doing) {
    Watch* watch = watch_of(h);
    if (!watch) return;
    const NameNow now = now_of(*watch);
    if (now == NameNow::Leads) return;
    const std::optional<SavedAs> saved = settle_log(*watch, now);
    told(*watch);
    throw moved_while_open(held_or_named(*watch), now, doing, saved);
}

std::optional<DbError> refused_where_moved(sqlite3* h, const QString& doing) {
    Watch* watch = watch_of(h);
    if (!watch || !watch->refused_commit) return std::nullopt;
    const NameNow now = *std::exchange(watch->refused_commit, std::nullopt);
    const std::optional<SavedAs> saved = settle_log(*watch, now);
    told(*watch);
    return moved_while_open(held_or_named(*watch), now, doing, saved);
}

void leave_log_where_moved(sqlite3* h) {
    Watch* watch = watch_of(h);
    if (!watch) return;
    const NameNow now = now_of(*watch);
    if (now == NameNow::Leads) return;
    const std::optional<SavedAs> saved = settle_log(*watch, now);
    // A file with no name left that no save told of: a new file holds its commits, or its log
    // stays, and the user is to know which before starting again.
    if (saved && watch->held) {
        Watches& w = watches();
        const std::lock_guard lock(w.mutex);
        if (!w.told.contains(watch->held->place)) {
            w.told.append(watch->held->place);
            const DbError e = moved_while_open(*watch->held, now, {}, saved, Learned::AtClose);
            w.learned_at_close.append(QStringLiteral("%1。\n%2。").arg(e.refused(), e.remedy()));
        }
    }
    // SQLite's own look at the name on closing compares the inode number alone; the log is never
    // copied into a file the name does not lead to, nor removed from beside the name by it.
    sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

std::optional<DbError> moved_here(const QString& file, const QString& doing) {
    // Asked by identity: the file the opening would open, and the name it would open it by.
    const std::optional<FilePlace> leads_to = place_of(file);
    const std::optional<FilePlace> name = place_of_name(file);
    Watch* found = nullptr;
    NameNow now = NameNow::Leads;
    {
        Watches& w = watches();
        const std::lock_guard lock(w.mutex);
        for (const auto& [h, watch] : w.by_handle) {
            if (!watch->held) continue;
            const HeldFile& held = *watch->held;
            const bool same_file = leads_to && leads_to->made_as.isEmpty() && *leads_to == held.place;
            const bool same_name = name && held.named && *name == *held.named;
            if (!same_file && !same_name) continue;
            now = name_now(held);
            if (now == NameNow::Leads) continue;
            found = watch.get();
            break;
        }
    }
    // Settled outside the list's lock: the copy's own statements ask it.
    if (!found) return std::nullopt;
    const std::optional<SavedAs> saved = settle_log(*found, now);
    told(*found);
    return moved_while_open(*found->held, now, doing, saved).as_opening_refusal();
}

QStringList take_moves_learned_at_close() {
    Watches& w = watches();
    const std::lock_guard lock(w.mutex);
    return std::exchange(w.learned_at_close, {});
}

std::optional<unsigned> held_file_mode(sqlite3* h) {
    const Watch* watch = watch_of(h);
    return watch && watch->held ? held_mode(*watch->held) : std::nullopt;
}

}  // namespace vellidor::db
