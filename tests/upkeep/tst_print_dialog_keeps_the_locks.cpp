// A station prints a sheet from the print preview of 打印, and its print dialog looks into the
// database's folder: the output box's completer lists the home folder (here the database's
// folder), then the folder the person types, the "..." button shows a file dialog there, and the
// output file named as the database or as its log's index is checked and the overwrite refused.
// Whatever that dialog and the libraries under it open and close, the station keeps every lock it
// holds on the database and on its log's index, as another process finds them, and another
// station's program that then saves a sheet and leaves loses nothing of what either saved. Run on
// the tests' screen under Qt's own theme, and on a desktop of its own under the desktop's GTK theme
// (VELLIDOR_TEST_THEME=gtk3), whose own file dialog looks into every file of the folder it shows.

#include "app/main_frm.h"
#include "app/window_catalogue.h"
#include "common/session.h"
#include "platform/db/connection.h"
#include "platform/dbfiles/held_locks.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/preview.h"
#include "platform/windows/windows.h"
#include "session_fixture.h"
#include "station_at_work.h"
#include "station_program.h"
#include "ui_driver.h"
#include "x_desktop.h"

#include <QAbstractButton>
#include <QAction>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace vellidor;

namespace {

using test::kWait;

template <class T>
T* visible(const QString& name = {}) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(w); found && found->isVisible() && (name.isEmpty() || w->objectName() == name))
            return found;
    return nullptr;
}

// Whether the file-system model has told the kind of file (it has gathered what it shows of it).
bool kind_told(const QFileSystemModel* model, const QString& file) {
    const QModelIndex index = model->index(file);
    return index.isValid() && !model->type(index).isEmpty();
}

// The preview's print button, by its caption as Qt's translation gives it.
QAction* print_action(QPrintPreviewDialog* preview) {
    const QString caption = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction* action : preview->findChildren<QAction*>())
        if (action->text() == caption) return action;
    qFatal("the preview has no print button");
}

// What a person does, one step after another, in the modal windows that open one over another:
// each step waits for what it needs on the screen, then acts. An action that opens a modal window
// is taken from the event loop, so the steps go on under that window's own loop.
class Person : public QObject {
public:
    struct Step {
        const char* what;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    explicit Person(QList<Step> steps) : steps_(std::move(steps)) {
        connect(&poll_, &QTimer::timeout, this, &Person::look);
        poll_.start(20);
        waited_.start();
    }
    // The step it stopped at, where it gave up waiting; empty once every step was taken.
    QString stuck;
    bool done() const { return next_ >= steps_.size(); }

private:
    void look() {
        if (done() || !stuck.isEmpty()) return;
        const Step& step = steps_.at(next_);
        if (!step.ready()) {
            if (waited_.elapsed() < kWait) return;
            stuck = QString::fromUtf8(step.what);
            poll_.stop();
            // Nothing left waiting for a person: every modal window closes.
            while (QWidget* modal = QApplication::activeModalWidget())
                if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
                else break;
            return;
        }
        ++next_;
        waited_.restart();
        QTimer::singleShot(0, this, step.act);
    }

    QList<Step> steps_;
    qsizetype next_ = 0;
    QTimer poll_;
    QElapsedTimer waited_;
};

}  // namespace

class TestPrintDialogKeepsTheLocks : public QObject {
    Q_OBJECT

    test::SessionFixture f;
    std::unique_ptr<app::MainFrm> main_;
    QByteArray home_;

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
        report::seam::show_previews(true);
        // The print dialog's completer lists the home folder: the database's folder here, as where
        // the program is kept in the user's own folder.
        home_ = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(folder()));
        main_ = std::make_unique<app::MainFrm>();
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get(), kWait));
    }
    void cleanup() {
        qputenv("HOME", home_);
        report::seam::show_previews(false);
        main_.reset();
        f.finish();
    }

    void printing_from_the_preview_leaves_every_lock() {
        // The station at work: its main window, the liver sheet window with a sheet to print, and
        // a window in the middle of a read.
        QWidget* sheet = test::open_from_side_bar(*main_, "Tool11", "SH_GGJY_DJb");
        test::save_new_sheet(sheet, "王五");
        db::Connection window(database());
        QSqlQuery reading = window.query("SELECT name FROM sqlite_master");
        QVERIFY(reading.next());
        const QStringList before = test::locks_seen_from_another_process(database());
        QVERIFY2(before.contains("db READ 1073741826-1073742335") && before.contains("shm READ 128-128"),
                 qPrintable(before.join("; ")));
        const int holders = db::lock_holders_kept();

        const QString shm = database() + "-shm";
        QPrintDialog* print = nullptr;
        QLineEdit* output = nullptr;
        QFileSystemModel* completing = nullptr;
        QStringList overwrite_asked;
        const auto print_dialog = [&] {
            print = visible<QPrintDialog>();
            output = print ? print->findChild<QLineEdit*>("filename") : nullptr;
            completing = output && output->completer() ? qobject_cast<QFileSystemModel*>(output->completer()->model()) : nullptr;
            return print && output && completing;
        };
        const auto press_print = [&] {
            auto* buttons = print->findChild<QDialogButtonBox*>();
            QVERIFY(buttons);
            test::click(buttons->button(QDialogButtonBox::Ok));
        };
        // The overwrite question is answered 否, once it is asked.
        const auto answer_no = [&] {
            auto* box = visible<QMessageBox>();
            overwrite_asked << box->text();
            test::click(box->button(QMessageBox::No));
        };
        const auto asked = [&] { return visible<QMessageBox>() != nullptr; };
        Person person({
            {"the preview", [&] { return visible<QPrintPreviewDialog>("report_preview") != nullptr; },
             [&] { print_action(visible<QPrintPreviewDialog>("report_preview"))->trigger(); }},
            // The output box lists the home folder as the dialog opens.
            {"the print dialog with the home folder listed", [&] { return print_dialog() && kind_told(completing, database()); },
             [&] {
                 output->selectAll();
                 QTest::keyClicks(output, folder() + "/");
             }},
            {"the typed folder listed", [&] { return kind_told(completing, shm); },
             [&] { test::click(print->findChild<QToolButton*>("fileBrowser")); }},
            // The "..." button's dialog, in the database's folder, cancelled.
            {"the file dialog", [&] { return print->findChild<QFileDialog*>() || visible<QFileDialog>(); },
             [&] {
                 auto* dialog = print->findChild<QFileDialog*>();
                 if (!dialog) dialog = visible<QFileDialog>();
                 // The desktop's own dialog stands in for Qt's, which is then shown nowhere.
                 if (!dialog->testAttribute(Qt::WA_DontShowOnScreen)) {
                     dialog->setDirectory(folder());
                     auto* model = dialog->findChild<QFileSystemModel*>();
                     QVERIFY(model && QTest::qWaitFor([&] { return kind_told(model, database()); }, kWait));
                     dialog->reject();
                 } else {
                     // The desktop's own dialog, cancelled by its key as a person does once it has
                     // had time to list the folder.
                     QTest::qWait(5000);
                     QVERIFY(test::xdotool({"key", "Escape"}));
                 }
             }},
            {"the print dialog again", [&] { return print_dialog() && !print->findChild<QFileDialog*>(); },
             [&] {
                 output->setText(database());
                 press_print();
             }},
            {"the question for the database", asked, answer_no},
            {"the print dialog after 否", [&] { return print_dialog() && !asked(); },
             [&] {
                 output->setText(shm);
                 press_print();
             }},
            {"the question for the index", asked, answer_no},
            {"the print dialog after the second 否", [&] { return print_dialog() && !asked(); }, [&] { print->reject(); }},
            {"the preview again", [&] { return !visible<QPrintDialog>() && visible<QPrintPreviewDialog>("report_preview"); },
             [&] { visible<QPrintPreviewDialog>("report_preview")->reject(); }},
        });
        test::click(sheet, "CmdPrint");
        QVERIFY2(person.stuck.isEmpty(), qPrintable("stuck at: " + person.stuck));
        QVERIFY(person.done());
        QCOMPARE(overwrite_asked.size(), 2);
        QVERIFY2(overwrite_asked.at(0).contains(database()), qPrintable(overwrite_asked.at(0)));
        QVERIFY2(overwrite_asked.at(1).contains(shm), qPrintable(overwrite_asked.at(1)));
        // Nothing was written over.
        QCOMPARE(window.scalar("PRAGMA quick_check").toString(), QString("ok"));

        // Every lock held before is held still.
        test::every_lock_still_held(before, database());
        QCOMPARE(db::lock_holders_kept(), holders);

        // Another station starts, saves a sheet and leaves: the file is still in use by this one.
        test::another_station_saves_and_leaves(sheet, database(), {"王五"});
        if (QTest::currentTestFailed()) return;
        reading.finish();
        window.close();
        test::station_closed_file_holds(main_, database(), 3);
    }
};

int main(int argc, char** argv) { return test::exec_offscreen_or_under_gtk<TestPrintDialogKeepsTheLocks>(argc, argv, __FILE__); }

#include "tst_print_dialog_keeps_the_locks.moc"
