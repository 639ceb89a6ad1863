#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vellidor::bench {

// One path of the program a person takes every day, measured whole: what it needs set up
// first and cleared after (not timed), and the path itself (timed). The statements the path ran
// are recorded once, so the engine alone can run the same ones on the same file.
struct Path {
    std::string name;
    std::string what;                    // one line for the results table
    double target_ms = 0;                // the time it must stay under; 0: no target of its own
    bool ratio_target = true;            // within 2× of the engine alone
    // The path runs on a connection opened just before, by the path or by the window its before()
    // opened, so on a cold cache: so does the engine's run.
    bool fresh_connection = false;
    // The path's run opens that connection itself (a window opened, the program started): the
    // engine's whole work opens its own too, in its time.
    bool opens_connection = false;
    int iterations = 10;
    std::function<void()> before = [] {};
    std::function<void()> run;
    std::function<void()> after = [] {};
    std::function<void()> raw_before = [] {};  // what the engine's run needs set up first
    std::function<void()> raw_after = [] {};   // what the engine's run leaves that later runs must not see
    // The engine's whole work, where it is not the recorded statements run from a connection
    // (another process, a copy of the file): timed as the floor for the whole path.
    std::function<void()> engine_whole{};
    // False where what the path measures is a wait for another station, which the engine's run
    // of the same statements alone would not meet: the path is measured without them.
    bool engine_runs = true;
    // The path whose longest hold of the file's write lock over its runs this one's must not pass
    // (its name), where that is what the path is for; empty for none.
    std::string lock_within{};
    std::vector<std::string> statements{};  // recorded on the first run
    // Where else the recorded statements are wanted (by another path's engine_whole, or by the
    // path's own set-up of the engine's runs).
    std::shared_ptr<std::vector<std::string>> share_statements{};
};

// What the paths need to know of the database they run on.
struct Workload {
    QString database;      // the working copy the program has open
    QDate last_day;        // the newest day with sheets
    QString patient;       // a patient with sheets over several years
    QString ward;          // the busiest ward and its busiest doctor
    QString doctor;
    QString add_window;    // the sheet window whose 新增 takes 20 items (or the nearest count)
    int add_items = 0;
    QString pdf_path;      // where the statistics table is written
    QString work_dir;      // the folder of the working copy
};

// The measured paths, in the order they run.
std::vector<Path> make_paths(const Workload& w);

// The session a logged-in administrator has, on the working copy.
void log_in_administrator(const QString& database);

}  // namespace vellidor::bench
