#include "common/sheet_deletion.h"

#include "common/examination_types.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/dbfiles/db_error.h"
#include "test_db.h"

#include <QTest>

using namespace vellidor;

namespace {

const QString kFirst = QStringLiteral("0403120001");
const QString kSecond = QStringLiteral("0403120002");

// Where each type's sheet is stored: its header table, its result table ("" for a one-table
// register) and the consolidated table it is copied into ("" when it is not copied).
struct Stored {
    const char* prefix;
    const char* header;
    const char* rows;
    const char* copy;
};

constexpr const char* kGeneral = "hz_sftj_rpt";
constexpr const char* kMicrobiology = "vs_ZHTJ_RpT";

const Stored kStored[] = {
    {"GA", "gy_ygwx_h", "gy_ygwx_b", kGeneral},
    {"GB", "gy_xljy_h", "gy_xljy_b", kGeneral},
    {"GZ", "GY_ZhJy_H", "GY_ZhJy_B", kGeneral},
    {"SA", "sh_shqx_jyh", "sh_shqx_jyb", kGeneral},
    {"SB", "sh_ggjy_h", "sh_ggjy_B", kGeneral},
    {"SC", "sh_sgjy_h", "SH_SGJY_B", kGeneral},
    {"SE", "SH_lzsg_jyh", "SH_lzsg_jyb", kGeneral},
    {"SD", "SH_lzJY_H", "SH_lzJY_B", kGeneral},
    {"SF", "SH_XTXZDGC_H", "SH_XTXZDGC_B", kGeneral},
    {"SZ", "SH_ZHJY_H", "SH_ZHJY_B", kGeneral},
    {"SG", "Sh_xdfm_h", "Sh_xdfm_b", kGeneral},
    {"SH", "Sh_ndfm_h", "Sh_ndfm_b", kGeneral},
    {"SI", "sh_xndfm_h", "sh_xndfm_b", kGeneral},
    {"XB", "XJ_XCG_JyH", "XJ_XCG_Jyb", kGeneral},
    {"XA", "XJ_GTXL_jyH", "XJ_GTXL_jyB", kGeneral},
    {"XJ", "QT_XJMP_JYH", "QT_XJMP_JYB", kGeneral},
    {"FS", "QT_FSJY_H", "QT_FSJY_B", kGeneral},
    {"XC", "XJ_XnJy_jyH", "XJ_XnJy_jyB", kGeneral},
    {"ZB", "qt_zdy_h", "qt_zdy_b", kGeneral},
    {"ZM", "MY_Zdy_JYH", "MY_Zdy_JYB", kGeneral},
    {"VA", "vs_gjym_h", "vs_gjym_b", kMicrobiology},
    {"VD", "vs_ptym_h", "vs_ptym_b", kMicrobiology},
    {"VB", "vs_ffxym_h", "vs_ffxym_b", kMicrobiology},
    {"VC", "vs_cqym_h", "vs_cqym_b", kMicrobiology},
    {"VE", "vs_QtYm_h", "vs_QtYm_B", kMicrobiology},
    {"VY", "VS_FmW_JYdjb", "", kMicrobiology},
    {"VZ", "qt_Zdy_JyH", "", kMicrobiology},
    {"BL", "Qt_BLZD_DjB", "", ""},
};

const Stored& stored_of(const QString& prefix) {
    for (const Stored& s : kStored)
        if (prefix == QLatin1String(s.prefix)) return s;
    qFatal("no stored tables written for %s", qPrintable(prefix));
}

const TestType& type_of(const QString& prefix) { return test_type(prefix, "test"); }

// A stored sheet of the type as the statistics found it: its header, a result row where the type
// has a result table, and its copy where the type is copied.
void add_copied_sheet(db::Connection& conn, const Stored& s, const QString& jydh) {
    conn.exec(QStringLiteral("INSERT INTO %1 (jydh, hzxm, bgrq) VALUES (?, '张三', '2004-03-12 08:05:00')").arg(s.header),
              {jydh});
    if (*s.rows) conn.exec(QStringLiteral("INSERT INTO %1 (jydh, xc) VALUES (?, 1)").arg(s.rows), {jydh});
    if (*s.copy)
        conn.exec(QStringLiteral("INSERT INTO %1 (jydh, hzxm, bgrq, sfzj) VALUES (?, '张三', '2004-03-12 08:05:00', 10)")
                      .arg(s.copy),
                  {jydh});
}

// What is stored of the number in every table that may hold it, as "header/rows/general copy/
// microbiology copy" ("-" for a table the type does not have).
QString stored(db::Connection& conn, const Stored& s, const QString& jydh) {
    auto rows = [&conn, &jydh](const char* table) {
        if (!*table) return QStringLiteral("-");
        return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE jydh = ?").arg(table), {jydh}).toString();
    };
    return rows(s.header) + '/' + rows(s.rows) + '/' + rows(kGeneral) + '/' + rows(kMicrobiology);
}


// Deletes the sheet or record of the number as a window showing it does: its header row read into
// a record set, then deleted as read.
void delete_shown(db::Connection& conn, const TestType& t, const QString& jydh, bool by_record) {
    db::Recordset rs(conn);
    rs.open({QStringLiteral("SELECT * FROM %1 WHERE jydh = ?").arg(t.header_table.text()), {jydh}, t.header_table});
    if (by_record) delete_register_record(rs);
    else delete_sheet(rs, t.result_table);
}

}  // namespace

// Deleting a sheet takes all of it, its copy in the consolidated records included, in one
// transaction, whichever window deletes it.
class TstSheetDeletion : public QObject {
    Q_OBJECT

    test::DatabaseFixture f_;
    db::Connection& conn() { return f_.conn(); }

private slots:
    void init() { f_.start(); }
    void cleanup() { f_.finish(); }

    void every_type_has_its_tables_written_here();
    void a_deleted_sheet_leaves_no_copy_data();
    void a_deleted_sheet_leaves_no_copy();
    void a_refused_step_leaves_the_sheet_and_its_copy_data();
    void a_refused_step_leaves_the_sheet_and_its_copy();
};

// The tables below are the test's own, so each type of the catalogue must have its row there.
void TstSheetDeletion::every_type_has_its_tables_written_here() {
    QStringList catalogue;
    for (const TestType& t : test_types()) catalogue << t.prefix;
    QStringList written;
    for (const Stored& s : kStored) written << QString::fromLatin1(s.prefix);
    catalogue.sort();
    written.sort();
    QCOMPARE(written, catalogue);
}

void TstSheetDeletion::a_deleted_sheet_leaves_no_copy_data() {
    // Every type as its sheet window (by number) and, for the one-table registers, as the register
    // window (by record) deletes it: what is stored of the sheet before, in its header, result and
    // copy tables, and after.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("by_record");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    for (const Stored& s : kStored) {
        const QString prefix = QString::fromLatin1(s.prefix);
        const bool general = QLatin1String(s.copy) == QLatin1String(kGeneral);
        const bool microbiology = QLatin1String(s.copy) == QLatin1String(kMicrobiology);
        const QString rows = *s.rows ? QStringLiteral("1") : QStringLiteral("-");
        const QString before = QStringLiteral("1/%1/%2/%3").arg(rows).arg(general ? 1 : 0).arg(microbiology ? 1 : 0);
        const QString after = QStringLiteral("0/%1/0/0").arg(*s.rows ? QStringLiteral("0") : QStringLiteral("-"));
        QTest::newRow(qPrintable(prefix + " by number")) << prefix << false << before << after;
        if (!*s.rows) QTest::newRow(qPrintable(prefix + " by record")) << prefix << true << before << after;
    }
}

void TstSheetDeletion::a_deleted_sheet_leaves_no_copy() {
    QFETCH(QString, prefix);
    QFETCH(bool, by_record);
    QFETCH(QString, before);
    QFETCH(QString, after);
    const Stored& s = stored_of(prefix);
    add_copied_sheet(conn(), s, prefix + kFirst);
    add_copied_sheet(conn(), s, prefix + kSecond);
    QCOMPARE(stored(conn(), s, prefix + kFirst), before);
    delete_shown(conn(), type_of(prefix), prefix + kFirst, by_record);
    QCOMPARE(stored(conn(), s, prefix + kFirst), after);
    // The other sheet of the type keeps all of its own.
    QCOMPARE(stored(conn(), s, prefix + kSecond), before);
}

void TstSheetDeletion::a_refused_step_leaves_the_sheet_and_its_copy_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("by_record");
    QTest::addColumn<QString>("refusing");  // the table whose delete fails
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("liver, its copy") << "SB" << false << "hz_sftj_rpt" << "1/1/1/0" << "0/0/0/0";
    QTest::newRow("liver, its header") << "SB" << false << "sh_ggjy_h" << "1/1/1/0" << "0/0/0/0";
    QTest::newRow("bacilli, its copy") << "VA" << false << "vs_ZHTJ_RpT" << "1/1/0/1" << "0/0/0/0";
    QTest::newRow("bacilli, its header") << "VA" << false << "vs_gjym_h" << "1/1/0/1" << "0/0/0/0";
    QTest::newRow("culture record, its copy") << "VZ" << true << "vs_ZHTJ_RpT" << "1/-/0/1" << "0/-/0/0";
}

void TstSheetDeletion::a_refused_step_leaves_the_sheet_and_its_copy() {
    QFETCH(QString, prefix);
    QFETCH(bool, by_record);
    QFETCH(QString, refusing);
    QFETCH(QString, before);
    QFETCH(QString, after);
    const Stored& s = stored_of(prefix);
    const TestType& t = type_of(prefix);
    const QString number = prefix + kFirst;
    add_copied_sheet(conn(), s, number);
    QCOMPARE(stored(conn(), s, number), before);
    conn().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'kept'); END").arg(refusing));
    QVERIFY_THROWS_EXCEPTION(db::DbError, delete_shown(conn(), t, number, by_record));
    QVERIFY(!conn().in_transaction());
    // Another station finds the whole sheet and its copy as they were.
    db::Connection other(f_.path());
    QCOMPARE(stored(other, s, number), before);
    // Once nothing refuses, all of it goes.
    conn().exec(QStringLiteral("DROP TRIGGER refuse"));
    delete_shown(conn(), t, number, by_record);
    QCOMPARE(stored(other, s, number), after);
}

QTEST_GUILESS_MAIN(TstSheetDeletion)
#include "tst_sheet_deletion.moc"
