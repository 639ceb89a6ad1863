#pragma once

// The program's clock (platform/system/clock.h) at a moment the test sets and moves, across
// midnight say, while windows are open; the computer's clock is the program's again once it goes.

#include <QDateTime>

namespace vellidor::test {

class TestClock {
public:
    explicit TestClock(const QDateTime& at);
    ~TestClock();
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    void set(const QDateTime& at) { now_ = at; }
    QDateTime now() const { return now_; }

private:
    QDateTime now_;
};

}  // namespace vellidor::test
