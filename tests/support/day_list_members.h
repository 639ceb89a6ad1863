#pragma once

// The windows of records listed by day (every result sheet and register), as the tests that run
// over all of them take them, and their records of today entered as a tests' fixture.

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

namespace vellidor::test {

// A window of records listed by day, and the tables its records are stored in.
struct DayListMember {
    QString window;
    QString table;   // the header table, or the register's one table
    QString prefix;  // of its numbers
    QString rows;    // a sheet's result table; empty for a register
};

// A sheet window of each kind, and every register.
QList<DayListMember> day_list_kinds();
// Every sheet and register window.
QList<DayListMember> day_list_windows();

// A test's data columns window, table, prefix and rows, which the test's rows then fill; and the
// member of the row that runs.
void add_member_columns();
DayListMember fetched_member();

// Today's record number n of the window's kind.
QString today_number(const QString& prefix, int n);

// A record of today numbered n (reported at 08:n), for patient, with two result rows where the
// window has rows (results 10 n + the row's item number: 11 and 12 for the first record); through
// exec, this station's or another's.
void enter_record(const std::function<void(const QString&, const QVariantList&)>& exec, const DayListMember& member,
                  int n, const QString& patient);

}  // namespace vellidor::test
