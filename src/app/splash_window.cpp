#include "app/splash_window.h"

#include "app/vellidor_mark.h"
#include "platform/windows/windows.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vellidor::app {

namespace {

// Picture1: paints the splash picture over its whole size; a click closes its window.
class SplashPicture : public QWidget {
public:
    explicit SplashPicture(SplashWindow* window) : QWidget(window), window_(window) {
        setObjectName(QStringLiteral("Picture1"));
        setCursor(Qt::PointingHandCursor);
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

}  // namespace vellidor::app
