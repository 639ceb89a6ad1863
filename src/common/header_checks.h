#pragma once

#include "platform/dialogs/dialogs.h"

#include <QObject>
#include <QPointer>

class QLineEdit;
class QPushButton;
class QWidget;

namespace vellidor {

class EditSession;

// 确认's checks of a sheet or register header, in their order: a test number, a patient's name,
// and a submission time that is empty or reads as a date. The submission time is also checked
// when the focus leaves its box while editing, except on the way to 取消 (which gives the edit
// up, date and all) or for a message box or a list popping up (which take the focus only for a
// moment). A wrong date is said with the member's icon and sends the focus back to the box.
class HeaderChecks : public QObject {
    Q_OBJECT
public:
    struct Boxes {
        QLineEdit* number = nullptr;     // Text1(0)
        QLineEdit* name = nullptr;       // Text1(1)
        QLineEdit* submitted = nullptr;  // Text1(6)
    };
    HeaderChecks(const Boxes& boxes, EditSession* session, QPushButton* cancel, dialogs::Icon bad_date_icon,
                 QWidget* window);

    // True when the header may be saved; otherwise the user has been told why.
    bool passed();
    bool submission_time_readable() const;
    // Says a submission time that does not read as a date, once, and sends the focus back to it.
    void check_submission_time();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Boxes boxes_;
    EditSession* session_;
    QPointer<QPushButton> cancel_;
    dialogs::Icon bad_date_icon_;
    QWidget* window_;
    bool checking_date_ = false;
};

// After 确认: the number the record was typed under had been taken by another record meanwhile,
// and it was saved under the next free one.
void tell_renumbered(const QString& from, const QString& to, QWidget* window);

}  // namespace vellidor
