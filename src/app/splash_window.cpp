#include "app/splash_window.h"

#include "app/vellidor_mark.h"
#include "platform/windows/windows.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

namespace vellidor::app {

namespace {

// Picture1: paints the splash picture over its whole size; a click closes its window.
class SplashPicture : public QWidget {
public:
    explicit SplashPicture(SplashWindow* window) : QWidget(window), window_(window) {
        setObjectName(QStringLiteral("Picture1"));
        setCursor(Qt::PointingHandCursor);
        // All there is of the window: it takes the window's keys, which the window acts on.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paint_splash(p, rect());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && window_->closes_on_click())
            window_->close();
    }

private:
    SplashWindow* window_;
};

}  // namespace

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint), picture_(new SplashPicture(this)) {
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(mark_pixmap(64)));
    // The picture follows the window's size through the layout (the proportional resize).
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture_);
    resize(windows::twips_to_pixels(7650), windows::twips_to_pixels(4740));
    windows::center_on_screen(this);
}

void SplashWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt counts a window as active while its owner is, and asks the window manager for nothing
    // then: the version window asks for the keys itself, so that Esc and Enter reach it whether or
    // not the window manager activates a tool window it maps.
    if (closes_on_click_ && windowHandle()) windowHandle()->requestActivate();
}

void SplashWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool closing_key = key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
    // A held key closes nothing: the Enter that opened the window repeats into it.
    if (closes_on_click_ && closing_key && !(event->modifiers() & ~Qt::KeypadModifier) && !event->isAutoRepeat()) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vellidor::app
