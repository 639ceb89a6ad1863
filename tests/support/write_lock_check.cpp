// Linked into every test program: a message, dialog, preview or modal window asked for while a
// transaction of the program holds the database's write lock fails the running test, naming
// what was shown. A test of the check itself may put its own handler in for a while.

#include "platform/dialogs/dialogs.h"

#include <QByteArray>
#include <QTest>

namespace {

void fail_running_test(const vellidor::dialogs::seam::Shown& shown) {
    const QString what = shown.text.isEmpty() ? shown.title : shown.text;
    const QByteArray message = QStringLiteral("%1 shown while a write transaction was open (every other station waits "
                                              "behind it; roll back or commit first): \"%2\"")
                                   .arg(shown.kind, what)
                                   .toUtf8();
    QTest::qFail(message.constData(), __FILE__, __LINE__);
}

const bool installed = [] {
    vellidor::dialogs::seam::set_breach_handler(&fail_running_test);
    return true;
}();

}  // namespace
