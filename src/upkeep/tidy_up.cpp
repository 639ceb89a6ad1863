#include "upkeep/tidy_up.h"

#include "common/session.h"
#include "platform/dialogs/dialogs.h"
#include "upkeep/tidy_up_store.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QStyle>

namespace vellidor::upkeep {

namespace {

const char* const kIdleText = "注：定期优化数据可以，改正录入错误，增强系统稳定性。";
const char* const kPleaseWait = "请稍侯..........";
const char* const kWorking = "正在整理数据..........  ";
const char* const kDone = "系统优化处理完毕！欢迎使用。";
const char* const kCloseOthers = "请先关闭其他窗口，再进行系统优化。";

// A result sheet being added keeps its result rows in the table before its header row is
// saved; its hold on the number spares them, but a run while this station's other windows are
// open is refused all the same. Any other open work window counts. Their captions are returned
// so that the user can find them: a modeless window may lie hidden behind the main window.
QStringList other_work_windows(const QWidget* self) {
    QStringList captions;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != self && w->isVisible() && qobject_cast<windows::WorkWindow*>(w))
            captions << (w->windowTitle().trimmed().isEmpty() ? w->objectName() : w->windowTitle().trimmed());
    return captions;
}

}  // namespace

TidyUpWindow::TidyUpWindow(QWidget* parent) : WorkWindow(parent) {
    setObjectName(QStringLiteral("Sys_XTYh"));
    setWindowTitle(QStringLiteral("系统数据库优化处理"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(32, 32));

    L1_ = new QLabel(QString::fromUtf8(kIdleText), this);
    L1_->setObjectName(QStringLiteral("L1"));
    L1_->setStyleSheet(QStringLiteral("color: black;"));
    L1_->setWordWrap(true);

    auto* caption = new QLabel(QStringLiteral("优化进程提示:"), this);
    caption->setObjectName(QStringLiteral("Label1"));
    caption->setForegroundRole(QPalette::Highlight);
    caption->setBuddy(L1_);

    run_button_ = new QPushButton(QStringLiteral("优化"), this);
    run_button_->setObjectName(QStringLiteral("Command1"));
    run_button_->installEventFilter(this);
    auto* close_button = new QPushButton(QStringLiteral("退出"), this);
    close_button->setObjectName(QStringLiteral("Command2"));

    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setAccessibleName(QStringLiteral("优化进程"));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(picture, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(caption, 0, 1);
    grid->addWidget(L1_, 1, 1, 1, 2);
    grid->addWidget(run_button_, 2, 1, Qt::AlignRight);
    grid->addWidget(close_button, 2, 2, Qt::AlignLeft);
    grid->addWidget(bar_, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    setFixedSize(windows::twips_to_pixels(6300), windows::twips_to_pixels(3000));
    windows::center_on_screen(this);

    connect(run_button_, &QPushButton::clicked, this, &TidyUpWindow::run);
    connect(close_button, &QPushButton::clicked, this, &TidyUpWindow::close);
}

bool TidyUpWindow::eventFilter(QObject* watched, QEvent* event) {
    // Any mouse button pressed on 优化 says to wait, whether or not a click follows.
    if (watched == run_button_ && event->type() == QEvent::MouseButtonPress) L1_->setText(QString::fromUtf8(kPleaseWait));
    return WorkWindow::eventFilter(watched, event);
}

void TidyUpWindow::run() {
    if (const QStringList others = other_work_windows(this); !others.isEmpty()) {
        L1_->setText(QString::fromUtf8(kIdleText));
        dialogs::system_message(QString::fromUtf8(kCloseOthers) + u'\n' + others.join(QStringLiteral("、")),
                                dialogs::Icon::Critical, dialogs::Buttons::Ok, this);
        return;
    }
    repaint();
    bar_->setRange(0, 1000);
    L1_->setText(QString::fromUtf8(kWorking));
    L1_->repaint();

    const auto& statements = tidy_up_statements();
    for (int i = 0; i < statements.size(); ++i) {
        const TidyUpStatement& s = statements.at(i);
        const QString sql = QString::fromUtf8(s.sql);
        try {
            run_tidy_up_statement(session::conn(), s);
        } catch (const db::DbError& e) {
            // What ran before stays done; nothing after the failing statement runs, and the
            // window must not look as if the run had finished.
            L1_->setText(QStringLiteral("系统优化未完成：第 %1 条语句出错，后面的语句没有执行。").arg(i + 1));
            if (e.busy()) {
                // Refused before it changed anything; a second run repeats the statements done.
                dialogs::show_error_description(
                    QString::fromUtf8(db::kBusySentence) + u'\n' +
                        QStringLiteral("系统优化在第 %1 条语句处停止，后面的语句没有执行。").arg(i + 1),
                    this, sql + QLatin1Char('\n') + e.what_failed());
            } else if (const QString refusal = e.write_refusal(); !refusal.isEmpty()) {
                // Each statement commits by itself: the failing one changed nothing.
                dialogs::show_error_description(
                    QStringLiteral("系统优化在第 %1 条语句处停止：%2，这条语句没有改变数据，后面的语句没有执行。")
                        .arg(i + 1)
                        .arg(refusal),
                    this, sql + QLatin1Char('\n') + e.what_failed());
            } else {
                dialogs::show_error_description(
                    QStringLiteral("系统优化在第 %1 条语句处停止：\n%2\n%3").arg(i + 1).arg(sql, e.driver_text()), this);
            }
            return;
        }
        if (s.bar_after > 0) {
            bar_->setValue(s.bar_after);
            bar_->repaint();
        }
    }
    L1_->setText(QString::fromUtf8(kDone));
    bar_->setValue(0);
}

}  // namespace vellidor::upkeep
