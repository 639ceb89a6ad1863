/*
 * Flattens the sheet and register catalogues into one list of members, carries a member through
 * QTest's data table, and writes records for it. A test's data function calls add_member_columns()
 * and fills rows from one of the lists; the test then reads its row back with fetched_member(). An
 * empty rows field marks a register, and enter_record() branches on it.
 */
#include "day_list_members.h"

#include "common/date_text.h"
#include "platform/system/clock.h"
#include "sheets/register_catalogue.h"
#include "sheets/sheet_catalogue.h"

#include <QDateTime>
#include <QSet>
#include <QTest>

namespace vellidor::test {

QList<DayListMember> day_list_kinds() {
    QList<DayListMember> out;
    QSet<sheets::SheetKind> kinds;
    // The first sheet of a kind in catalogue order stands for that kind; later ones are passed
    // over.
    for (const sheets::SheetSpec& s : sheets::sheet_catalogue())
        if (!kinds.contains(s.kind)) {
            kinds.insert(s.kind);
            out << DayListMember{s.window, s.header_table.text(), s.prefix, s.result_table.text()};
        }
    for (const sheets::RegisterSpec& r : sheets::register_catalogue())
        out << DayListMember{r.window, r.table.text(), r.prefix, {}};
    return out;
}

QList<DayListMember> day_list_windows() {
    QList<DayListMember> out;
    for (const sheets::SheetSpec& s : sheets::sheet_catalogue())
        out << DayListMember{s.window, s.header_table.text(), s.prefix, s.result_table.text()};
    for (const sheets::RegisterSpec& r : sheets::register_catalogue())
        out << DayListMember{r.window, r.table.text(), r.prefix, {}};
    return out;
}

void add_member_columns() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("rows");
}

DayListMember fetched_member() {
    // QFETCH finds a column by the variable's name and needs its exact type, so these four must
    // match add_member_columns().
    QFETCH(QString, window);
    QFETCH(QString, table);
    QFETCH(QString, prefix);
    QFETCH(QString, rows);
    return {window, table, prefix, rows};
}

QString today_number(const QString& prefix, int n) {
    // The number is padded with zeros to four digits, so n = 7 ends in 0007.
    return prefix + system::today().toString("yyMMdd") + QString("%1").arg(n, 4, 10, QChar('0'));
}

void enter_record(const std::function<void(const QString&, const QVariantList&)>& exec, const DayListMember& member,
                  int n, const QString& patient) {
    // n serves as the minute, so it must stay within 0 to 59 for the time to be valid.
    const QString bgrq = stored_date_time_text(QDateTime(system::today(), QTime(8, n)));
    const QString number = today_number(member.prefix, n);
    // SQL placeholders bind values only, so the table's name goes into the text.
    if (member.rows.isEmpty()) {
        exec(QString("INSERT INTO %1 (jydh, hzxm, bgrq) VALUES (?, ?, ?)").arg(member.table), {number, patient, bgrq});
        return;
    }
    exec(QString("INSERT INTO %1 (jydh, jyxm_ms, hzxm, bgrq) VALUES (?, '检验', ?, ?)").arg(member.table),
         {number, patient, bgrq});
    for (int xc = 1; xc <= 2; ++xc)
        exec(QString("INSERT INTO %1 (jydh, xc, cdz) VALUES (?, ?, ?)").arg(member.rows), {number, xc, QString::number(10 * n + xc)});
}

}  // namespace vellidor::test
