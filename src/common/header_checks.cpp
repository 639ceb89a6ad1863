/*
 * Checks a sheet header's number, patient name and submission time, both on request before a save
 * and, for the time alone, as the focus leaves its box. Both routes share one readability test and
 * one message routine, and a flag keeps that routine from running inside itself.
 */
#include "common/header_checks.h"

#include "common/date_text.h"
#include "common/editing.h"
#include "common/text.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>

namespace vellidor {

HeaderChecks::HeaderChecks(const Boxes& boxes, EditSession* session, QPushButton* cancel,
                           dialogs::Icon bad_date_icon, QWidget* window)
    : QObject(window), boxes_(boxes), session_(session), cancel_(cancel), bad_date_icon_(bad_date_icon),
      window_(window) {
    // The window is this object's parent, so the filter lives as long as the window does.
    boxes_.submitted->installEventFilter(this);
}

// Stops at the first failure, so the user gets one message at a time.
bool HeaderChecks::passed() {
    if (boxes_.number->text().isEmpty()) {
        dialogs::system_message(QStringLiteral("检验单号不能为空。"), dialogs::Icon::Exclamation, dialogs::Buttons::Ok,
                                window_);
        return false;
    }
    if (boxes_.name->text().isEmpty()) {
        dialogs::system_message(QStringLiteral("患者姓名不能为空。"), dialogs::Icon::Exclamation, dialogs::Buttons::Ok,
                                window_);
        boxes_.name->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!submission_time_readable()) {
        // Leaving the box for 确认 has said so already when the focus was sent back there.
        if (QApplication::focusWidget() != boxes_.submitted) check_submission_time();
        return false;
    }
    return true;
}

bool HeaderChecks::submission_time_readable() const {
    const QString text = trim_blanks(boxes_.submitted->text());
    // A time of blanks alone counts as empty and passes.
    return text.isEmpty() || read_typed_date(text).has_value();
}

void HeaderChecks::check_submission_time() {
    // The message box and the focus change below can bring further focus events; the flag turns a
    // nested call away.
    if (checking_date_ || submission_time_readable()) return;
    checking_date_ = true;
    dialogs::system_message(QStringLiteral("日期格式输入有误，请重新录入。"), bad_date_icon_, dialogs::Buttons::Ok,
                            window_);
    boxes_.submitted->setFocus(Qt::OtherFocusReason);
    checking_date_ = false;
}

bool HeaderChecks::eventFilter(QObject* watched, QEvent* event) {
    if (watched == boxes_.submitted && event->type() == QEvent::FocusOut && session_->editing()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool leaving = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        // Qt has already set the new focus widget when it delivers FocusOut, so this sees where
        // the focus is going.
        if (leaving && QApplication::focusWidget() != cancel_) check_submission_time();
    }
    // The event is passed on, so the box still handles its own loss of focus.
    return QObject::eventFilter(watched, event);
}

void tell_renumbered(const QString& from, const QString& to, QWidget* window) {
    dialogs::system_message(QStringLiteral("检验单号 %1 已被其他检验单使用，本单已存为 %2。").arg(from, to),
                            dialogs::Icon::Information, dialogs::Buttons::Ok, window);
}

}  // namespace vellidor
