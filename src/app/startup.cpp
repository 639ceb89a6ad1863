#include "app/startup.h"

#include "app/init_db_command.h"
#include "app/login_dialog.h"
#include "app/main_frm.h"
#include "app/program_end.h"
#include "app/splash_window.h"
#include "app/window_catalogue.h"
#include "common/session.h"
#include "platform/report/fonts.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/button_keys.h"
#include "platform/windows/focus_marks.h"
#include "platform/windows/locked_look.h"
#include "platform/windows/wait_cursor.h"
#include "platform/windows/windows.h"
#include "reports/register_reports.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QScreen>
#include <QTextStream>
#include <QThread>

namespace vellidor::app {

namespace {

// Lets the splash paint while the start-up waits; no input is handled meanwhile.
void busy_delay(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(10);
    }
}

void paint_now() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// Why the database could not be opened, in words that fit a start-up, and the engine's own words
// where those are put plainly: the file or its folder may not be written, nor the log beside it
// or the log's index (another OS user's), the disk refused what opening it writes (the log), or
// another station held it.
struct NotOpened {
    QString why;
    QString details;
};
NotOpened why_not_opened(const db::DbError& e) {
    if (e.not_permitted() && !e.refused().isEmpty())
        return {QStringLiteral("%1（它们可能属于另一个系统用户）。\n"
                               "请让系统管理员给本用户加上这些文件的写入权限，然后重新启动程序。")
                    .arg(e.refused()),
                e.what_failed()};
    if (e.not_permitted())
        return {QStringLiteral("数据库文件或它所在的文件夹不能写入（没有写入权限）。\n"
                               "请检查数据库文件和它所在文件夹的写入权限，然后重新启动程序。"),
                e.what_failed()};
    if (e.write_failed())
        return {QStringLiteral("不能在数据库所在的文件夹中建立或写入数据库的日志文件"
                               "（磁盘已满、没有写入权限或读写错误）。\n"
                               "请检查该文件夹所在磁盘的剩余空间和写入权限，然后重新启动程序。"),
                e.details()};
    return {e.description(), e.details()};
}

// The failure is written to the terminal and, where a person can see a window, shown in a box.
int fail(const QString& text, const QString& details) {
    QTextStream(stderr) << text << "\n";
    if (!details.isEmpty()) QTextStream(stderr) << details << "\n";
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        dialogs::show_error_description(text, nullptr, details);
    return 1;
}

}  // namespace

Startup start_up(const QString& database_path, const StartupOptions& options) {
    Startup result;
    windows::install_enter_on_buttons();
    windows::install_focus_marks();
    windows::install_locked_look();
    windows::install_wait_cursor();
    session::shared().can_edit_printed = false;

    auto* splash = new SplashWindow;
    splash->set_closes_on_click(false);
    splash->show();
    splash->repaint();
    paint_now();

    // Opening a missing file would make an empty one; the person starting the program is told
    // how to create the database instead.
    if (!QFileInfo::exists(database_path)) {
        delete splash;
        result.error =
            QStringLiteral("找不到数据库文件 %1。\n请先运行 “vellidor --init-db” 创建数据库。").arg(database_path);
        return result;
    }
    try {
        session::open_database(database_path);
        session::read_hospital_header();
    } catch (const db::DbError& e) {
        delete splash;
        const NotOpened not_opened = why_not_opened(e);
        result.error = QStringLiteral("不能打开数据库 %1：\n%2").arg(database_path, not_opened.why);
        result.details = not_opened.details;
        return result;
    }

    busy_delay(options.busy_delay_ms);
    result.main = std::make_unique<MainFrm>();
    delete splash;
    // Without a window manager a maximize request is ignored; the screen's size stands in. The
    // outer corner goes to the screen's, so a window restored from maximized keeps its caption bar
    // on the screen, where the user can reach it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        result.main->move(screen->availableGeometry().topLeft());
        result.main->resize(screen->availableGeometry().size());
    }
    result.main->showMaximized();
    paint_now();
    return result;
}

bool log_in(MainFrm& main) {
    FrmLogin login(main.bar(), &main);
    login.exec();
    return !program_ending() && login.result() == QDialog::Accepted;
}

int run(int argc, char* argv[]) {
    // Creating the database is a command for a terminal: it must work where no display is.
    for (int i = 1; i < argc; ++i) {
        if (QLatin1String(argv[i]) == QLatin1String("--init-db")) {
            QCoreApplication command(argc, argv);
            QCoreApplication::setApplicationName(QStringLiteral("Vellidor"));
            return init_db_command(session::default_database_path());
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vellidor"));
    // Windows and the shared connection go while the application object still exists: closed
    // later by a static destructor, after Qt's SQL module has shut down, they crash the exit.
    struct ReleaseBeforeExit {
        ~ReleaseBeforeExit() {
            windows::close_all_by_program();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            session::reset_shared_state();
        }
    } release_before_exit;
    // Qt's own dialogs (files, print preview) speak the program's language.
    QTranslator qt_texts;
    if (qt_texts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qt_texts);
    const QString path = session::default_database_path();
    // Previews and saved sheets draw with the program's own report fonts.
    report::load_report_fonts();

    register_all_windows();
    reports::register_report_designers();
    Startup started = start_up(path);
    if (!started.main) return fail(started.error, started.details);

    const bool logged_in = log_in(*started.main);
    if (program_ending()) return program_end_status();
    if (!logged_in) return 0;
    const int status = QApplication::exec();
    return program_ending() ? program_end_status() : status;
}

}  // namespace vellidor::app
