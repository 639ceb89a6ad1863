// 打印 of a sheet shows the print preview; its Print button shows Qt's print dialog, whose output
// file box takes any name. A PDF named there as the live database, its log, the log's index or its
// journal, or as another name of one of them (a hard link, a symbolic link), is refused in plain
// words once the dialog is answered, before anything is written: the file is as it was, the station
// goes on working on it, and the preview stays for another file to be chosen.

#include "app/window_catalogue.h"
#include "platform/dbfiles/layer_file.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/preview.h"
#include "session_fixture.h"
#include "station_at_work.h"
#include "ui_driver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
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
#include <QtTest>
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
    void look() {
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

}  // namespace

class TestPrintOntoTheDatabase : public QObject {
    Q_OBJECT

    test::SessionFixture f;
    QTemporaryDir elsewhere_;

    QString database() const { return f.database_path(); }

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
    }
    void a_pdf_onto_a_database_file_is_refused() {
        QFETCH(QString, named);
        QFETCH(QString, file);
        QWidget* sheet = test::open("SH_GGJY_DJb");
        const QString number = test::save_new_sheet(sheet, "张三");
        const QString live = database() + file;
        QString typed = live;
        if (named == "hard link") {
            typed = QDir(elsewhere_.path()).filePath("report.pdf");
            QFile::remove(typed);
            QCOMPARE(::link(QFile::encodeName(live).constData(), QFile::encodeName(typed).constData()), 0);
        } else if (named == "symbolic link") {
            typed = QDir(elsewhere_.path()).filePath("link.pdf");
            QFile::remove(typed);
            QVERIFY(QFile::link(live, typed));
        }
        const bool there = QFileInfo::exists(live);
        const qint64 size = QFileInfo(live).size();
        dialogs::seam::clear();

        PrintingPerson person(typed);
        test::click(sheet, "CmdPrint");

        QCOMPARE(person.failed, QString());
        QVERIFY(person.printed);
        QCOMPARE(person.asked_to_replace, there);
        const QString shown = QDir::toNativeSeparators(QFileInfo(typed).absoluteFilePath());
        const QString refusal = typed == live ? "文件 " + shown + " 是正在使用的数据库文件，不能把报表打印到它上面。\n请另选文件名。"
                                              : "文件 " + shown + " 是正在使用的数据库文件 " + QDir::toNativeSeparators(live) +
                                                    " 的另一个文件名，不能把报表打印到它上面。\n请另选文件名。";
        QCOMPARE(test::messages().size(), 1);
        QCOMPARE(test::messages().first().text, refusal);
        QCOMPARE(test::messages().first().icon, dialogs::Icon::Critical);
        // The preview stayed with its page, for another file to be chosen.
        QCOMPARE(person.pages_shown, 1);
        // Nothing was written: each file is what it was (the log holds the printed mark since), and
        // the station reads the sheet from them.
        QCOMPARE(QFileInfo::exists(live), there);
        QCOMPARE(db::LayerFile(database(), db::LayerFile::Mode::Read, "test").read(0, 16), QByteArray("SQLite format 3", 16));
        const QByteArray log_start = db::LayerFile(database() + "-wal", db::LayerFile::Mode::Read, "test").read(0, 4);
        QVERIFY2(log_start == QByteArray::fromHex("377f0682") || log_start == QByteArray::fromHex("377f0683"), log_start.toHex());
        if (file == "-shm") QCOMPARE(QFileInfo(live).size(), size);
        QCOMPARE(f.scalar("SELECT hzxm FROM sh_ggjy_h WHERE jydh = ?", {number}), QString("张三"));
        QCOMPARE(f.scalar("PRAGMA integrity_check"), QString("ok"));
    }

    // A PDF written straight to a file (as tests and a saved copy write it) is refused alike.
    void a_pdf_written_straight_onto_a_database_file_is_refused_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("the database") << "";
        QTest::newRow("its log") << "-wal";
        QTest::newRow("the log's index") << "-shm";
    }
    void a_pdf_written_straight_onto_a_database_file_is_refused() {
        QFETCH(QString, file);
        const QString live = database() + file;
        const qint64 size = QFileInfo(live).size();
        QCOMPARE(report::write_pdf(report::Document{}, live), false);
        QCOMPARE(QFileInfo(live).size(), size);
        const QString beside = QDir(elsewhere_.path()).filePath("beside.pdf");
        QCOMPARE(report::write_pdf(report::Document{}, beside), true);
        QVERIFY(QFileInfo(beside).size() > 0);
    }
};

QTEST_MAIN(TestPrintOntoTheDatabase)
#include "tst_print_onto_the_database.moc"
