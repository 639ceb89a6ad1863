#include "upkeep/backup_restore_window.h"

#include "common/session.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "upkeep/backup.h"
#include "upkeep/restore.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <optional>
#include <utility>

namespace vellidor::upkeep {

namespace {

const char* const kFilter = "文件名(*.db)";

QString native_path(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

// The cause of a failure of the disk's or the operating system's, in plain words: what was
// refused, naming the file, folder or disk, wherever that was told (a folder that is not there, a
// right refused, a full disk); else a write the disk refused or a right refused in general words.
// Empty for any other failure.
QString system_cause(const db::DbError& e) {
    if (!e.refused().isEmpty()) return e.refused();
    if (e.write_failed()) return QStringLiteral("磁盘已满或读写错误");
    if (e.not_permitted()) return QStringLiteral("没有读取或写入所需文件的权限");
    return {};
}

// What a message says of a failure: the disk's or the operating system's in plain words (the
// engine's go to the box's details), with what to do where the opening of the database refused
// it, anything else as the failure describes itself.
QString told(const db::DbError& e) {
    if (e.from_opening_check()) return e.opening_refusal({}, db::DbError::OnceDone::TryAgain);
    if (e.moved()) return QStringLiteral("%1。\n%2。").arg(e.refused(), e.remedy());
    const QString cause = system_cause(e);
    if (cause.isEmpty()) return e.description();
    return cause + QStringLiteral("。");
}

// What a person is told of the working files a clean-up could not judge (files, that of them which
// may still be in use, state): left where they are, each named with why. Empty where there are none.
QString left_where_they_are(const QList<LeftUntold>& left, const QString& files, const QString& state) {
    if (left.isEmpty()) return {};
    QString text = QStringLiteral("\n不能确定以下%1是否%2，已将其保留：").arg(files, state);
    for (const LeftUntold& file : left)
        text += QStringLiteral("\n检查%1 %2\n%3").arg(files, QDir::toNativeSeparators(file.file), file.why);
    return text;
}

// What a person is told of a restore that failed before it changed the database.
QString unchanged_message(const db::DbError& e) { return QStringLiteral("数据库恢复失败，数据库没有改变。\n%1").arg(told(e)); }

// What a person is told of a file not restored: why, and that nothing was changed. A file that
// was copied in the middle of a write is said to be that in one sentence (the engine's words,
// which tell a person nothing, go to the details).
QString refusal_message(const RestoreRefused& e) {
    if (e.why() == RestoreRefused::Why::Unfinished)
        return QStringLiteral("所选文件没有写完（旁边留有一次未完成写入的日志），没有使用，数据库没有改变。");
    if (e.why() == RestoreRefused::Why::Changing)
        return QStringLiteral("所选文件在读取时被其他程序改变，没有使用，数据库没有改变。\n请稍后再恢复一次。");
    if (e.why() == RestoreRefused::Why::InUse) return e.reason();
    if (e.why() == RestoreRefused::Why::Restoring)
        return QStringLiteral("另一个工作站正在恢复数据库，不能同时恢复，数据库没有改变。\n请等它恢复完毕后再试。");
    return QStringLiteral("所选文件不能用来恢复数据库，数据库没有改变。\n%1").arg(e.reason());
}

// What a person is told of a restore whose last step failed: what the database holds now, as
// the next opening of it will find it, and where its contents from before are, while kept.
QString failed_restore_message(const RestoreFailed& e) {
    switch (e.state()) {
    case AfterFailedRestore::Unchanged:
        return unchanged_message(e);
    case AfterFailedRestore::Restored:
        return QStringLiteral("恢复时磁盘报告了错误，但数据库已是所选文件的内容。\n恢复前的数据库保存在：%1\n%2")
            .arg(native_path(e.kept()), told(e));
    case AfterFailedRestore::Unknown:
        break;
    }
    return QStringLiteral("数据库恢复失败，不能确定数据库现在是恢复前的内容还是所选文件的内容。\n"
                          "恢复前的数据库保存在：%1，请勿删除。\n%2")
        .arg(native_path(e.kept()), told(e));
}

// While it lives: the wait cursor, and the restore tab's progress line saying what the restore
// does now, the window drawn again each time it says so.
class Progress {
public:
    explicit Progress(QLabel* line) : line_(line), caption_(line->text()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Progress() {
        line_->setText(caption_);
        QGuiApplication::restoreOverrideCursor();
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void show(const QString& doing_now) const {
        line_->setText(caption_ + doing_now);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QLabel* line_;
    QString caption_;
};

}  // namespace

BackupRestoreWindow::BackupRestoreWindow(QWidget* parent) : WorkWindow(parent) {
    setObjectName(QStringLiteral("sYS_ReS_BaK"));
    setWindowTitle(QStringLiteral("数据库备份与恢复"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("SSTab1"));

    // Both tabs have the same shape: the action, an exit button of the one array, a progress
    // label and a bar that nothing moves.
    auto make_tab = [&](const QString& title, const QString& button_name, const QString& button_text,
                        const QString& label_text, int index) {
        auto* page = new QWidget(tabs);
        auto* action = new QPushButton(button_text, page);
        action->setObjectName(button_name);
        auto* exit = new QPushButton(QStringLiteral("退出"), page);
        exit->setObjectName(QStringLiteral("cmdclose_%1").arg(index));
        auto* label = new QLabel(label_text, page);
        label->setObjectName(QStringLiteral("Label%1").arg(index + 1));
        auto* bar = new QProgressBar(page);
        bar->setObjectName(QStringLiteral("ProgressBar%1").arg(index + 1));
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        label->setBuddy(bar);
        auto* grid = new QGridLayout(page);
        grid->setRowStretch(0, 1);
        grid->addWidget(action, 1, 1);
        grid->addWidget(exit, 1, 2);
        grid->setRowStretch(2, 1);
        grid->addWidget(label, 3, 0, 1, 4);
        grid->addWidget(bar, 4, 0, 1, 4);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(3, 1);
        tabs->addTab(page, title);
        connect(exit, &QPushButton::clicked, this, &BackupRestoreWindow::close);
        return std::pair{action, label};
    };
    auto* back = make_tab(QStringLiteral("数据库备份"), QStringLiteral("cmdback"), QStringLiteral("备份"),
                          QStringLiteral("备份进度提示："), 0)
                     .first;
    const auto [restore_button, restore_line] = make_tab(QStringLiteral("数据库恢复"), QStringLiteral("cmdrestore"),
                                                         QStringLiteral("恢复"), QStringLiteral("恢复进度提示："), 1);
    restore_progress_ = restore_line;
    connect(back, &QPushButton::clicked, this, &BackupRestoreWindow::backup);
    connect(restore_button, &QPushButton::clicked, this, &BackupRestoreWindow::restore);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    setFixedSize(windows::twips_to_pixels(7230), windows::twips_to_pixels(4485));
    windows::center_on_screen(this);
}

// Marks the window busy for as long as it lives, and does a deletion held meanwhile at its end.
class BackupRestoreWindow::Busy {
public:
    explicit Busy(BackupRestoreWindow& window) : window_(window) { window_.busy_ = true; }
    ~Busy() {
        window_.busy_ = false;
        if (std::exchange(window_.deletion_held_, false)) window_.deleteLater();
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    BackupRestoreWindow& window_;
};

void BackupRestoreWindow::closeEvent(QCloseEvent* event) {
    // A close asked for while the window draws its progress (the title bar's close button) or while
    // a restore closes every window: this one stays, it is the one at work.
    if (busy_) {
        event->ignore();
        return;
    }
    WorkWindow::closeEvent(event);
}

bool BackupRestoreWindow::event(QEvent* event) {
    // The restore deletes the windows it closed at once, every deletion waiting then among them:
    // this window's is held until its work is over.
    if (event->type() == QEvent::DeferredDelete && busy_) {
        deletion_held_ = true;
        return true;
    }
    return WorkWindow::event(event);
}

void BackupRestoreWindow::backup() {
    const Busy busy(*this);
    auto chosen = dialogs::save_file_name(QStringLiteral("保存文件"), {}, QString::fromUtf8(kFilter), this);
    if (!chosen || chosen->trimmed().isEmpty()) return;
    // The restore dialog lists *.db files only: a name typed without an extension gets one.
    if (QFileInfo(*chosen).suffix().isEmpty())
        *chosen += chosen->endsWith(QLatin1Char('.')) ? QStringLiteral("db") : QStringLiteral(".db");
    QList<LeftUntold> parts_left;
    try {
        parts_left = backup_database(session::conn(), *chosen);
    } catch (const BackupRefused& e) {
        dialogs::system_message(e.reason(), dialogs::Icon::Critical, dialogs::Buttons::Ok, this);
        return;
    } catch (const db::DbError& e) {
        // What was written of the copy is removed, and the database is only read.
        const QString cause = system_cause(e);
        const QString text =
            cause.isEmpty() ? QStringLiteral("数据库备份失败！\n%1\n%2").arg(*chosen, e.description())
                            : QStringLiteral("数据库备份失败！%1，没有写成备份文件，数据库没有改变。\n%2%3")
                                  .arg(cause, *chosen,
                                       e.write_failed() && !e.remedy().isEmpty() ? QStringLiteral("\n%1。").arg(e.remedy())
                                                                                 : QString());
        dialogs::system_message(text, dialogs::Icon::Critical, dialogs::Buttons::Ok, this, e.details());
        return;
    }
    // Partial copies an earlier backup may have left, which could not be told apart from one
    // being written now: left where they are, and named, for the user to look after.
    dialogs::system_message(QStringLiteral("数据库备份完毕！") +
                                left_where_they_are(parts_left, QStringLiteral("未完成的备份文件"), QStringLiteral("仍在写入")),
                            dialogs::Icon::Information, dialogs::Buttons::Ok, this);
}

bool BackupRestoreWindow::refuse_while_editing() {
    const QList<windows::WorkWindow*> editing = windows::windows_in_edit_mode();
    if (editing.isEmpty()) return false;
    QStringList captions;
    for (const windows::WorkWindow* w : editing) captions << QStringLiteral("“%1”").arg(w->windowTitle());
    dialogs::system_message(QStringLiteral("%1窗口正在编辑，不能恢复数据库。\n请先确认或取消，再恢复数据库。")
                                .arg(captions.join(QStringLiteral("、"))),
                            dialogs::Icon::Exclamation, dialogs::Buttons::Ok, this);
    return true;
}

void BackupRestoreWindow::restore() {
    const Busy busy(*this);
    // A restore closes every window: one that is editing would lose what was typed into it.
    if (refuse_while_editing()) return;
    const auto chosen = dialogs::open_file_name(QStringLiteral("打开文件"), {}, QString::fromUtf8(kFilter), this);
    if (!chosen || chosen->trimmed().isEmpty()) return;
    const QString database = session::shared().conn_str;
    // A station whose database file was renamed or moved since it opened it would restore into
    // whatever lies under the name now, and go on with the file it holds.
    try {
        if (session::shared().conn) session::shared().conn->refuse_where_moved(QStringLiteral("恢复数据库"));
    } catch (const db::DbError& e) {
        dialogs::system_message(unchanged_message(e), dialogs::Icon::Critical, dialogs::Buttons::Ok, this, e.details());
        return;
    }

    // Every check that can refuse the file runs before the question and before any window closes,
    // under the restore's lock, which is given up before anything is said.
    std::optional<WorkingFile> checked;
    // What stopped restores left that the check could not judge, named once the restore is over.
    QList<LeftUntold> left_untold;
    QString refused;
    QString details;
    {
        // A large backup takes a while to read and check.
        const Progress progress(restore_progress_);
        progress.show(QStringLiteral("正在检查所选文件……"));
        try {
            checked = prepare_restore(database, *chosen, &left_untold);
        } catch (const RestoreRefused& e) {
            refused = refusal_message(e);
            details = e.details();
        } catch (const db::DbError& e) {
            refused = unchanged_message(e);
            details = e.details();
        }
    }
    if (!checked) {
        dialogs::system_message(refused, dialogs::Icon::Critical, dialogs::Buttons::Ok, this, details);
        return;
    }

    const bool wanted = dialogs::system_message(QStringLiteral("恢复数据库将用所选文件替换当前数据库，并关闭所有打开的窗口。\n"
                                                               "是否真的恢复数据库？"),
                                                dialogs::Icon::Question, dialogs::Buttons::YesNo,
                                                this) == dialogs::Answer::Yes;
    // While the question waited, another window may have begun editing.
    if (!wanted || refuse_while_editing()) return;

    // Open windows hold rows read from the old contents and their own connections: close them
    // now, so that none writes an old row into the restored data, and let their connections go.
    windows::close_all_by_program();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QString kept;
    QString failure;
    {
        // A restore of a large database takes a while, and may wait for a station still reading:
        // the window says what it does, and stays drawn, until the restore has let go of its locks.
        const Progress progress(restore_progress_);
        RestoreSteps steps;
        steps.step = [&progress](const QString& doing_now) { progress.show(doing_now); };
        // The station's own connection goes only as the database is about to be written: a restore
        // that is refused or fails before leaves the station working on it, as it was.
        steps.replacing = [] {
            if (session::shared().conn) session::shared().conn->close();
        };
        try {
            kept = replace_database(database, std::move(*checked), steps);
        } catch (const RestoreRefused& e) {
            failure = refusal_message(e);
            details = e.details();
        } catch (const RestoreFailed& e) {
            kept = e.kept();
            failure = failed_restore_message(e);
            details = e.details();
        } catch (const db::DbError& e) {
            failure = unchanged_message(e);
            details = e.details();
        }
    }
    reopen_after(kept, failure, details,
                 left_where_they_are(left_untold, QStringLiteral("恢复数据库时留下的文件"), QStringLiteral("仍在使用")));
}

void BackupRestoreWindow::reopen_after(const QString& kept, const QString& failure, const QString& details,
                                       const QString& left_untold) {
    const QString database = session::shared().conn_str;
    // The restored contents were opened as the program opens them before they went in, so a
    // failure now is the disk's or the system's: it is tried once more, and the restore, which
    // other stations may have written on since, stands either way. A restore that stopped before
    // it wrote the database left the station's connection open, as it was.
    const bool kept_open = session::shared().conn && session::shared().conn->is_open();
    std::optional<db::DbError> not_opened;
    for (int attempt = 0; attempt < 2 && !kept_open; ++attempt) {
        try {
            session::open_database(database);
            session::read_hospital_header();
            not_opened.reset();
            break;
        } catch (const db::DbError& e) {
            if (session::shared().conn) session::shared().conn->close();
            not_opened = e;
        }
    }
    QString text = failure;
    QString more = details;
    if (not_opened) {
        // What the administrator can do where the opening told it, and in any case start again.
        const QString cannot =
            not_opened->from_opening_check()
                ? not_opened->opening_refusal(QStringLiteral("不能重新打开数据库："), db::DbError::OnceDone::StartAgain)
                : QStringLiteral("不能重新打开数据库：%1\n请检查后重新启动程序。").arg(told(*not_opened));
        if (!failure.isEmpty()) {
            text += QStringLiteral("\n") + cannot;
        } else {
            text = QStringLiteral("数据库已恢复为所选文件的内容，恢复前的数据库保存在：%1\n").arg(native_path(kept)) + cannot;
        }
        if (more.isEmpty()) more = not_opened->details();
    }
    if (!text.isEmpty()) {
        dialogs::system_message(text + left_untold, dialogs::Icon::Critical, dialogs::Buttons::Ok, this, more);
        return;
    }
    dialogs::system_message(
        QStringLiteral("数据库恢复完毕！\n恢复前的数据库保存在：%1").arg(native_path(kept)) + left_untold,
        dialogs::Icon::Information, dialogs::Buttons::Ok, this);
}

}  // namespace vellidor::upkeep
