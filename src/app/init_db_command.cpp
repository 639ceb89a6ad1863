#include "app/init_db_command.h"

#include "common/database_creation.h"
#include "platform/dbfiles/db_error.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace vellidor::app {

namespace {

// One answer, read from its own line. The C stream keeps what it read ahead for the next
// question, so answers piped in together are each taken in turn. Where the typed line does not
// appear (input that is not a terminal, or a hidden password), the prompt's line is ended here.
QString read_line(bool hide) {
    termios saved{};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hide && tty) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, stdin)) {
        line += chunk;
        if (!line.empty() && line.back() == '\n') break;
    }
    if (hide && tty) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    if (hide || !tty) std::fputs("\n", stderr);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return QString::fromStdString(line);
}

// What the terminal is told of a database that was not created (nothing of it is left): a full
// or failing disk in plain words, naming the file and what to do, since the words a window gives a
// refused write (what was typed is still there) and the file the database was built in mean
// nothing here; the engine's words follow on lines of their own. Anything else as it describes
// itself.
QString not_created(const db::DbError& e, const QString& path) {
    if (!e.write_failed()) {
        // A name the creation refused as the opening refuses it (a link that leads nowhere).
        if (e.from_opening_check()) return e.opening_refusal(QStringLiteral("数据库没有创建："), db::DbError::OnceDone::TryAgain);
        return e.description();
    }
    const QFileInfo file(path);
    return QStringLiteral("数据库没有创建：文件夹 %1 所在的磁盘已满或读写错误，不能写入数据库文件 %2。\n"
                          "请在该磁盘上腾出空间或检查该磁盘，然后再运行 “vellidor --init-db”。\n%3")
        .arg(QDir::toNativeSeparators(file.absolutePath()), QDir::toNativeSeparators(file.absoluteFilePath()),
             e.details());
}

}  // namespace

std::optional<AdminAccount> ask_admin_account(QTextStream& err) {
    QString name = qEnvironmentVariable("VELLIDOR_ADMIN_NAME");
    QString password = qEnvironmentVariable("VELLIDOR_ADMIN_PASSWORD");
    const bool from_env = qEnvironmentVariableIsSet("VELLIDOR_ADMIN_PASSWORD");
    if (name.isEmpty()) {
        err << "管理员用户名: " << Qt::flush;
        name = read_line(false).trimmed();
    }
    if (!from_env) {
        err << "管理员密码: " << Qt::flush;
        password = read_line(true);
    }
    if (password.isEmpty()) {
        err << "管理员密码不能为空，数据库没有创建。\n";
        return std::nullopt;
    }
    if (!from_env) {
        err << "再次输入密码: " << Qt::flush;
        if (read_line(true) != password) {
            err << "两次输入的密码不一致，数据库没有创建。\n";
            return std::nullopt;
        }
    }
    return AdminAccount{name, password};
}

int init_db_command(const QString& path) {
    QTextStream err(stderr);
    // Told before anything is asked.
    if (const auto refused = refusal_to_create(path)) {
        err << not_created(*refused, path) << "\n";
        return 1;
    }
    const std::optional<AdminAccount> admin = ask_admin_account(err);
    if (!admin) return 2;
    try {
        create_database(path, admin->name, admin->password);
    } catch (const db::DbError& e) {
        err << not_created(e, path) << "\n";
        return 1;
    }
    err << "数据库已创建: " << path << "\n";
    return 0;
}

}  // namespace vellidor::app
