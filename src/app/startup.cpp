#include "app/startup.h"

#include "app/init_db_command.h"
#include "app/login_dialog.h"
#include "app/main_frm.h"
#include "app/program_end.h"
#include "app/splash_window.h"
#include "app/window_catalogue.h"
#include "common/session.h"
#include "platform/db/name_watch.h"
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
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QScreen>
#include <QTextStream>
#include <QThread>
#include <csignal>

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

    try {
        session::open_database(database_path);
        session::read_hospital_header();
    } catch (const db::DbError& e) {
        delete splash;
        // The person starting the program is told how to create a database that is not there. A
        // file the opening check refused is told as it tells it, with what to do and to start
        // again; the engine's words go to the details. Anything else as it describes itself.
        if (e.missing())
            result.error =
                QStringLiteral("找不到数据库文件 %1。\n请先运行 “vellidor --init-db” 创建数据库。").arg(database_path);
        else if (e.from_opening_check())
            result.error = e.opening_refusal(QStringLiteral("不能打开数据库 %1：\n").arg(database_path),
                                             db::DbError::OnceDone::StartAgain);
        else
            result.error = QStringLiteral("不能打开数据库 %1：\n%2").arg(database_path, e.description());
        if (!e.missing()) result.details = e.details();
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

void close_and_tell() {
    windows::close_all_by_program();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    session::reset_shared_state();
    for (const QString& words : db::take_moves_learned_at_close()) dialogs::system_message(words, dialogs::Icon::Exclamation);
}

int run(int argc, char* argv[]) {
    // A write to a display that has gone (its X server stopped) is to fail, so that Qt's own look at
    // the connection ends the program through exit(), which closes the database; the signal such a
    // write raises would kill it with the database open and its log left beside it.
    std::signal(SIGPIPE, SIG_IGN);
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
    // On a quit the windows and the shared connection go while the application object still
    // exists, as the user closing them would have them go. However else the process ends (exit()
    // called by Qt's X layer when the display goes), the database layer closes what is still open
    // before Qt's own statics go.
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
    int status = 0;
    if (!program_ending() && logged_in) status = QApplication::exec();
    started.main.reset();
    close_and_tell();
    return program_ending() ? program_end_status() : status;
}

}  // namespace vellidor::app
