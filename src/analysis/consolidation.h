#pragma once

#include "common/examination_types.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace vellidor::db {
class Connection;
}

namespace vellidor::analysis {

// Brings a consolidated statistics table up to date: appends every header row of its copy
// sources (test_types(), in copy order) whose test number the table does not hold yet, and
// returns how many rows it wrote. A copy keeps what the sheet held when it was copied: a
// correction made later does not reach it.
//
// - Columns are copied by name: each statement names the consolidated table's columns that the
//   source has, on both sides; a column the source lacks stays empty.
// - A row is new when no copied row carries its number; a row without a number is never copied,
//   and an empty number in the table stops nothing.
// - Only the numbers the database noted since the last copy are looked at (consolidation_pending:
//   its triggers note every number a sheet header takes and every number whose copy leaves the
//   table, in the writer's own transaction), so the copy costs what is new, not what the years
//   hold. A source or table without its triggers (a table made anew in an older layout, an older
//   file) is compared whole (copy_statement).
// - The copy compares in short runs, each a write transaction of its own holding the write lock
//   about as long as a 确认 does, so that other stations write between them, whatever the file
//   holds: first the sources set down to be compared whole (consolidation_sweep: the opening of a
//   file written before the numbers were noted sets down every source), each run copying its
//   numbers and writing down the number it reached together; then the noted numbers, a run of
//   them at a time in number order, each run copying its numbers and clearing their notes
//   together (a file an earlier version brought forward may hold a note for every number of the
//   years). A copy stopped midway has copied whole runs and goes on from there. It returns once
//   every source is compared. The noted numbers' rows are added in number order (of one number,
//   in copy order), whichever sources hold them, so the table holds them in the same order
//   however the runs fell: the runs' sizes follow how long each held the lock.
// - It never runs inside another write: while a write transaction of the program is open it
//   compares nothing and returns 0; a window brings its copies up to date before or after its own
//   write.
// - A deleted sheet takes its copy with it (sheet_deletion.h). Where a noted number's copy is
//   still that of a sheet no longer stored (deleted by other means) while another sheet now holds
//   the number, the copy is of the wrong sheet: it is replaced by the sheet that holds the number
//   (replace_stale_statement). A sheet is known by its number and its report time bgrq, which is
//   written once, when the sheet is added.
// Throws db::DbError (a source table that is missing, a statement that fails); the table then
// holds the runs committed before and nothing of the run that failed. A write the disk refused is
// told by its cause (db::refused_by_disk: which folder's disk is full, and what to do).
int refresh_consolidated_records(db::Connection& conn, Consolidated which);

// The statement that copies the new rows of one source table into the consolidated table,
// naming the given columns on both sides. Table and column names come from the catalogue.
QString copy_statement(const QString& target, const QStringList& columns, const QString& source);

// The same for a source that notes its numbers: only the noted numbers of the consolidated table
// (bound as the one parameter) are looked up and copied if missing.
// Bounded, only the noted numbers up to the second bound value.
QString copy_noted_statement(const QString& target, const QStringList& columns, const QString& source,
                             bool bounded = false);

// A source table of a consolidated table as the catalogue names it, with the consolidated table's
// columns it has.
struct CopySource {
    QString table;
    QStringList columns;
};

// The same for several sources at once, their rows added in number order (of one number, only
// the first source's in copy order). Bound for each source in turn: whether it takes part, the
// consolidated table and, bounded, the last noted number to copy.
QString copy_noted_in_order_statement(const QString& target, const QList<CopySource>& sources, bool bounded = false);

// The statement that copies one run of a source set down to be compared whole: its numbers after
// the first bound value and, bounded, up to the second, where the consolidated table lacks them.
QString sweep_statement(const QString& target, const QStringList& columns, const QString& source, bool bounded);

// For a source that notes its numbers: deletes the copies of the noted numbers (the consolidated
// table bound as the one parameter) whose sheet, known by number and report time, the source no
// longer holds while it holds another sheet of that number; copy_noted_statement then copies
// that sheet. Bounded, only the noted numbers up to the second bound value.
QString replace_stale_statement(const QString& target, const QString& source, bool bounded = false);

namespace test_seam {
// Called each time a run of the copy (of a source set down, or of noted numbers) has committed,
// before the next begins: a test may have another station write then, or stop the program. An
// empty function (the default, and the program's) is not called.
void set_after_sweep_run(std::function<void()> hook);
// Every run of the copy compares this many numbers, however long the last one held the lock; 0
// (the default, and the program's) sizes each by the last one's time.
void set_run_numbers(int numbers);
}  // namespace test_seam

}  // namespace vellidor::analysis
