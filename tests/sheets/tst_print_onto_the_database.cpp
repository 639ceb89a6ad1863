// 打印 of a sheet shows the print preview; its Print button shows Qt's print dialog, whose output
// file box takes any name. A PDF named there as the live database, its log, the log's index or its
// journal, or as another name of one of them (a hard link, a symbolic link, a name through a link
// to a folder and "..", which the system takes from where the link leads), is refused in plain
// words once the dialog is answered, before anything is written: the file is as it was, the station
// goes on working on it, and the preview stays for another file to be chosen. So in every window
// that prints, and for a second name of the database whose opened name was removed.

#include "analysis/case_analysis_catalogue.h"
#include "analysis/consolidation.h"
#include "analysis/record_query_store.h"
#include "analysis/register_query_catalogue.h"
#include "analysis/statistics_catalogue.h"
#include "app/window_catalogue.h"
#include "common/examination_types.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/grid/grid.h"
#include "sheets/register_catalogue.h"
#include "sheets/sheet_catalogue.h"
#include "platform/dbfiles/layer_file.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/preview.h"
#include "new_records.h"
#include "session_fixture.h"
#include "station_at_work.h"
#include "ui_driver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QScopeGuard>
#include <QtTest>
#include <functional>
#include <unistd.h>

using namespace vellidor;

namespace {

template <typename T>
T* shown_window() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(w); found && found->isVisible()) return found;
    return nullptr;
}

// What a person does with the preview 打印 shows: presses its Print button, in the print dialog
// chooses to print to a file, types the file's name, presses OK, answers 是 where the dialog asks
// whether to replace the file, and once the print is done (or refused) closes the preview.
class PrintingPerson : public QObject {
public:
    explicit PrintingPerson(QString file) : file_(std::move(file)) {
        connect(&poll_, &QTimer::timeout, this, &PrintingPerson::look);
        poll_.start(20);
    }
    bool asked_to_replace = false;  // the dialog asked whether to replace the file
    bool printed = false;           // the dialog was answered with the file's name
    int pages_shown = -1;           // the pages the preview showed once the print was answered
    QString failed;                 // what the person could not find

private:
    // Defined after the class: the build takes a member written "void name() {" in the class for
    // a test function of its own.
    void look();

    void answer(QPrintDialog* dialog) {
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (!printers || !name || !buttons) return give_up(dialog, "the print dialog's file box not found");
        // The last entry prints to a PDF file.
        printers->setCurrentIndex(printers->count() - 1);
        if (!name->isEnabled()) return give_up(dialog, "the print dialog offers no file");
        name->selectAll();
        QTest::keyClicks(name, file_);
        printed = true;
        later(buttons->button(QDialogButtonBox::Ok));
    }

    void later(QAbstractButton* button) {
        if (button) QTimer::singleShot(0, button, &QAbstractButton::click);
    }

    void give_up(QDialog* dialog, const char* why) {
        failed = QString::fromUtf8(why);
        poll_.stop();
        QTimer::singleShot(0, dialog, &QDialog::reject);
    }

    QString file_;
    bool triggered_ = false;
    QTimer poll_;
};

void PrintingPerson::look() {
    if (auto* box = shown_window<QMessageBox>()) {
        asked_to_replace = true;
        later(box->button(QMessageBox::Yes));
        return;
    }
    if (auto* dialog = shown_window<QPrintDialog>()) {
        if (printed) return;
        answer(dialog);
        return;
    }
    auto* preview = shown_window<QPrintPreviewDialog>();
    if (!preview) return;
    if (!printed) {
        if (triggered_) return;
        // The preview's Print button, by the caption Qt gives it.
        QAction* print = nullptr;
        for (QAction* action : preview->findChildren<QAction*>())
            if (action->text() == QCoreApplication::translate("QPrintPreviewDialog", "Print")) print = action;
        if (!print) return give_up(preview, "no print button in the preview");
        triggered_ = true;
        QTimer::singleShot(0, print, &QAction::trigger);
        return;
    }
    poll_.stop();
    // Drawn again with the printer still naming the file refused: the preview paints its pages.
    if (auto* pages = preview->findChild<QPrintPreviewWidget*>()) {
        pages->updatePreview();
        pages_shown = pages->pageCount();
    }
    QTimer::singleShot(0, preview, &QDialog::reject);
}

}  // namespace

class TestPrintOntoTheDatabase : public QObject {
    Q_OBJECT

    test::SessionFixture f;
    QTemporaryDir elsewhere_;

    QString database() const { return f.database_path(); }

    // The name typed for the live file: itself, a hard link or a symbolic link to it elsewhere, or
    // its name after a link elsewhere to a folder beside it and "..".
    QString typed_for(const QString& live, const QString& named) {
        if (named == "hard link") {
            const QString typed = QDir(elsewhere_.path()).filePath("report.pdf");
            QFile::remove(typed);
            if (::link(QFile::encodeName(live).constData(), QFile::encodeName(typed).constData()) != 0) return {};
            return typed;
        }
        if (named == "symbolic link") {
            const QString typed = QDir(elsewhere_.path()).filePath("link.pdf");
            QFile::remove(typed);
            return QFile::link(live, typed) ? typed : QString();
        }
        if (named == "link and ..") {
            const QDir folder = QFileInfo(live).dir();
            const QString link = QDir(elsewhere_.path()).filePath("lnsub");
            QFile::remove(link);
            if (!folder.mkpath("sub") || !QFile::link(folder.filePath("sub"), link)) return {};
            return link + "/../" + QFileInfo(live).fileName();
        }
        return live;
    }

    // The refusal of a print to typed, the name of the live file (or another of its names).
    static QString refusal_of(const QString& typed, const QString& live) {
        const QString shown = QDir::toNativeSeparators(typed);
        return typed == live ? "文件 " + shown + " 是正在使用的数据库文件，不能把报表打印到它上面。\n请另选文件名。"
                             : "文件 " + shown + " 是正在使用的数据库文件 " + QDir::toNativeSeparators(live) +
                                   " 的另一个文件名，不能把报表打印到它上面。\n请另选文件名。";
    }

    // Nothing was written: each file is what it was (the log holds the printed mark since), and
    // the station reads its sheets from them.
    void files_unchanged(const QString& live, bool there, qint64 size, const QString& file) {
        QCOMPARE(QFileInfo::exists(live), there);
        QCOMPARE(db::LayerFile(database(), db::LayerFile::Mode::Read, "test").read(0, 16), QByteArray("SQLite format 3", 16));
        const QByteArray log_start = db::LayerFile(database() + "-wal", db::LayerFile::Mode::Read, "test").read(0, 4);
        QVERIFY2(log_start == QByteArray::fromHex("377f0682") || log_start == QByteArray::fromHex("377f0683"), log_start.toHex());
        if (file == "-shm") QCOMPARE(QFileInfo(live).size(), size);
        QCOMPARE(f.scalar("PRAGMA integrity_check"), QString("ok"));
    }

    // The columns of a table of print paths: the window, what is chosen in it before the print,
    // the button that prints, and the database's file named ("" for the database itself) or an
    // ordinary PDF's name.
    static void add_path_columns() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("file");
    }
    // A print path of a family, the n-th: it names one of the database's files, each in turn, and
    // the family's first path also prints an ordinary PDF beside the database.
    static void add_print_path(int& n, const QString& path, const QString& window, const QString& choice,
                               const QString& button) {
        if (n == 0)
            QTest::addRow("%s, a PDF beside the database", qPrintable(path)) << window << choice << button << QString("beside.pdf");
        const QString file = QStringList{"", "-wal", "-shm", "-journal"}.at(n++ % 4);
        QTest::addRow("%s, the database%s", qPrintable(path), qPrintable(file)) << window << choice << button << file;
    }

    // 张三's sheet of the type, of 12 March 2004, with one result row where the type has rows: each
    // value that the type's tables have a column for. Returns its number.
    QString store_sheet(const TestType& t) {
        const QString number = t.prefix + "0403120001";
        const QVariantMap header{{"jydh", number}, {"jyxm_ms", t.has_fixed_name() ? t.display_name : "检验"},
                                 {"hzxm", "张三"}, {"nl", "45"}, {"sy", "岁"}, {"xb", "男"}, {"bmmc", "内科"},
                                 {"sjys", "李医生"}, {"sjdw", "内科"}, {"bgrq", "2004-03-12 09:00:00"},
                                 {"sjrq", "2004-03-12 08:00:00"}, {"sfzj", 10}, {"btmc", "检验报告单"},
                                 {"jyjg", "未见异常"}};
        insert_what_fits(t.header_table.text(), header);
        if (!t.result_table.isEmpty())
            insert_what_fits(t.result_table.text(), {{"jydh", number}, {"xc", 1}, {"jyxm", "谷丙转氨酶"}, {"bsfh", "ALT"},
                                                     {"cdz", "30"}, {"kss", "头孢他啶"}, {"ksszl", "头孢菌素类"}});
        return number;
    }
    // A row of table holding those of values it has columns for.
    void insert_what_fits(const QString& table, const QVariantMap& values) {
        QStringList columns;
        QVariantList bound;
        for (const QString& column : f.column("SELECT name FROM pragma_table_info(?)", {table}))
            if (values.contains(column.toLower())) {
                columns << column;
                bound << values.value(column.toLower());
            }
        f.exec(QString("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(", "), QStringList(columns.size(), "?").join(", ")),
               bound);
    }

    // The window opened over the year 2004 in its two date boxes.
    static QWidget* open_over_the_year(const QString& window, const char* start, const char* end) {
        QWidget* w = test::open(window);
        test::find<QDateEdit>(w, start)->setDate(QDate(2004, 1, 1));
        test::find<QDateEdit>(w, end)->setDate(QDate(2004, 12, 31));
        return w;
    }

    // A record entered in the window of the row, as its user enters one, then printed.
    void print_a_new_record(const QString& window, const QString& button) {
        test::seed_for_new_records([this](const QString& sql, const QVariantList& params) { f.exec(sql, params); });
        QWidget* w = test::open(window);
        test::begin_new_record(w, window, "李四");
        test::click(w, "CmdOK");
        QVERIFY2(!test::find<QLineEdit>(w, "Text1_0")->text().isEmpty(), qPrintable(test::last_message()));
        refused_through_a_link([w, button] { test::click(w, button); });
    }

    // print, answered in the print dialog with the row's file named through a link and "..": the
    // database's files are refused in words naming the live file, nothing is written and the
    // preview keeps its pages; an ordinary PDF is written.
    void refused_through_a_link(const std::function<void()>& print) {
        QFETCH(QString, file);
        const bool ordinary = file.endsWith(".pdf");
        const QString live = ordinary ? QFileInfo(database()).dir().filePath(file) : database() + file;
        if (ordinary) QFile::remove(live);
        const QString typed = typed_for(live, "link and ..");
        QVERIFY(!typed.isEmpty());
        const bool there = QFileInfo::exists(live);
        const qint64 size = QFileInfo(live).size();
        dialogs::seam::clear();

        PrintingPerson person(typed);
        print();

        QCOMPARE(person.failed, QString());
        QVERIFY2(person.printed, qPrintable(test::last_message()));
        // What the user was told past the window's own questions.
        QStringList refused;
        for (const auto& message : test::messages())
            if (message.icon == dialogs::Icon::Critical) refused << message.text;
        if (ordinary) {
            QCOMPARE(refused, QStringList());
            QVERIFY(QFileInfo(live).size() > 0);
            QFile::remove(live);
            return;
        }
        QCOMPARE(person.asked_to_replace, there);
        QCOMPARE(refused, QStringList{refusal_of(typed, live)});
        QCOMPARE(person.pages_shown > 0, true);
        files_unchanged(live, there, size, file);
    }

private slots:
    void initTestCase() { app::register_all_windows(); }
    void init() {
        f.start();
        test::grant_every_right();
        f.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, bsfh, jydj, dw, ts_yj) VALUES (1, '谷丙转氨酶', 'ALT', 10, 'U/L', '正常')");
        report::seam::show_previews(true);
    }
    void cleanup() {
        report::seam::show_previews(false);
        f.finish();
    }

    void a_pdf_onto_a_database_file_is_refused_data() {
        QTest::addColumn<QString>("named");  // the name typed: the database's file, or another name of it
        QTest::addColumn<QString>("file");   // the database's file it is
        QTest::newRow("the database") << "" << "";
        QTest::newRow("its log") << "-wal" << "-wal";
        QTest::newRow("the log's index") << "-shm" << "-shm";
        QTest::newRow("its journal, not there") << "-journal" << "-journal";
        QTest::newRow("a hard link of the database") << "hard link" << "";
        QTest::newRow("a symbolic link to the log's index") << "symbolic link" << "-shm";
        // The system takes a ".." from where the link before it leads, not from the link's folder.
        QTest::newRow("the database through a link and ..") << "link and .." << "";
        QTest::newRow("its log through a link and ..") << "link and .." << "-wal";
        QTest::newRow("the log's index through a link and ..") << "link and .." << "-shm";
        QTest::newRow("its journal through a link and .., not there") << "link and .." << "-journal";
    }
    void a_pdf_onto_a_database_file_is_refused() {
        QFETCH(QString, named);
        QFETCH(QString, file);
        QWidget* sheet = test::open("SH_GGJY_DJb");
        const QString number = test::save_new_sheet(sheet, "张三");
        const QString live = database() + file;
        const QString typed = typed_for(live, named);
        QVERIFY(!typed.isEmpty());
        const bool there = QFileInfo::exists(live);
        const qint64 size = QFileInfo(live).size();
        dialogs::seam::clear();

        PrintingPerson person(typed);
        test::click(sheet, "CmdPrint");

        QCOMPARE(person.failed, QString());
        QVERIFY(person.printed);
        QCOMPARE(person.asked_to_replace, there);
        QCOMPARE(test::messages().size(), 1);
        QCOMPARE(test::messages().first().text, refusal_of(typed, live));
        QCOMPARE(test::messages().first().icon, dialogs::Icon::Critical);
        // The preview stayed with its page, for another file to be chosen.
        QCOMPARE(person.pages_shown, 1);
        files_unchanged(live, there, size, file);
        QCOMPARE(f.scalar("SELECT hzxm FROM sh_ggjy_h WHERE jydh = ?", {number}), QString("张三"));
    }

    // Every window that prints, each through the same preview and print dialog: a print to the
    // database's files through a link and ".." is refused alike, and an ordinary PDF beside the
    // database is written. Each family of windows is read from the program's own catalogue, so a
    // window that prints is tried as soon as it is there.
    void each_sheet_window_refuses_the_database_through_a_link_data() {
        add_path_columns();
        int n = 0;
        for (const sheets::SheetSpec& s : sheets::sheet_catalogue()) add_print_path(n, s.window + " 打印", s.window, {}, "CmdPrint");
    }
    void each_sheet_window_refuses_the_database_through_a_link() {
        QFETCH(QString, window);
        QFETCH(QString, button);
        print_a_new_record(window, button);
    }

    void each_register_window_refuses_the_database_through_a_link_data() {
        add_path_columns();
        int n = 0;
        for (const sheets::RegisterSpec& r : sheets::register_catalogue())
            add_print_path(n, r.window + " 打印", r.window, {}, "CmdPrint");
    }
    void each_register_window_refuses_the_database_through_a_link() {
        QFETCH(QString, window);
        QFETCH(QString, button);
        print_a_new_record(window, button);
    }

    void each_record_query_print_refuses_the_database_through_a_link_data() {
        add_path_columns();
        int n = 0;
        for (const TestType& t : test_types())
            if (analysis::record_section(t.display_name))
                add_print_path(n, "record query 打印 of " + t.display_name, "ZH_JYjL_CXxG", t.prefix, "CmdPrint");
    }
    void each_record_query_print_refuses_the_database_through_a_link() {
        QFETCH(QString, window);
        QFETCH(QString, choice);
        QFETCH(QString, button);
        const QString number = store_sheet(test_type(choice, "test"));
        analysis::refresh_consolidated_records(f.conn(), Consolidated::General);
        QWidget* w = open_over_the_year(window, "DTP_AS", "DTP_Ae");
        test::type(test::find<QComboBox>(w, "A_Hzxm"), "张三");
        test::click(w, "CMd_SEARch");
        test::click_cell(test::find<grid::Grid>(w, "TDBGrid3"), 0, 1);
        QCOMPARE(test::find<QLineEdit>(w, "Text1_0")->text(), number);
        refused_through_a_link([w, button] { test::click(w, button); });
    }

    void each_register_query_print_refuses_the_database_through_a_link_data() {
        add_path_columns();
        int n = 0;
        for (const analysis::RegisterQueryMember& m : analysis::register_query_members()) {
            for (const analysis::RegisterKind& k : m.kinds)
                add_print_path(n, m.window + " 打印 of " + k.prefix, m.window, k.prefix + k.option, "CmdPrint");
            if (m.statistics) add_print_path(n, m.window + " 统计", m.window, m.kinds.first().prefix, "CMD_Tj");
        }
    }
    // The register's option is chosen where the window has two (the choice: the prefix, then the
    // option's control name).
    void each_register_query_print_refuses_the_database_through_a_link() {
        QFETCH(QString, window);
        QFETCH(QString, choice);
        QFETCH(QString, button);
        store_sheet(test_type(choice.left(2), "test"));
        QWidget* w = open_over_the_year(window, "DTP_AS", "DTP_Ae");
        if (choice.size() > 2) test::click(w, choice.mid(2));
        test::click(w, "CMd_SEARch");
        refused_through_a_link([w, button] { test::click(w, button); });
    }

    void each_case_analysis_print_refuses_the_database_through_a_link_data() {
        add_path_columns();
        int n = 0;
        for (const analysis::CaseAnalysisMember& m : analysis::case_analysis_members())
            for (const analysis::CaseAnalysisType& t : m.types) {
                add_print_path(n, m.window + " 印当前页 of " + t.entry, m.window, t.entry, "CUR_PrT");
                if (!m.comparison_report.isEmpty())
                    add_print_path(n, m.window + " 列印 of " + t.entry, m.window, t.entry, "CmdPRINT");
            }
    }
    void each_case_analysis_print_refuses_the_database_through_a_link() {
        QFETCH(QString, window);
        QFETCH(QString, choice);
        QFETCH(QString, button);
        store_sheet(analysis::find_case_analysis_member(window)->find_type(choice)->test_type());
        QWidget* w = open_over_the_year(window, "DTPicker1", "DTPicker2");
        test::pick(test::find<QComboBox>(w, "Combo1"), choice);
        refused_through_a_link([w, button] {
            // 列印 asks whether to print the patient's comparison.
            if (button == "CmdPRINT") test::answer_next_message(dialogs::Answer::Yes);
            test::click(w, button);
        });
    }

    void each_statistics_print_refuses_the_database_through_a_link_data() {
        add_path_columns();
        int n = 0;
        for (const analysis::StatisticsMember& m : analysis::statistics_members())
            for (const char* button : {"A_Base", "A_MXb"}) {
                const QString path = m.window + (button == QLatin1String("A_Base") ? " 基本统计" : " 明细报表");
                add_print_path(n, path, m.window, copy_sources(m.table).first()->prefix, button);
            }
    }
    void each_statistics_print_refuses_the_database_through_a_link() {
        QFETCH(QString, window);
        QFETCH(QString, choice);
        QFETCH(QString, button);
        store_sheet(test_type(choice, "test"));
        QWidget* w = open_over_the_year(window, "DTP_AS", "DTP_AE");
        test::type(test::find<QComboBox>(w, "A_Hzxm"), "张三");
        refused_through_a_link([w, button] {
            // The window asks whether to print.
            test::answer_next_message(dialogs::Answer::Yes);
            test::click(w, button);
        });
    }

    // A second name (a hard link) of the database the station works on, whose opened name was
    // removed meanwhile: the file is still the live database, whichever name is left of it.
    void a_pdf_onto_the_name_left_of_the_database_is_refused_data() {
        QTest::addColumn<bool>("previewed");  // printed from the preview, or written straight
        QTest::newRow("written straight") << false;
        QTest::newRow("printed from the preview") << true;
    }
    void a_pdf_onto_the_name_left_of_the_database_is_refused() {
        QFETCH(bool, previewed);
        const QString second = QDir(elsewhere_.path()).filePath("second.db");
        QFile::remove(second);
        QCOMPARE(::link(QFile::encodeName(database()).constData(), QFile::encodeName(second).constData()), 0);
        const qint64 size = QFileInfo(second).size();
        QCOMPARE(::unlink(QFile::encodeName(database()).constData()), 0);
        // The database's name is given back for the fixture to close it under.
        const auto named_again = qScopeGuard([&] {
            ::link(QFile::encodeName(second).constData(), QFile::encodeName(database()).constData());
            QFile::remove(second);
        });
        dialogs::seam::clear();
        if (previewed) {
            report::Document doc;
            doc.caption = "报表";
            doc.pages.append(report::Page{});
            PrintingPerson person(second);
            report::preview_document(doc, "test");
            QCOMPARE(person.failed, QString());
            QVERIFY(person.printed);
            QCOMPARE(test::messages().size(), 1);
            QCOMPARE(test::messages().first().text, refusal_of(second, database()));
        } else {
            QCOMPARE(report::write_pdf(report::Document{}, second), false);
        }
        QCOMPARE(QFileInfo(second).size(), size);
        QCOMPARE(db::LayerFile(second, db::LayerFile::Mode::Read, "test").read(0, 16), QByteArray("SQLite format 3", 16));
        QCOMPARE(f.scalar("PRAGMA integrity_check"), QString("ok"));
    }

    // A PDF written straight to a file (as tests and a saved copy write it) is refused alike.
    void a_pdf_written_straight_onto_a_database_file_is_refused_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("the database") << "";
        QTest::newRow("its log") << "-wal";
        QTest::newRow("the log's index") << "-shm";
        QTest::newRow("the journal through a link and .., not there") << "-journal";
    }
    void a_pdf_written_straight_onto_a_database_file_is_refused() {
        QFETCH(QString, file);
        const QString live = database() + file;
        const bool there = QFileInfo::exists(live);
        const qint64 size = QFileInfo(live).size();
        QCOMPARE(report::write_pdf(report::Document{}, typed_for(live, file == "-journal" ? "link and .." : "")), false);
        QCOMPARE(QFileInfo::exists(live), there);
        QCOMPARE(QFileInfo(live).size(), size);
        const QString beside = QDir(elsewhere_.path()).filePath("beside.pdf");
        QCOMPARE(report::write_pdf(report::Document{}, beside), true);
        QVERIFY(QFileInfo(beside).size() > 0);
    }
};

QTEST_MAIN(TestPrintOntoTheDatabase)
#include "tst_print_onto_the_database.moc"
