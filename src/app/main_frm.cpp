#include "app/main_frm.h"

#include "app/login_dialog.h"
#include "app/main_tools.h"
#include "app/program_end.h"
#include "app/rights.h"
#include "app/tool_dispatch.h"
#include "app/vellidor_mark.h"
#include "common/session.h"
#include "platform/bar/bar.h"
#include "platform/dialogs/dialogs.h"
#include "platform/system/clock.h"
#include "platform/system/window_frame.h"
#include "platform/windows/windows.h"

#include <QCloseEvent>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QHBoxLayout>

namespace vellidor::app {

namespace {

// The work area's fixed background picture.
class WorkArea : public QWidget {
public:
    explicit WorkArea(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("Picture1")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, QColor(226, 236, 242));
        g.setColorAt(1, QColor(190, 210, 222));
        p.fillRect(rect(), g);
        const int side = std::min(width(), height()) / 3;
        if (side > 8) {
            p.setOpacity(0.18);
            paint_mark(p, QRectF(width() - side - side / 4, height() - side - side / 4, side, side));
        }
    }
};

int to_pixels(double twips) { return windows::twips_to_pixels(qRound(twips)); }

}  // namespace

MainFrm::MainFrm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("main_FRM"));
    setWindowTitle(QStringLiteral("Vellidor ZTQ_2003 VER+"));
    setWindowIcon(QIcon(mark_pixmap(64)));
    setContextMenuPolicy(Qt::PreventContextMenu);  // the bars are not for hiding

    bar_ = new bar::Bar(this, main_bands(), main_tools());
    auto* body = new QWidget(this);
    auto* layout = new QHBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar_->side_bar());
    layout->addStretch(1);
    setCentralWidget(body);
    connect(bar_, &bar::Bar::tool_clicked, this, &MainFrm::on_tool_clicked);

    // Picture1 lies over the body, under the bars; the layout rules below place it.
    picture1_ = new WorkArea(this);
    picture1_->raise();
    menuBar()->raise();
    bar_->tool_bar()->raise();
    statusBar()->raise();

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(1000);
    connect(timer1_, &QTimer::timeout, this, &MainFrm::tick);

    QPointer<QWidget> area(picture1_);
    windows::set_work_area_provider([area]() -> QRect {
        if (!area) return {};
        return QRect(area->mapToGlobal(QPoint(0, 0)), area->size());
    });
    QPointer<MainFrm> self(this);
    windows::set_tool_bar_height_provider([self] { return self ? self->bar().band_height_twips("Band7") : 0; });
    // A hospital name saved in 医院注册 shows in the status bar at once, not at the next start.
    session::set_header_listener([self] {
        const auto& s = session::shared();
        if (self && !s.login_name.isEmpty())
            self->bar().set_caption(QStringLiteral("Tool27"), login_status_text(s.hospital_name, s.login_name, s.login_time));
    });

    // Load: the designed size, the work area laid out for it, the clock and the date shown and
    // running.
    tick();
    resize(windows::twips_to_pixels(11400), windows::twips_to_pixels(8385));
    layout_work_area();
    timer1_->start();
    // The keys start in the side bar, on the open section's first tool.
    bar_->focus_side_bar();
}

MainFrm::~MainFrm() {
    windows::set_work_area_provider(nullptr);
    windows::set_tool_bar_height_provider(nullptr);
    session::set_header_listener(nullptr);
}

QString MainFrm::clock_text(const QTime& time) { return time.toString(QStringLiteral("HH:mm:ss")); }

QString MainFrm::date_text(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

void MainFrm::tick() {
    const QDateTime now = system::now();
    bar_->set_caption(QStringLiteral("Tool23"), clock_text(now.time()));
    // The date pane turns with the day (the clock's tick after midnight), not only at load.
    if (now.date() != shown_date_) {
        shown_date_ = now.date();
        bar_->set_caption(QStringLiteral("Tool18"), date_text(shown_date_));
    }
}

// Top 1.7 H + 10, left W + 4, width window width - W - 200 and height window height - 3 H - 200
// (H the tool bar's height, W the side bar's width, all in twips), on load and on every resize.
// The height follows too: it was taken at load alone, from the designed size before the window
// was shown maximized, which left every work window less than half of a large screen.
void MainFrm::layout_work_area() {
    const double h = bar_->band_height_twips(QStringLiteral("Band7"));
    const double w = bar_->band_width_twips(QStringLiteral("Band8"));
    const QRect outer = system::outer_geometry(this, QMargins());
    const double outer_w = windows::pixels_to_twips(outer.width());
    const double outer_h = windows::pixels_to_twips(outer.height());
    // A window too small for the rules keeps a work area of no size rather than a negative one.
    work_area_ = QRectF(w + 4, 1.7 * h + 10, std::max(0.0, outer_w - w - 200), std::max(0.0, outer_h - 3 * h - 200));
    picture1_->setGeometry(to_pixels(work_area_.left()), to_pixels(work_area_.top()),
                           to_pixels(work_area_.width()), to_pixels(work_area_.height()));
}

void MainFrm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    layout_work_area();
}

QString MainFrm::exit_question() {
    const QString question = QStringLiteral("是否真的退出系统？");
    QStringList captions;
    for (const windows::WorkWindow* w : windows::windows_in_edit_mode())
        captions << QStringLiteral("“%1”").arg(w->windowTitle());
    if (captions.isEmpty()) return question;
    return QStringLiteral("%1窗口正在输入或修改记录，尚未确认，退出后输入的内容不会保存。\n")
               .arg(captions.join(QStringLiteral("、"))) +
           question;
}

void MainFrm::exit_if_confirmed() {
    if (dialogs::system_message(exit_question(), dialogs::Icon::Question, dialogs::Buttons::YesNo, this) !=
        dialogs::Answer::Yes)
        return;
    // What the other windows hold is not left behind: a window entering a record gives it up
    // (its held number and the rows it stored ahead of 确认) as its closing by the program does.
    // The windows that browse are not asked: the program ends at once.
    for (windows::WorkWindow* w : windows::windows_in_edit_mode()) w->close_by_program();
    end_program(0);
}

void MainFrm::closeEvent(QCloseEvent* event) {
    // Whatever asks to close the main window gets the exit question; on Yes the program ends at
    // once.
    event->ignore();
    exit_if_confirmed();
}

void MainFrm::on_tool_clicked(const QString& tool) {
    const ToolDispatch* entry = find_dispatch(tool);
    if (!entry) return;
    if (entry->is_exit()) {
        exit_if_confirmed();
        return;
    }
    // A tool switched off at login, or whose right was not granted, opens nothing, however the
    // click reached us.
    if (!bar_->is_enabled(tool)) return;
    if (!tool_right_granted(tool)) return;
    // A window that cannot load is reported by the registry, the same way for every window. The
    // work windows are the main window's own, so using its menus and bars leaves them in front.
    windows::open_window(QLatin1String(entry->window), entry->modal, this);
}

}  // namespace vellidor::app
