/*
 * Hands the seam a clock that reads now_ on each call, until destruction.
 */
#include "test_clock.h"

#include "platform/system/clock.h"

namespace vellidor::test {

TestClock::TestClock(const QDateTime& at) : now_(at) {
    system::seam::set_clock([this] { return now_; });
}

TestClock::~TestClock() { system::seam::set_clock({}); }

}  // namespace vellidor::test
