#pragma once

#include "platform/db/bookmark.h"
#include "platform/dbfiles/db_error.h"

#include <QVariant>
#include <QVector>
#include <functional>

namespace vellidor::db {
class Connection;
class Recordset;
}  // namespace vellidor::db

namespace vellidor {

// What follows a refused print or mark, joined to its cause: the mark not written, and a
// correction left open, as typed, for 确认 to decide.
#define VELLIDOR_NOT_MARKED "没有标记为已印"
#define VELLIDOR_CORRECTION_LEFT_OPEN "；修改尚未结束，输入的内容仍在，请按确认决定。"

// What a person is told under "打印" when the record printed was changed or deleted elsewhere
// (db::kChangedElsewhereSentence, "… 已重新读取。", where 打印 refuses a record being browsed):
// - 打印 refused while a correction of the record is open: nothing printed, nothing read again,
//   the correction open, as typed, for 确认 to decide;
inline constexpr char kNotPrintedWhileCorrectingSentence[] =
    VELLIDOR_CHANGED_ELSEWHERE_CAUSE "，没有打印" VELLIDOR_CORRECTION_LEFT_OPEN;
// - the printed mark refused once the preview has closed, while browsing: the record read again;
inline constexpr char kNotMarkedSentence[] = VELLIDOR_CHANGED_ELSEWHERE_CAUSE "，" VELLIDOR_NOT_MARKED "，已重新读取。";
// - the printed mark refused while a correction is open: the correction left to 确认.
inline constexpr char kNotMarkedWhileCorrectingSentence[] =
    VELLIDOR_CHANGED_ELSEWHERE_CAUSE "，" VELLIDOR_NOT_MARKED VELLIDOR_CORRECTION_LEFT_OPEN;
// And when the file stayed busy as the preview closed, or its name no longer led to the file the
// station holds (renamed, moved or replaced): the paper is out, the mark is not written, and
// nothing invites a second printout; the record as it was, while browsing, or the correction left
// to 确认. The words are "记录已打印，但<cause>，" VELLIDOR_NOT_MARKED and what follows, and for a
// moved file what to do on a line of its own (RecordPrint::mark_printed).

// 打印 of a record a window has read: one step, the same in every window that prints one (the
// sheet and register windows, the record queries). The rule it keeps, stated here once:
// - What is printed is the record read. Once every question is answered and right before the
//   preview, the window's record set says, in one transaction on its connection, whether its
//   current row is still the record read (db::Recordset's rule of identity), and the print rows
//   are read in that same transaction through that row's rowid: never by a number, never on
//   another connection, so nothing can come between the check and the read.
// - Where the record is gone (deleted elsewhere, another record perhaps under its rowid or its
//   number), nothing is read, laid out, previewed or marked, and a db::DbError under "打印" says
//   the record was changed or deleted elsewhere and what followed.
// - A window that browses shows the record as the file now holds it first, and reads its list
//   again where the record is gone; a list read again after a refusal keeps the record shown
//   current by itself, wherever it now stands, or none where it is gone (db::Recordset::requery),
//   never the record now at its position. A window correcting the record prints it as stored and
//   leaves the correction exactly as it was: nothing typed is written, nothing is read again, the
//   correction stays on the record read for 确认 to decide.
// - The printed mark, where the window sets one once the preview has closed, is written alone
//   (db::Recordset::write_mark), and only while the record still holds what was printed: its
//   header, and every one of its rows where the window prints rows under it (a sheet's results),
//   none changed, gone or come in, checked in the transaction that writes the mark. Where it does
//   not, the refusal is the print's too, under "打印", the user having saved nothing. Where the
//   file stays busy past the busy timeout, the mark is not written either, and the words say the
//   record was printed but not marked, and why, not to try again (a second printout); so do they
//   where the file's name no longer leads to it, with what to do.
class RecordPrint {
public:
    struct Window {
        db::Recordset& record;  // its current row is the record printed
        // A correction is open on the record (the record queries, whose 打印 stays enabled while
        // correcting): neither shown_again nor gone is called.
        bool correcting = false;
        // While browsing: the record read again shows what changed; the list is read again where
        // the record is gone (or its mark was refused).
        std::function<void()> shown_again;
        std::function<void()> gone;
        // The record's rows as the window shows them (a sheet's results), where it marks the record
        // printed: a browsing window shows them as the file holds them once the print has read
        // them, so that they are what was printed, and the mark needs every one to hold so still.
        // A correction open on them is left as it is, and the mark then needs them as read.
        db::Recordset* rows = nullptr;
    };

    explicit RecordPrint(Window window) : w_(std::move(window)) {}

    // Reads the record for its print: read gets the connection and the record's rowid, inside the
    // transaction of the check, and shows nothing (the transaction holds the file). Throws
    // db::DbError, read not having run, where the record is gone or nothing is current.
    void read(const std::function<void(db::Connection& conn, const QVariant& rowid)>& read);
    // A field of the record as it was read for the print (its title, say), not as typed.
    QVariant printed_value(const QString& field) const;
    // Once the preview has closed: the printed mark on the record printed, alone. Throws
    // db::DbError under "打印", nothing written, where the record no longer holds what was printed,
    // the file stayed busy (another station holding its write lock) past the busy timeout, or its
    // name no longer leads to it.
    void mark_printed();

private:
    bool rows_open() const;

    Window w_;
    db::Bookmark printed_;
    QVector<QVariant> as_printed_;  // what the record held when it was read for the print
};

// Before a reprint from a window that only shows what it read (a case analysis), which prints the
// rows it holds: the current row of header and every row of rows (the record's rows under it),
// as the file holds them now. Where one is gone or changed (the marks aside), or a row came in,
// a record put back in an earlier form by a restore among them, what the window shows is not the
// record stored: nothing is printed, not even the record as it now stands, gone lets the window
// read its list again, and db::DbError says the record was changed or deleted elsewhere. Rows not
// open stand for none. Throws db::DbError.
void require_record_as_shown(db::Recordset& header, db::Recordset& rows, const std::function<void()>& gone);

}  // namespace vellidor
