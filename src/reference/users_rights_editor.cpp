#include "reference/users_rights_editor.h"

#include "common/session.h"
#include "common/editing.h"
#include "common/database_creation.h"
#include "common/password.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/dialogs/dialogs.h"
#include "reference/deletion_guard.h"
#include "reference/reference_rules.h"
#include "reference/reference_store.h"
#include "reference/rights.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace vellidor::reference {

namespace {

QString right_column(int right) { return QStringLiteral("t%1").arg(right); }

}  // namespace

UsersRightsEditor::UsersRightsEditor(QWidget* parent) : WorkWindow(parent) {
    setObjectName(QStringLiteral("sys_QXSZ"));
    setWindowTitle(QStringLiteral("系统权限分配管理"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    build();
}

UsersRightsEditor::~UsersRightsEditor() = default;

void UsersRightsEditor::build() {
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1_0"));
    outer->addWidget(frame);
    auto* column = new QVBoxLayout(frame);

    auto* user_row = new QHBoxLayout;
    auto add_box = [&](const QString& caption, const QString& name) {
        auto* label = new QLabel(caption, frame);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, QColor(0, 0, 128));
        label->setPalette(p);
        QFont label_font;
        label_font.setFamilies({QStringLiteral("PMingLiU"), QStringLiteral("新細明體")});
        label_font.setPointSizeF(11.25);
        label->setFont(label_font);
        auto* box = new QLineEdit(frame);
        box->setObjectName(name);
        QFont box_font;
        box_font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun")});
        box_font.setPointSizeF(10.5);
        box->setFont(box_font);
        label->setBuddy(box);
        user_row->addWidget(label);
        user_row->addWidget(box, 1);
        return box;
    };
    name_ = add_box(QStringLiteral("用 戶 名:"), QStringLiteral("Text1_0"));
    password_ = add_box(QStringLiteral("用戶口令:"), QStringLiteral("Text1_1"));
    // A stored password is never shown: the box takes a new one, and left empty keeps the old.
    password_->setEchoMode(QLineEdit::Password);
    password_->setToolTip(QStringLiteral("输入新口令；不输入则保留原口令"));
    user_row->addStretch(1);
    column->addLayout(user_row);

    checks_.resize(kEditableRights);
    for (const RightSpec& right : rights()) {
        auto* check = new QCheckBox(right.caption, frame);
        check->setObjectName(QStringLiteral("Check1_%1").arg(right.index));
        checks_[right.index] = check;
    }
    for (const RightsFrame& spec : rights_frames()) {
        auto* group = new QGroupBox(spec.caption, frame);
        group->setObjectName(spec.name);
        QPalette p = group->palette();
        p.setColor(QPalette::WindowText, p.color(QPalette::Highlight));
        group->setPalette(p);
        auto* grid = new QGridLayout(group);
        for (int g = 0; g < spec.groups.size(); ++g) {
            for (int k = 0; k < spec.groups[g].size(); ++k) {
                QCheckBox* check = checks_[spec.groups[g][k]];
                check->setParent(group);
                // The frame colour is for its caption; the check boxes keep the usual text colour.
                QPalette own = check->palette();
                own.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
                check->setPalette(own);
                if (spec.by_column) grid->addWidget(check, k, g, Qt::AlignLeft);
                else grid->addWidget(check, g, k, Qt::AlignLeft);
            }
        }
        column->addWidget(group);
    }

    auto* button_frame = new QFrame(frame);
    button_frame->setObjectName(QStringLiteral("Frame2_1"));
    button_frame->setFrameShape(QFrame::StyledPanel);
    buttons_ = make_editor_buttons(button_frame,
                                   {"首端", "向前", "向后", "末端", "新增", "删除", "修改", "确认", "取消", "返回"});
    column->addWidget(button_frame);

    data_ = new DataControl(this);
    data_->set_connection_string(session::shared().conn_str);
    data_->set_record_source(users_record_source());
    data_->bind(name_, QStringLiteral("name"));
    for (int i = 0; i < checks_.size(); ++i) data_->bind(checks_[i], right_column(i + 1));
    editor_ = new RecordEditor(this, buttons_, data_, *this,
                               {.record_rights = false,
                                .navigation_rests_while_editing = false,
                                .saving_focuses_next_change = false,
                                .record_gone_ends_edit = true});
    session_ = editor_->session();
    session_->set_inputs({name_, password_}, EditSession::BrowseFocus::Stays);  // after binding
    // Enter moves on from the name to the password and on, as in the other editors, so that a
    // password typed after it never lands in the name.
    enter_to_tab(QList<QWidget*>{name_, password_});
    editing_changed(session_->editing());
}

void UsersRightsEditor::load() {
    windows::place_in_work_area(this, 400, windows::Sizing::Fixed);
    data_->refresh();
    connect(&data_->recordset(), &db::Recordset::about_to_write, this, &UsersRightsEditor::hand_in_password);
}

bool UsersRightsEditor::refuses_user_close() const { return session_->editing(); }

// The rights are check boxes, disabled rather than locked outside the edit; the password box is
// emptied whenever the mode changes, so no typed password outlives its edit.
void UsersRightsEditor::editing_changed(bool editing) {
    for (QCheckBox* check : checks_) check->setEnabled(editing);
    password_->clear();
}

// Called before the current row is written (confirm, or a move in edit mode): a typed password
// goes into the row as its hash, and the box is emptied so nothing readable stays behind.
// Left empty, an edited user keeps the stored password and a new user gets the empty one.
void UsersRightsEditor::hand_in_password() {
    if (input_locked(password_)) return;
    auto& rs = data_->recordset();
    if (!rs.has_current()) return;
    if (password_->text().isEmpty() &&
        (!rs.is_added(rs.position()) || !rs.value(QStringLiteral("pass")).isNull()))
        return;
    const QString typed = password_->text();
    password_->clear();
    // A write that rolls back (a full disk, say) leaves the edit open with every box as typed:
    // this one too, so the next 确认 stores the password typed.
    rs.connection().on_rollback([box = QPointer<QLineEdit>(password_), typed] {
        if (box) box->setText(typed);
    });
    try {
        rs.set_value(QStringLiteral("pass"), hash_password(typed));
    } catch (const std::exception& e) {
        // The row keeps its former password; the user is told rather than left believing it changed.
        dialogs::show_error_description(QStringLiteral("口令没有保存：%1").arg(QString::fromLocal8Bit(e.what())), this);
    }
}

// ---- The record editor's steps

void UsersRightsEditor::begin_adding() {
    auto& rs = data_->recordset();
    if (rs.record_count() > 0) rs.move_last();
    rs.add_new();
    // A new user starts with no right; t44 has no check box and is granted explicitly.
    for (int right = 1; right <= kEditableRights; ++right) rs.set_value(right_column(right), QStringLiteral("False"));
    rs.set_value(right_column(kRightsCount), QStringLiteral("True"));
}

// A new user is named first.
QWidget* UsersRightsEditor::first_input() const { return name_; }

bool UsersRightsEditor::has_current() const { return data_->is_open() && data_->recordset().has_current(); }

bool UsersRightsEditor::save(bool) {
    data_->recordset().update_batch();
    return true;
}

// The user edited was deleted elsewhere: the users as the file holds them, none current in its
// place.
void UsersRightsEditor::record_gone() { data_->recordset().requery(); }

void UsersRightsEditor::discard_edit(bool) {
    data_->recordset().cancel_update();
    data_->show_current();
}

void UsersRightsEditor::after_cancel() { data_->recordset().move_first(); }

// No question; the user logged in, and the last administrator, stay. A user changed or deleted
// elsewhere since it was read is not judged by whatever holds its rowid now: the users are read again.
bool UsersRightsEditor::confirm_removal(QWidget* window) {
    auto& rs = data_->recordset();
    return !deletion_refused(window, rs, [&rs] { rs.requery(); }, [this, &rs] {
        return user_deletion_refusal(data_->connection(), rs.rowid(), session::shared().login_name);
    });
}

void UsersRightsEditor::remove() {
    auto& rs = data_->recordset();
    rs.delete_current();
    if (!rs.eof()) {
        rs.requery();
        rs.move_first();  // the first user by name
    }
    if (rs.record_count() > 0) {
        rs.move_next();
        if (rs.eof()) rs.move_previous();
    }
}

}  // namespace vellidor::reference
