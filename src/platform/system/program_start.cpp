#include "platform/system/program_start.h"

#include <QProcess>

namespace vellidor::system {

namespace {

std::function<bool(const QString&)>& starter() {
    static std::function<bool(const QString&)> f;
    return f;
}

}  // namespace

bool start_program(const QString& program) {
    if (starter()) return starter()(program);
    if (program.isEmpty()) return false;
    // The text names the program itself, unchanged: it is not split into arguments.
    return QProcess::startDetached(program, {});
}

void set_program_starter(std::function<bool(const QString&)> f) { starter() = std::move(f); }

}  // namespace vellidor::system
