// A station shows the file dialog of 备份 or 恢复 in the database's own folder (where many keep
// their backups, where the restore puts the kept copy): whether the dialog is cancelled or a file
// chosen, the station keeps every lock it holds on the database and on its log's index, as another
// process finds them, and another station's program that then saves a sheet and leaves loses
// nothing of what either saved. Run on the tests' screen under Qt's own theme, and on a desktop of
// its own under the desktop's GTK theme (VELLIDOR_TEST_THEME=gtk3), whose own dialog looks into
// every file of the folder it shows.

#include "app/main_frm.h"
#include "app/window_catalogue.h"
#include "common/session.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/windows.h"
#include "session_fixture.h"
#include "station_at_work.h"
#include "station_program.h"
#include "ui_driver.h"
#include "upkeep/backup.h"
#include "x_desktop.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <unistd.h>

using namespace vellidor;

namespace {

using test::kWait;

// What a person does in the file dialog the window shows: goes to folder, looks at the files the
// dialog lists there, and cancels it (Escape) or types chosen into the name box and clicks the
// dialog's button. listed says whether the dialog listed the folder's files, with their kinds.
class DialogAnswer : public QObject {
public:
    DialogAnswer(QWidget* window, QString folder, QString chosen)
        : window_(window), folder_(std::move(folder)), chosen_(std::move(chosen)) {
        connect(&poll_, &QTimer::timeout, this, &DialogAnswer::look);
        poll_.start(20);
        waited_.start();
    }
    bool listed = false;
    QStringList filters;  // the kinds of file the dialog offers to list

private:
    void look() {
        auto* dialog = window_->findChild<QFileDialog*>();
        if (!dialog || !dialog->isVisible()) {
            // The desktop's own dialog, which is no window of the program's, cannot be answered here.
            if (dialog && waited_.elapsed() > kWait) {
                poll_.stop();
                dialog->reject();
            }
            return;
        }
        poll_.stop();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        auto* model = dialog->findChild<QFileSystemModel*>();
        if (!name || !buttons || !model) {
            dialog->reject();
            return;
        }
        filters = dialog->nameFilters();
        dialog->setDirectory(folder_);
        const QString database = QDir(folder_).filePath(QStringLiteral("data_link.db"));
        // The kinds are told once the dialog has gathered what it shows of each file.
        listed = QTest::qWaitFor(
            [&] {
                const QModelIndex file = model->index(database);
                return file.isValid() && !model->type(file).isEmpty();
            },
            kWait);
        QCoreApplication::processEvents();
        if (chosen_.isEmpty()) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        test::type(name, chosen_);
        test::click(buttons->button(dialog->acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open
                                                                                   : QDialogButtonBox::Save));
    }

    QWidget* window_;
    QString folder_;
    QString chosen_;
    QTimer poll_;
    QElapsedTimer waited_;
};

}  // namespace

class TestDialogsKeepTheLocks : public QObject {
    Q_OBJECT

    test::SessionFixture f;
    std::unique_ptr<app::MainFrm> main_;

    QString database() const { return f.database_path(); }
    QString folder() const { return QFileInfo(database()).absolutePath(); }

private slots:
    void initTestCase() {
        app::register_all_windows();
        QVERIFY2(test::gtk3_theme_loaded(), "the GTK platform theme did not load: install the qt6-gtk-platformtheme package");
    }
    void init() {
        f.start();
        test::grant_every_right();
        f.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, bsfh, jydj, dw, ts_yj) VALUES (1, '谷丙转氨酶', 'ALT', 10, 'U/L', '正常')");
        // A backup kept beside the database, as many keep theirs.
        upkeep::backup_database(session::conn(), QDir(folder()).filePath("backup.db"));
        dialogs::seam::show_file_dialogs(true);
        main_ = std::make_unique<app::MainFrm>();
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get(), kWait));
    }
    void cleanup() {
        dialogs::seam::show_file_dialogs(false);
        main_.reset();
        f.finish();
    }

    void a_dialog_in_the_databases_folder_leaves_every_lock_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("备份, cancelled") << "cmdback" << "";
        QTest::newRow("备份, a name typed") << "cmdback" << "today.db";
        QTest::newRow("恢复, cancelled") << "cmdrestore" << "";
        QTest::newRow("恢复, a backup chosen") << "cmdrestore" << "backup.db";
    }
    void a_dialog_in_the_databases_folder_leaves_every_lock() {
        QFETCH(QString, button);
        QFETCH(QString, chosen);
        // The station at work: its main window, the liver sheet window, and a window in the
        // middle of a read.
        QWidget* sheet = test::open_from_side_bar(*main_, "Tool11", "SH_GGJY_DJb");
        db::Connection window(database());
        QSqlQuery reading = window.query("SELECT name FROM sqlite_master");
        QVERIFY(reading.next());
        const QStringList before = test::locks_seen_from_another_process(database());
        QVERIFY2(before.contains("db READ 1073741826-1073742335") && before.contains("shm READ 128-128"),
                 qPrintable(before.join("; ")));

        QWidget* w = test::open("sYS_ReS_BaK");
        DialogAnswer person(w, folder(), chosen);
        test::click(w, button);
        QVERIFY(person.listed);
        QCOMPARE(person.filters, QStringList{"文件名(*.db)"});
        if (button == "cmdback" && !chosen.isEmpty()) {
            QCOMPARE(test::last_message(), QString("数据库备份完毕！"));
            QVERIFY(QFileInfo::exists(QDir(folder()).filePath(chosen)));
        } else if (!chosen.isEmpty()) {
            QCOMPARE(test::last_message(), QString("恢复数据库将用所选文件替换当前数据库，并关闭所有打开的窗口。\n是否真的恢复数据库？"));
        }
        // Every lock held before is held still.
        test::every_lock_still_held(before, database());

        // Another station starts, saves a sheet and leaves: the file is still in use by this one.
        test::another_station_saves_and_leaves(sheet, database(), {});
        if (QTest::currentTestFailed()) return;
        reading.finish();
        window.close();
        test::station_closed_file_holds(main_, database(), 2);
    }
};

int main(int argc, char** argv) { return test::exec_offscreen_or_under_gtk<TestDialogsKeepTheLocks>(argc, argv, __FILE__); }

#include "tst_dialogs_keep_the_locks.moc"
