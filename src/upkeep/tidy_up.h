#pragma once

#include "platform/windows/windows.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vellidor::upkeep {

// The database tidy-up: removes reference rows without their names, sheet headers without a
// test number and result rows whose test number belongs to no header of their test type and is
// not held by a sheet being added on any station (number_holds.h).
// Each statement commits by itself on the shared connection; the run stops at the first one
// that fails and says which. It does not run while another work window is open.
class TidyUpWindow : public windows::WorkWindow {
    Q_OBJECT
public:
    explicit TidyUpWindow(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run();

    QLabel* L1_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* run_button_ = nullptr;
};

}  // namespace vellidor::upkeep
