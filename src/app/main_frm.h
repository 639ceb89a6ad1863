#pragma once

#include <QMainWindow>
#include <QDate>
#include <QDateTime>
#include <QRectF>
#include <QTime>
#include <functional>

class QTimer;

namespace vellidor::bar {
class Bar;
}

namespace vellidor::app {

// main_FRM: the frame every other window is opened from. Its bar carries the menus, the tool bar
// with the clock, the side bar and the status bar with today's date; below them lies the work area Picture1, over
// which the work windows place themselves. A click on a tool opens that tool's window by the
// dispatch table; the exit tool and the close box ask before the program ends.
class MainFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit MainFrm(QWidget* parent = nullptr);
    ~MainFrm() override;

    bar::Bar& bar() const { return *bar_; }
    QWidget* work_area_widget() const { return picture1_; }
    // Left, top, width and height of Picture1 in twips of the main window.
    QRectF work_area_twips() const { return work_area_; }

    // Hours, minutes and seconds on the 24-hour clock, two digits each.
    static QString clock_text(const QTime& time);
    // The status bar's date pane: year, month and day as its designed caption shows them.
    static QString date_text(const QDate& date);

    // The handler of the bar's tool_clicked.
    void on_tool_clicked(const QString& tool);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void layout_work_area();
    void tick();
    // The exit question: "是否真的退出系统？", and which windows are entering or correcting a
    // record that would not be saved. On Yes the program ends.
    static QString exit_question();
    void exit_if_confirmed();

    bar::Bar* bar_;
    QWidget* picture1_;
    QTimer* timer1_;
    QRectF work_area_;
    QDate shown_date_;  // the day the date pane shows
};

}  // namespace vellidor::app
