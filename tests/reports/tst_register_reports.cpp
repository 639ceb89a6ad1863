/*
 * Checks the printed sheets of the culture and pathology registers from the stored record to the
 * text on the page. A test inserts a record, describes the print in a RegisterPrint and passes the
 * record's rowid to printed_lines(), which reads the row, prepares the designer and returns the
 * page text line by line. Designers are registered once and looked up again by name, so what one
 * print sets on them could reach the next. The database and the list of shown prints start fresh
 * for each test.
 */
#include "report_pdf_text.h"
#include "test_db.h"

#include "platform/db/connection.h"
#include "platform/dbfiles/db_error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/report.h"
#include "reports/register_print.h"
#include "reports/register_reports.h"

#include <QtTest>

using namespace vellidor;
using namespace vellidor::reports;

// The designers of the registers, read from the database by the record's row, laid out and read
// back from the printed page.
class TstRegisterReports : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> db_;

    // The record of that rowid printed, its row read as the register window's print step reads it.
    QStringList printed_lines(const RegisterPrint& what, const QVariant& rowid) {
        db::Connection conn(db_->path());
        // The row is looked up by table and rowid, not by sheet number, so the caller must pass
        // the rowid from the same table that what.table names.
        report::Designer& d = prepare_register_sheet(what, read_register_record(conn, what.table, rowid));
        QStringList lines;
        for (const QString& page : test::designer_pages(d)) lines << test::squeezed_lines(page);
        return lines;
    }

    // Stores a culture record that varies only in table, number, patient and result. The table
    // name has to be joined into the statement because a placeholder can stand only for a value;
    // the four varying values are bound.
    QVariant add_culture(const QString& table, const QString& jydh, const QString& patient, const QString& result) {
        db::Connection conn(db_->path());
        conn.exec("INSERT INTO " + table +
                      " (jydh, jyxm_ms, hzxm, nl, sy, xb, bmmc, sjys, blh, bch, sjrq, bgrq, jyz, lczd, sjcl, jdz, sfzj, "
                      "prt, btmc, jyjg) VALUES (?, '真菌培养', ?, '45', '岁', '男', '内科', '李医生', 'B123', '12', "
                      "'2004-03-12 00:00:00', '2004-03-12 10:00:00', '王检', '发热', '痰', '赵校', 35, '', "
                      "'真菌培养报告单', ?)",
                  {jydh, patient, result});
        // SQLite keeps the last rowid per connection, so it must be asked of the connection that
        // made the insert, before another insert replaces it.
        return conn.last_insert_rowid();
    }

    // Leaves result_caption unset, so the sheet prints the caption of its layout, 培养结果：, unless a
    // test sets another.
    RegisterPrint culture_print() {
        RegisterPrint p;
        p.report = "QT_ZdY_TSJY_Rpt";
        p.table = "qt_Zdy_JyH";
        p.title = "真菌培养报告单";
        p.heading = "城东医院检验科";
        p.telephone = "0571-8765432";
        return p;
    }

private slots:
    void initTestCase() {
        // A failure here returns before the designers are registered, and Qt Test then runs none
        // of the tests.
        QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(), "pdftotext (poppler-utils) is needed");
        register_report_designers();
    }
    // Runs before each test. Clearing the shown prints matters to tests that count them, such as
    // the one expecting 0 after a failed print.
    void init() {
        dialogs::seam::activate();
        report::seam::clear();
        db_ = std::make_unique<test::TestDatabase>();
    }
    void cleanup() {
        db_.reset();
        dialogs::seam::deactivate();
    }

    void the_text_result_sheet_prints_one_record() {
        const QVariant rowid = add_culture("qt_Zdy_JyH", "VZ0403120001", "张三", "白色念珠菌生长");
        // A second record in the same table: the expected lines hold only if the print is limited
        // to the rowid asked for.
        add_culture("qt_Zdy_JyH", "VZ0403120002", "李四", "无真菌生长");
        const QStringList lines = printed_lines(culture_print(), rowid);
        // Both times are stored with hours, but the submission time at 00:00:00 prints as the date
        // alone, while the report time 10:00:00 prints as 10时整.
        const QStringList expected{"真菌培养报告单",
                                   "城东医院检验科",
                                   "检验单号: VZ0403120001 检验项目: 真菌培养 电话:0571-8765432",
                                   "患者姓名: 张三 病区名称: 内科 送检材料: 痰",
                                   "性 别: 男 病 例 号: B123 临床诊断: 发热",
                                   "年 龄: 45 岁 病 床 号: 12 送检医师: 李医生",
                                   "培养结果：",
                                   "白色念珠菌生长",
                                   "送检时间: 2004年 3月 12日 检验者: 王检",
                                   "报告时间: 2004年 3月 12日 10时整 校对者: 赵校"};
        QCOMPARE(lines, expected);
        QCOMPARE(report::designer("QT_ZdY_TSJY_Rpt").caption(), QString("真菌检验—报表输出"));
    }

    // Where the window's record stood there is no row any more: nothing is printed, and the
    // print says the record was changed elsewhere.
    void a_record_no_longer_stored_prints_nothing() {
        const QVariant rowid = add_culture("qt_Zdy_JyH", "VZ0403120001", "张三", "白色念珠菌生长");
        db::Connection conn(db_->path());
        conn.exec("DELETE FROM qt_Zdy_JyH WHERE rowid = ?", {rowid});
        const RegisterPrint what = culture_print();
        try {
            // The record is read while the arguments are evaluated, so an error from the reading
            // arrives before the print begins; the catch below accepts it from either step.
            print_register_sheet(nullptr, what, read_register_record(conn, what.table, rowid));
            QFAIL("a record no longer stored was printed");
        } catch (const db::DbError& e) {
            QCOMPARE(e.driver_text(), QString::fromUtf8(db::kChangedElsewhereSentence));
        }
        QCOMPARE(report::seam::shown().size(), 0);
    }

    // A caption set for one print does not reach the next: the designed ones come back.
    void captions_are_the_designers_own_unless_set_for_the_print() {
        const QVariant rowid = add_culture("VS_FmW_JYdjb", "VY0403120001", "张三", "未见异常");
        RegisterPrint secretion = culture_print();
        // The same designer prints records of another register; only the table, the title and the
        // result caption differ.
        secretion.table = "VS_FmW_JYdjb";
        secretion.result_caption = "检验结果:";
        secretion.title = "分泌物检验报告单";
        const QStringList first = printed_lines(secretion, rowid);
        QVERIFY2(first.contains("检验结果:") && first.first() == "分泌物检验报告单", qPrintable(first.join('\n')));
        // Resetting both makes the second print ask for no caption of its own. It must then show
        // the designed 培养结果： and 临床化学检验报告单, not the texts the first print left on the shared
        // designer.
        secretion.result_caption.reset();
        secretion.title.reset();
        const QStringList second = printed_lines(secretion, rowid);
        QVERIFY2(second.contains("培养结果：") && second.first() == "临床化学检验报告单", qPrintable(second.join('\n')));
    }

    void the_pathology_sheet_prints_under_the_hospital_name() {
        db::Connection conn(db_->path());
        conn.exec("INSERT INTO Qt_BLZD_DjB (jydh, hzxm, xb, nl, sy, zyh, bfh, bch, sjdw, sjys, sjcl, jyjg, beizhu, jyz, "
                  "sjrq, bgrq, prt) VALUES ('BL04030001', '王五', '女', '38', '岁', 'Z778', '3', '12', '城西医院', "
                  "'赵医生', '宫颈组织', '慢性宫颈炎', '请复查', '孙主任', '2004-03-12 09:30:00', "
                  "'2004-03-15 16:00:00', '')");
        // No title and no telephone are set here, so 病理诊断报告单 in the expected lines comes from the
        // layout and only the hospital name from the print.
        RegisterPrint p;
        p.report = "Qt_BLzd_Rpt";
        p.table = "Qt_BLZD_DjB";
        p.heading = "城东医院";
        const QStringList lines = printed_lines(p, conn.last_insert_rowid());
        // (pdftotext reads the blanks between the title's large characters as none.)
        const QStringList expected{"病理诊断报告单",
                                   "城东医院",
                                   "病理编号：BL04030001",
                                   "送检单位： 城西医院 送检医师：赵医生",
                                   "病人姓名：王五 性别： 女 年龄：38 岁 送检标本：宫颈组织",
                                   "住 院 号：Z778 病房： 3 床号：12 送检日期: 2004年 3月 12日 9时 30分",
                                   "病理诊断：",
                                   "慢性宫颈炎",
                                   "备 注：",
                                   "请复查",
                                   "（送检标本保留两周，有疑问请速查询）",
                                   "报告时间: 2004年 3月 15日 16时整 主治医师: 孙主任"};
        QVERIFY2(lines == expected, qPrintable(lines.join('\n')));
        QCOMPARE(report::designer("Qt_BLzd_Rpt").caption(), QString("病理诊断登记表"));
    }
};

QTEST_MAIN(TstRegisterReports)
#include "tst_register_reports.moc"
