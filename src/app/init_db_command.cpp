#include "app/init_db_command.h"

#include "common/database_creation.h"
#include "platform/db/db_error.h"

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
    const std::optional<AdminAccount> admin = ask_admin_account(err);
    if (!admin) return 2;
    try {
        create_database(path, admin->name, admin->password);
    } catch (const db::DbError& e) {
        err << e.description() << "\n";
        return 1;
    }
    err << "数据库已创建: " << path << "\n";
    return 0;
}

}  // namespace vellidor::app
