/*
 * Lets the user view, test and save the server login. The constructor builds the boxes and
 * buttons, binds three of the boxes to columns through a DataControl, and then load fills them
 * from the row that reference::server_link selects. From there the two actions are independent:
 * try_connection reads the boxes directly and only reports, while confirm sends the bound values
 * through the recordset and closes the dialog. The password box is deliberately left unbound, so
 * its text reaches the connection test but not the row.
 */
#include "app/server_settings.h"

#include "common/editing.h"
#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/server_connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/picture_button.h"
#include "reference/access_store.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

namespace vellidor::app {

ServerSettingsDialog::ServerSettingsDialog(QWidget* parent) : WorkWindow(parent) {
    using windows::twips_to_pixels;
    setObjectName(QStringLiteral("frmODBCLogon"));
    setWindowTitle(QStringLiteral("服务器连接设置"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(twips_to_pixels(6135), twips_to_pixels(2805));

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::Box);
    // Must follow setFixedSize, because rect() is read once here and no layout adjusts the frame
    // later.
    frame->setGeometry(rect());

    auto at = [&](QWidget* w, int x, int y, int width, int height) {
        w->setGeometry(twips_to_pixels(x), twips_to_pixels(y), twips_to_pixels(width), twips_to_pixels(height));
    };
    QFont label_font(QStringLiteral("SimSun"));
    label_font.setPointSizeF(10.5);
    QFont box_font(QStringLiteral("System"));
    box_font.setPointSize(12);
    box_font.setBold(true);

    // Positions are in twips inside the frame. Each label sits 75 twips below the top of its box
    // (450 against 375), which lines its smaller text up with the box. The row order matters: the
    // members below take their boxes by index.
    const struct {
        const char* label;
        const char* box;
        int label_y;
        int box_y;
    } rows[] = {{"服务器名称：", "txtServer", 450, 375},
                {"用户名称：", "txtUID", 1035, 960},
                {"用户密码：", "txtPWD", 1605, 1530},
                {"数据库名称：", "txtDatabase", 2160, 2085}};
    QLineEdit* boxes[4];
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QString::fromUtf8(rows[i].label), frame);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setFont(label_font);
        at(label, 360, rows[i].label_y, 1200, 330);
        auto* box = new QLineEdit(frame);
        box->setObjectName(QString::fromUtf8(rows[i].box));
        box->setFont(box_font);
        box->setStyleSheet(QStringLiteral("background: white;"));
        at(box, 1560, rows[i].box_y, 3015, 330);
        // Ties the label to its box for Qt's focus and accessibility support.
        label->setBuddy(box);
        boxes[i] = box;
    }
    txtServer_ = boxes[0];
    txtUID_ = boxes[1];
    txtPWD_ = boxes[2];
    txtDatabase_ = boxes[3];
    // The password is only typed for the test: masked, never shown and never stored.
    txtPWD_->setEchoMode(QLineEdit::Password);

    const struct {
        const char* name;
        const char* caption;
        QStyle::StandardPixmap icon;
        int y;
    } buttons[] = {{"Cmdtry", "试连", QStyle::SP_BrowserReload, 360},
                   {"cmdok", "确认", QStyle::SP_DialogApplyButton, 1080},
                   {"cmdCancel", "返回", QStyle::SP_DialogCancelButton, 1800}};
    // Picture buttons, as the record windows' are: the picture above the caption.
    windows::PictureButton* made[3];
    // Made in table order, which the connections below rely on: index 0 tests, 1 saves and 2
    // closes.
    for (int i = 0; i < 3; ++i) {
        auto* b = new windows::PictureButton(QString::fromUtf8(buttons[i].caption), frame);
        b->setObjectName(QString::fromUtf8(buttons[i].name));
        b->setToolTip(b->text());
        b->setIcon(style()->standardIcon(buttons[i].icon));
        at(b, 5160, buttons[i].y, 600, 615);
        made[i] = b;
    }
    connect(made[0], &QPushButton::clicked, this, &ServerSettingsDialog::try_connection);
    connect(made[1], &QPushButton::clicked, this, &ServerSettingsDialog::confirm);
    connect(made[2], &QPushButton::clicked, this, &ServerSettingsDialog::close);

    // The dialog owns the control as its child. All bindings are made before load attaches the
    // data, so the first refresh finds them in place.
    data_link_ = new DataControl(this);
    data_link_->setObjectName(QStringLiteral("data_link"));
    data_link_->bind(txtServer_, QStringLiteral("datasource"));
    data_link_->bind(txtUID_, QStringLiteral("UserID"));
    data_link_->bind(txtDatabase_, QStringLiteral("Database"));

    windows::center_on_screen(this);
    load();
}

// Attaches the shared connection string first, then the query, and only then refreshes, since the
// refresh needs both.
void ServerSettingsDialog::load() {
    guarded(this, [this] {
        data_link_->set_connection_string(session::shared().conn_str);
        const db::Query link = reference::server_link();
        data_link_->set_record_source(link);
        data_link_->refresh();
        auto& rs = data_link_->recordset();
        // An empty table gets a new row, so that confirm has a current row to write the boxes
        // into; otherwise the first row is the one edited.
        if (rs.record_count() < 1) rs.add_new();
        else rs.move_first();
    });
}

void ServerSettingsDialog::keyPressEvent(QKeyEvent* event) {
    // Only a bare Esc closes. With Shift, Ctrl or Alt held, the key goes on to the base class like
    // any other.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    WorkWindow::keyPressEvent(event);
}

void ServerSettingsDialog::try_connection() {
    // The boxes as they stand, saved or not; nothing is written and the shared connection is
    // not touched.
    const db::ServerLogin login{txtServer_->text(), txtUID_->text(), txtPWD_->text(), txtDatabase_->text()};
    // The driver name comes from set_sql_driver and is QODBC unless changed. Whatever the cause of
    // a failed attempt, the user sees the same message.
    const bool ok = db::try_server_connection(login, sql_driver_);
    dialogs::system_message(ok ? QStringLiteral("连接成功 ！") : QStringLiteral("服务器设置有问题，请重新核对。"),
                            dialogs::Icon::Information, dialogs::Buttons::Ok, this);
}

void ServerSettingsDialog::confirm() {
    const bool saved = guarded(this, [this] {
        auto& rs = data_link_->recordset();
        // The box texts have to reach the recordset before update_batch, or the batch would be
        // written without the latest typing.
        data_link_->commit_bound();
        // A password an older version left in the row is removed, not kept in the clear.
        if (rs.has_current() && !rs.value(QStringLiteral("Password")).isNull())
            rs.set_value(QStringLiteral("Password"), QVariant());
        rs.update_batch();
    });
    // When guarded reports failure the dialog stays open, so the typed values are still there to
    // correct and save again.
    if (saved) close();
}

}  // namespace vellidor::app
