/*
 * Builds the modal login window and checks what is typed into it against the stored users. The
 * constructor lays out the controls, fills the name list and opens the record control. 确认 then
 * points that same control at the rows for the typed name, compares name and password and, when
 * both hold, writes the login to the shared session, applies the user's rights to the bar and sets
 * the status text. A failed check leaves the window open for another try, while 取消 goes through
 * end_program.
 */
#include "app/login_dialog.h"

#include "app/program_end.h"
#include "app/rights.h"
#include "common/editing.h"
#include "common/session.h"
#include "app/vellidor_mark.h"
#include "common/password.h"
#include "platform/bar/bar.h"
#include "common/database_creation.h"
#include "platform/dialogs/dialogs.h"
#include "platform/system/clock.h"
#include "platform/system/user_name.h"
#include "platform/windows/windows.h"
#include "reference/access_store.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vellidor::app {

namespace {

using windows::twips_to_pixels;

// Each value is converted on its own, so a right or bottom edge can differ by a pixel from
// converting the sum.
QRect twips_rect(int left, int top, int width, int height) {
    return {twips_to_pixels(left), twips_to_pixels(top), twips_to_pixels(width), twips_to_pixels(height)};
}

// The families are tried in order, so the later names are fallbacks. The size is a double because
// 11.25 points is asked for below.
QFont font_of(const QStringList& families, double points, bool bold = false) {
    QFont f;
    f.setFamilies(families);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

}  // namespace

// MainFrm calls this too, when the hospital name changes, so both places write the same layout.
// The time keeps its zeros: five past eight gives 08:05:00.
QString login_status_text(const QString& hospital, const QString& user, const QTime& time) {
    return hospital + QStringLiteral("     操作员 :") + user + QStringLiteral("          操作时间:") +
           time.toString(QStringLiteral("HH:mm:ss"));
}

// The bar is kept by reference and written to at login, so it must outlive the dialog.
FrmLogin::FrmLogin(bar::Bar& bar, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      bar_(bar) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("用户登录"));
    setModal(true);
    setFixedSize(twips_to_pixels(4695), twips_to_pixels(1875));

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    // Set once, after setFixedSize: the dialog cannot change size, so the frame needs no layout to
    // follow it.
    frame->setGeometry(rect());

    QPalette tip = palette();
    tip.setColor(QPalette::Base, palette().color(QPalette::ToolTipBase));

    C_NA_ = new QComboBox(frame);
    C_NA_->setObjectName(QStringLiteral("C_NA"));
    C_NA_->setEditable(true);
    C_NA_->setInsertPolicy(QComboBox::NoInsert);
    C_NA_->setCompleter(nullptr);  // the name is taken as typed, never completed to another one
    C_NA_->setFont(font_of({QStringLiteral("System")}, 12, true));
    C_NA_->setPalette(tip);
    C_NA_->setGeometry(twips_rect(2280, 240, 2325, 360));

    txtPassword_ = new QLineEdit(frame);
    txtPassword_->setObjectName(QStringLiteral("txtPassword"));
    txtPassword_->setEchoMode(QLineEdit::Password);
    txtPassword_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // every character a "*"
    txtPassword_->setFont(font_of({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC")}, 11.25));
    txtPassword_->setPalette(tip);
    txtPassword_->setGeometry(twips_rect(2265, 720, 2325, 375));

    auto* name_label = new QLabel(QStringLiteral("用户名："), frame);
    name_label->setObjectName(QStringLiteral("Label2_0"));
    name_label->setGeometry(twips_rect(1320, 345, 855, 360));
    name_label->setBuddy(C_NA_);
    auto* pass_label = new QLabel(QStringLiteral("密  码："), frame);
    pass_label->setObjectName(QStringLiteral("Label2_1"));
    pass_label->setGeometry(twips_rect(1320, 840, 855, 255));
    pass_label->setBuddy(txtPassword_);
    auto* brand = new QLabel(QStringLiteral("Morvane软件"), frame);
    brand->setObjectName(QStringLiteral("Label2_2"));
    {
        // Under the picture, below "密  码" and left of 确认, at the largest size up to its 12
        // points at which it shows whole: the designed box is too low for our fonts, and the
        // text ran into the caption above it.
        const int left = twips_to_pixels(90);
        // bottom() is the last pixel row inside the caption, so + 2 leaves one row free. At 15
        // twips to the pixel the caption ends on row 72, and the text starts at 74 rather than the
        // designed 72.
        const int top = std::max(twips_to_pixels(1080), pass_label->geometry().bottom() + 2);
        const int room = twips_to_pixels(1350 - 60) - left;
        QFont font = font_of({QStringLiteral("华文行楷"), QStringLiteral("STXingkai")}, 12);
        // Tries 12, 11.5 and so on down to 6.5 points. If none fits, the font stays at 6.5 and the
        // text may be cut off.
        for (double points = 12; points > 6; points -= 0.5) {
            font.setPointSizeF(points);
            if (QFontMetrics(font).horizontalAdvance(brand->text()) <= room) break;
        }
        brand->setFont(font);
        brand->setGeometry(left, top, room, QFontMetrics(font).height());
    }
    QPalette red = brand->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    brand->setPalette(red);
    auto* image = new QLabel(frame);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(twips_rect(360, 450, 480, 480));
    image->setPixmap(mark_pixmap(image->width()));

    CmdOK_ = new QPushButton(QStringLiteral("确认"), frame);
    CmdOK_->setObjectName(QStringLiteral("CmdOK"));
    CmdOK_->setGeometry(twips_rect(1350, 1290, 900, 360));
    CmdOK_->setDefault(true);
    Cmdcancel_ = new QPushButton(QStringLiteral("取消"), frame);
    Cmdcancel_->setObjectName(QStringLiteral("Cmdcancel"));
    Cmdcancel_->setGeometry(twips_rect(3690, 1320, 900, 360));
    // Without this the button would become the default on taking the focus; so Enter stays with
    // 确认.
    Cmdcancel_->setAutoDefault(false);
    connect(CmdOK_, &QPushButton::clicked, this, &FrmLogin::on_ok);
    connect(Cmdcancel_, &QPushButton::clicked, this, &FrmLogin::on_cancel);

    Adodc1_.setObjectName(QStringLiteral("Adodc1"));
    // This runs before the edit text is set below, because combo_load empties the edit field and
    // the first name added would then show in it.
    guarded(this, [this] {
        combo_load();
        // check_user sets just a new record source, so it relies on the connection string given
        // here.
        Adodc1_.set_connection_string(session::shared().conn_str);
        const db::Query users = reference::all_users();
        Adodc1_.set_record_source(users);
        Adodc1_.refresh();
    });
    // The system's user name is offered whether or not a user of that name exists.
    C_NA_->setEditText(system::os_user_name());
    setTabOrder(C_NA_, txtPassword_);
    setTabOrder(txtPassword_, CmdOK_);
    setTabOrder(CmdOK_, Cmdcancel_);
    windows::center_on_screen(this);
}

// Can be called again to reload the list, but clear() also drops whatever was typed in the name
// field.
void FrmLogin::combo_load() {
    C_NA_->clear();
    C_NA_->addItems(reference::login_names(session::conn()));
}

void FrmLogin::on_ok() {
    guarded(this, [this] { check_user(); });
}

// An unknown name empties the name field and keeps the password; a failed comparison empties the
// password and keeps the name. The window closes only through the accept() at the end.
void FrmLogin::check_user() {
    const QString typed = C_NA_->currentText();
    // The lookup finds the name without regard to letter case; the stored name must then equal
    // the typed one exactly. The name is a bound value, so any character in it is just a name.
    const db::Query rows = reference::users_named(typed);
    Adodc1_.set_record_source(rows);
    Adodc1_.refresh();
    db::Recordset& rs = Adodc1_.recordset();
    if (rs.record_count() < 1) {
        dialogs::system_message(QStringLiteral("没有此用户名，请重新选择！"), dialogs::Icon::Critical,
                                dialogs::Buttons::Ok, this);
        C_NA_->setEditText(QString());
        C_NA_->setFocus();
        return;
    }
    rs.move_first();
    const QVariant name = rs.value(QStringLiteral("name"));
    const QVariant hash = rs.value(QStringLiteral("pass"));
    // A null name or hash fails the check, and verify_password runs only once the name matches.
    // Typing "anna" for a stored "Anna" finds the row but fails here, so the password message is
    // shown.
    const bool passed = !name.isNull() && name.toString() == typed && !hash.isNull() &&
                        verify_password(hash.toString(), txtPassword_->text());
    if (!passed) {
        dialogs::system_message(QStringLiteral("密码错误，请重新确认!"), dialogs::Icon::Critical,
                                dialogs::Buttons::Ok, this);
        txtPassword_->clear();
        txtPassword_->setFocus();
        return;
    }
    auto& s = session::shared();
    s.login_name = name.toString();
    QSet<QString> granted;
    // The rights are read from the row just checked, in columns t1 up to t followed by
    // kRightsCount, so the record control must not be pointed elsewhere before this loop ends.
    for (int i = 1; i <= kRightsCount; ++i) {
        const QString column = QStringLiteral("t%1").arg(i);
        if (right_granted(rs.value(column))) granted.insert(column);
    }
    apply_rights(bar_, granted);
    // The time is stored, not just shown, because MainFrm rebuilds this text from the session
    // later and must still give the time of the login.
    s.login_time = system::now().time();
    bar_.set_caption(QStringLiteral("Tool27"), login_status_text(s.hospital_name, s.login_name, s.login_time));
    txtPassword_->clear();
    accept();
}

// end_program returns here after asking for the end, so the dialog is hidden first. Under exec(),
// hiding also ends its loop with the result still Rejected.
void FrmLogin::on_cancel() {
    hide();
    end_program(0);
}

void FrmLogin::reject() { on_cancel(); }

// QDialog's own closeEvent would call reject() and so end the program. Not calling it is what
// leaves the title bar's close button without effect.
void FrmLogin::closeEvent(QCloseEvent* event) {
    // Only the program closes the login: 确认 after a passed check, or 取消.
    event->ignore();
}

}  // namespace vellidor::app
