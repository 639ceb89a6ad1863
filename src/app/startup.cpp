#include "app/startup.h"

#include "app/init_db_command.h"
#include "app/shared_state.h"
#include "platform/dialogs/dialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QTextStream>

namespace vellidor::app {

int run(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vellidor"));
    const QString path = default_database_path();
    if (QApplication::arguments().contains(QStringLiteral("--init-db"))) return init_db_command(path);

    if (!QFileInfo::exists(path)) {
        const QString text = QStringLiteral("找不到数据库文件 %1。\n请先运行 “vellidor --init-db” 创建数据库。").arg(path);
        QTextStream(stderr) << text << "\n";
        dialogs::show_error_description(text);
        return 1;
    }
    try {
        open_database(path);
        read_hospital_header();
    } catch (const db::DbError& e) {
        const QString text = QStringLiteral("不能打开数据库 %1：\n%2").arg(path, e.description());
        QTextStream(stderr) << text << "\n";
        dialogs::show_error_description(text);
        return 1;
    }
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Vellidor"));
    main.showMaximized();
    return QApplication::exec();
}

}  // namespace vellidor::app
