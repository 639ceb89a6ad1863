#pragma once

#include <QString>

namespace vellidor::test {

// Puts the program (or another tool built beside the tests) into folder, to be started from there,
// so the database it looks for beside itself is exactly what the test put there: a second name of
// the built file where the disk allows, else a copy. Returns its path there.
QString place_program(const QString& folder, const QString& name = QStringLiteral("vellidor"));

}  // namespace vellidor::test
