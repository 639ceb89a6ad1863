// The program's own start-up as a process, for the benchmark: the same run() as the program,
// with a watcher that writes "login" to standard output the moment the login dialog is shown,
// then closes the dialog (no one logs in, so the program ends). Started beside a database file
// named as the program looks for it.

#include "app/startup.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <cstdio>

namespace {

class LoginWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("frmLogin")) {
            if (auto* dialog = qobject_cast<QDialog*>(watched)) {
                std::fputs("login\n", stdout);
                std::fflush(stdout);
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            }
        }
        return false;
    }
};

void watch_for_login() { QCoreApplication::instance()->installEventFilter(new LoginWatcher(QCoreApplication::instance())); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(watch_for_login)

int main(int argc, char* argv[]) { return vellidor::app::run(argc, argv); }
