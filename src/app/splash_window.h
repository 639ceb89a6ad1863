#pragma once

#include <QWidget>

namespace vellidor::app {

// frmSplash: the splash picture alone, filling the window at any size. At start-up it is shown
// while the database opens; as the version window (modal) a click on the picture closes it, and
// so do Esc and Enter: the window takes the keys when it shows, opened by keys as by a click.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(QWidget* parent = nullptr);
    QWidget* picture() const { return picture_; }
    // The start-up turns this off: there the splash only waits to be taken away, by click or key.
    void set_closes_on_click(bool closes) { closes_on_click_ = closes; }
    bool closes_on_click() const { return closes_on_click_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* picture_;
    bool closes_on_click_ = true;
};

}  // namespace vellidor::app
