/*
 * Checks that showing anything to a person while a program transaction holds the database write
 * lock is reported as a breach, and that the same showing at other moments is not. Table rows name
 * a way of showing and sometimes a moment; showing() turns the way into a callable plus the kind
 * and text expected in the breach record. init() swaps in a handler that collects breaches into a
 * list the tests inspect, and cleanup() puts the earlier handler back. The last test turns the
 * dialog seam off and drives a real message box through the event loop.
 */
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/preview.h"
#include "platform/windows/windows.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

using namespace vellidor;
using dialogs::Answer;
using dialogs::Buttons;
using dialogs::Icon;

namespace {

// Each way of showing something to a person, with the text the check names it by.
struct Showing {
    // Compared for equality with the kind in the breach record, while text only has to be
    // contained in its text or title.
    QString kind;
    QString text;
    // Building a Showing displays nothing; the test calls this at the moment it wants to examine.
    std::function<void()> show;
};

Showing showing(const QString& name) {
    if (name == "system message")
        return {"message", "已保存", [] { dialogs::system_message("已保存"); }};
    if (name == "question")
        return {"message", "是否真的删除当前记录 ？",
                [] { dialogs::system_message("是否真的删除当前记录 ？", Icon::Question, Buttons::YesNo); }};
    if (name == "error description")
        return {"message", "执行查询失败", [] { dialogs::show_error_description("执行查询失败"); }};
    if (name == "input box") return {"input", "检验单号", [] { dialogs::input_box("检验单号"); }};
    if (name == "open file") return {"open", "恢复数据库", [] { dialogs::open_file_name("恢复数据库", {}, "*.db"); }};
    if (name == "save file") return {"save", "备份数据库", [] { dialogs::save_file_name("备份数据库", {}, "*.db"); }};
    if (name == "report preview") {
        return {"preview", "生化系列检验报告单", [] {
                    report::Document doc;
                    doc.caption = "生化系列检验报告单";
                    report::preview_document(doc, "sh_ggjy_rpt");
                }};
    }
    // Any name not matched above ends here, "modal window" included, so a new way needs its own
    // branch before this line.
    return {"window", "模态窗口", [] { windows::open_window("tst_modal", true); }};
}

}  // namespace

// The check every test runs: nothing is shown while a transaction of the program holds the
// database's write lock.
class TestWriteLockCheck : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<db::Connection> conn_;
    // The handler that was in force before init() replaced it, kept for cleanup() and for the test
    // that exercises it directly.
    dialogs::seam::BreachHandler shared_check_;
    QList<dialogs::seam::Shown> breaches_;

    QString path() const { return dir_.filePath("data_link.db"); }

private slots:
    void initTestCase() {
        windows::register_window("tst_modal", [] {
            auto* w = new QWidget;
            w->setAttribute(Qt::WA_DeleteOnClose);  // goes with the close after each test
            w->setWindowTitle("模态窗口");
            return w;
        });
        // Lets open_window return with the modal window still up, so a test can go on to its
        // checks with nobody there to close it.
        windows::set_modal_blocking(false);
    }

    void init() {
        // A zero-length file is a valid empty SQLite database, so each test starts without rows or
        // tables from the one before.
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        conn_ = std::make_unique<db::Connection>(path());
        conn_->exec("CREATE TABLE IF NOT EXISTS t (x)");
        dialogs::seam::activate();
        report::seam::clear();
        breaches_.clear();
        // The lambda captures this and writes to breaches_, so it must not stay installed after
        // the test object is gone.
        shared_check_ = dialogs::seam::set_breach_handler([this](const dialogs::seam::Shown& s) { breaches_ << s; });
    }

    void cleanup() {
        dialogs::seam::set_breach_handler(shared_check_);
        dialogs::seam::deactivate();
        windows::close_all_by_program();
        // Deferred deletes normally wait for an event loop; sending them here destroys the closed
        // windows before the next test looks for an instance.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The connection goes before the file is removed, because Windows refuses to delete a file
        // that is still open.
        conn_.reset();
        QFile::remove(path());
    }

    void a_showing_inside_a_write_transaction_is_a_breach_data() {
        QTest::addColumn<QString>("way");
        for (const char* way : {"system message", "question", "error description", "input box", "open file", "save file",
                                "report preview", "modal window"})
            QTest::newRow(way) << QString(way);
    }
    void a_showing_inside_a_write_transaction_is_a_breach() {
        QFETCH(QString, way);
        const Showing s = showing(way);
        {
            db::Transaction transaction(*conn_);
            conn_->exec("INSERT INTO t VALUES (1)");
            // Establishes the precondition: without a held lock, a missing breach below would say
            // nothing about the check.
            QVERIFY(db::write_lock_held());
            s.show();
        }
        // The guard left its scope without a commit, and that alone must have released the lock.
        QVERIFY(!db::write_lock_held());
        QCOMPARE(breaches_.size(), 1);
        QCOMPARE(breaches_.first().kind, s.kind);
        // Either field will do, since some ways carry their wording as a caption and others as the
        // message itself.
        QVERIFY2(breaches_.first().text.contains(s.text) || breaches_.first().title.contains(s.text),
                 qPrintable(breaches_.first().title + " / " + breaches_.first().text));
        QVERIFY(breaches_.first().write_lock_held);
    }

    // Shown after a commit, after a rollback, inside a helper's nested guard once the outer one
    // committed, or while another station holds the lock: no breach.
    void a_showing_with_the_lock_released_or_held_elsewhere_is_none_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("moment");
        // Six ways times four moments give 24 rows, with tags such as "question, rolled back".
        for (const char* way : {"system message", "question", "input box", "save file", "report preview", "modal window"})
            for (const char* moment : {"committed", "rolled back", "nested and committed", "another station"})
                QTest::newRow(qPrintable(QString("%1, %2").arg(way, moment))) << QString(way) << QString(moment);
    }
    void a_showing_with_the_lock_released_or_held_elsewhere_is_none() {
        QFETCH(QString, way);
        QFETCH(QString, moment);
        const Showing s = showing(way);
        if (moment == "committed") {
            db::Transaction transaction(*conn_);
            conn_->exec("INSERT INTO t VALUES (1)");
            transaction.commit();
            // The guard object is still alive here, so this proves that the commit releases the
            // lock, not the end of the scope.
            s.show();
        } else if (moment == "rolled back") {
            {
                db::Transaction transaction(*conn_);
                conn_->exec("INSERT INTO t VALUES (1)");
            }
            s.show();
        } else if (moment == "nested and committed") {
            // Both levels use the same connection, and the showing comes after both return; a lock
            // still counted for either level would be recorded as a breach.
            db::run_in_transaction(*conn_, [this] {
                db::run_in_transaction(*conn_, [this] { conn_->exec("INSERT INTO t VALUES (1)"); });
            });
            s.show();
        } else {
            db::Connection other(path());
            // BEGIN IMMEDIATE takes SQLite's write lock at once, without a write. It is issued as
            // plain SQL on a second connection, not through db::Transaction, and must not count as
            // the program's own lock.
            other.exec("BEGIN IMMEDIATE");
            s.show();
            other.exec("ROLLBACK");
        }
        QVERIFY(breaches_.isEmpty());
        // Guards against an empty pass: no breach means little unless something was shown.
        // Dialogs, report previews and windows each leave their trace in a different place, hence
        // the three alternatives.
        QVERIFY(!dialogs::seam::shown().isEmpty() || !report::seam::shown().isEmpty() ||
                windows::instance("tst_modal") != nullptr);
    }

    // The handler every test program has fails the running test, naming what was shown.
    void the_shared_check_fails_the_running_test() {
        dialogs::seam::set_breach_handler(shared_check_);
        db::Transaction transaction(*conn_);
        // Must come before the showing, as it applies to the next check that runs. If the handler
        // did not fail, the test itself would fail, so the expected failure is what proves the
        // handler works.
        QEXPECT_FAIL("", "a message inside a write transaction fails the test", Continue);
        dialogs::system_message("数据库正忙");
    }

    // In the program a message asked for inside a transaction waits until the lock is released and
    // is then shown once; a question takes its harmless answer without being shown.
    void the_program_shows_a_message_only_once_the_lock_is_released() {
        // With the seam off, real boxes can appear; the next init() turns it on again.
        dialogs::seam::deactivate();
        QStringList shown_texts;
        bool lock_held_while_shown = false;
        {
            db::Transaction transaction(*conn_);
            // The call returns Ok at once although the message is still waiting, so the caller is
            // not held up inside its transaction.
            QCOMPARE(dialogs::system_message("已保存"), Answer::Ok);
            QCOMPARE(dialogs::system_message("是否删除？", Icon::Question, Buttons::YesNo), Answer::No);
            // An empty optional is the input box's counterpart of No: nothing was entered.
            QCOMPARE(dialogs::input_box("检验单号"), std::optional<QString>());
            QVERIFY(QApplication::activeModalWidget() == nullptr);
            QCoreApplication::processEvents();  // the lock is still held: nothing comes up
            QVERIFY(QApplication::activeModalWidget() == nullptr);
        }
        // Posted after the waiting message, so it runs inside that box's own event loop.
        QTimer::singleShot(0, qApp, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown_texts << box->text();
                lock_held_while_shown = db::write_lock_held();
                // Accepting ends the box's own event loop; otherwise the processEvents() call that
                // opened it would not return.
                box->accept();
            }
        });
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // Only the plain message may appear; the question and the input box were already answered
        // inside the transaction and must not come up later.
        QCOMPARE(shown_texts, QStringList{"已保存"});
        QVERIFY(!lock_held_while_shown);
    }
};

QTEST_MAIN(TestWriteLockCheck)
#include "tst_write_lock_check.moc"
