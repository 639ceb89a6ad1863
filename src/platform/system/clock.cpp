/*
 * Takes the time from one replaceable function, or from the computer's clock while that function
 * is empty; today() goes through now(), so both follow it.
 */
#include "platform/system/clock.h"

namespace vellidor::system {

namespace {

std::function<QDateTime()>& test_clock() {
    static std::function<QDateTime()> clock;
    return clock;
}

}  // namespace

QDateTime now() { return test_clock() ? test_clock()() : QDateTime::currentDateTime(); }

QDate today() { return now().date(); }

namespace seam {

void set_clock(std::function<QDateTime()> clock) { test_clock() = std::move(clock); }

}  // namespace seam

}  // namespace vellidor::system
