// The questions as a GNOME desktop shows them: this program runs on an X server of its own under
// openbox with the desktop's GTK platform theme (QT_QPA_PLATFORMTHEME=gtk3), which lays the buttons
// of a box in GNOME's order, 否 before 是. Whatever the order, each question opens with 是 as its
// default button and holding the focus, and Enter, pressed on the keyboard, answers 是.

#include "app/main_frm.h"
#include "app/program_end.h"
#include "app/window_catalogue.h"
#include "common/session.h"
#include "platform/bar/bar.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/button_keys.h"
#include "platform/windows/windows.h"
#include "session_fixture.h"
#include "ui_driver.h"
#include "upkeep/backup.h"
#include "x_desktop.h"

#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

using namespace vellidor;

namespace {

using test::kWait;

// A box as it was shown before Enter answered it.
struct Seen {
    QString text;
    QStringList order;  // the buttons from left to right
    QString focused;    // the button holding the focus
    QString by_default;
};

// The button's caption without its mnemonic.
QString caption(const QAbstractButton* b) { return b ? b->text().remove(QLatin1Char('&')) : QString(); }

}  // namespace

class TestQuestionDefaults : public QObject {
    Q_OBJECT

    test::SessionFixture f;
    std::unique_ptr<app::MainFrm> main_;
    std::optional<int> ended_;
    QList<Seen> seen_;
    QPointer<QMessageBox> answered_;
    QTimer watch_;

    // Every box the program shows is looked at once the window manager has made it the active
    // window, and answered with Enter on the keyboard, as a person answers it.
    void answer_with_enter() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == answered_ || !box->isVisible() || QApplication::activeWindow() != box ||
            test::active_window() != box->winId())
            return;
        answered_ = box;
        Seen seen{box->text(), {}, caption(qobject_cast<QAbstractButton*>(QApplication::focusWidget())), {}};
        QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
        buttons.removeIf([](const QPushButton* b) { return !b->isVisible(); });
        std::sort(buttons.begin(), buttons.end(),
                  [](const QPushButton* a, const QPushButton* b) { return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x(); });
        for (const QPushButton* b : buttons) {
            seen.order << caption(b);
            if (b->isDefault()) seen.by_default = caption(b);
        }
        seen_ << seen;
        test::press_key("Return");
    }

    // A liver sheet of today, with one result.
    void a_sheet_of_today() {
        const QString number = "SB" + QDate::currentDate().toString("yyMMdd") + "0001";
        f.exec("INSERT INTO sh_ggjy_h (jydh, jyxm_ms, hzxm, nl, sy, xb, bgrq, sfzj) "
               "VALUES (?, '肝功检验', '欧阳娜娜', '45', '岁', '女', ?, 22.5)",
               {number, QDate::currentDate().toString("yyyy-MM-dd") + " 09:00:00"});
        f.exec("INSERT INTO sh_ggjy_B (jydh, xc, jyxm, bsfh, cdz, dw) VALUES (?, 1, '谷丙转氨酶', 'ALT', '35', 'U/L')", {number});
    }

private slots:
    void initTestCase() {
        app::register_all_windows();
        windows::install_enter_on_buttons();  // as the program does
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        // The desktop's theme is in force: boxes lay their buttons out in GNOME's order.
        QVERIFY2(QApplication::style()->styleHint(QStyle::SH_DialogButtonLayout) == QDialogButtonBox::GnomeLayout,
                 "the GTK platform theme did not load: install the qt6-gtk-platformtheme package");
        QTRY_VERIFY_WITH_TIMEOUT(!test::windows_of("_NET_SUPPORTING_WM_CHECK").isEmpty(), kWait);
        connect(&watch_, &QTimer::timeout, this, &TestQuestionDefaults::answer_with_enter);
        watch_.start(50);
    }
    void init() {
        f.start();
        test::grant_every_right();
        // The boxes show as in the program, to be answered by the keyboard.
        dialogs::seam::show_message_boxes(true);
        app::set_program_end_handler([this](int status) { ended_ = status; });
        main_ = std::make_unique<app::MainFrm>();
        main_->resize(1200, 900);
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get(), kWait));
        QTRY_COMPARE_WITH_TIMEOUT(test::active_window(), main_->winId(), kWait);
    }
    void cleanup() {
        main_.reset();
        app::set_program_end_handler(nullptr);
        ended_.reset();
        seen_.clear();
        f.finish();
    }

    // Each question from the main window, as a person meets it: 是 is the default and holds the
    // focus as the box opens, though GNOME lays 否 first, and Enter answers 是.
    void enter_answers_yes_to_every_question_data() {
        QTest::addColumn<QString>("question");
        QTest::newRow("退出系统") << "exit";
        QTest::newRow("删除 on a sheet") << "delete";
        QTest::newRow("数据库恢复") << "restore";
    }
    void enter_answers_yes_to_every_question() {
        QFETCH(QString, question);
        QString asked;
        if (question == "exit") {
            asked = "是否真的退出系统？";
            QVERIFY(test::click_on(main_->bar().widget("Tool19")));
            QTRY_VERIFY_WITH_TIMEOUT(ended_.has_value(), kWait);
            QCOMPARE(*ended_, 0);
        } else if (question == "delete") {
            asked = "是否真的删除当前记录 ？";
            a_sheet_of_today();
            QWidget* sheet = test::open_by_click(*main_, "Tool11", "SH_GGJY_DJb");
            QVERIFY(sheet);
            auto* del = test::find<QPushButton>(sheet, "Cmddelete");
            QVERIFY(test::click_on(del));
            QTRY_COMPARE_WITH_TIMEOUT(f.count_rows("sh_ggjy_h"), 0, kWait);
            QCOMPARE(f.count_rows("sh_ggjy_B"), 0);
        } else {
            asked = "恢复数据库将用所选文件替换当前数据库，并关闭所有打开的窗口。\n是否真的恢复数据库？";
            f.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0001', '内科', '无')");
            QTemporaryDir out;
            const QString backup = out.filePath("backup.db");
            upkeep::backup_database(session::conn(), backup);
            f.exec("DELETE FROM sys_bmsz");
            QWidget* w = test::open_by_click(*main_, "Tool60", "sYS_ReS_BaK");
            QVERIFY(w);
            test::show_tab(w, 1);
            test::answer_file_dialog(backup);
            auto* restore = test::find<QPushButton>(w, "cmdrestore");
            QVERIFY(test::click_on(restore));
            // The restore's own message, answered too, comes once the file is back.
            QTRY_COMPARE_WITH_TIMEOUT(seen_.size(), 2, kWait);
            QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), kWait);
            QCOMPARE(f.column("SELECT bmmc FROM sys_bmsz"), QStringList{"内科"});
        }
        QVERIFY(!seen_.isEmpty());
        const Seen& box = seen_.first();
        QCOMPARE(box.text, asked);
        QCOMPARE(box.order, (QStringList{"否(N)", "是(Y)"}));  // the desktop's order
        QCOMPARE(box.by_default, QString("是(Y)"));
        QCOMPARE(box.focused, QString("是(Y)"));
    }
};

int main(int argc, char** argv) { return test::exec_on_x_desktop<TestQuestionDefaults>(argc, argv, __FILE__, "gtk3"); }

#include "tst_question_defaults.moc"
