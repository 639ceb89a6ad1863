#pragma once

#include <QStringList>

namespace vellidor::reports {

// Registers every report designer of this folder under its name; start-up calls it once.
void register_report_designers();

// Resolves a catalogue's report names when the catalogue is built: each must be a registered
// designer, this folder's being registered first where one is not yet. A name that is none
// stops the catalogue there (std::logic_error, a fault of the program that the catalogue sweep
// catches), so no print meets an unknown designer later. Empty names (no print) pass.
void resolve_reports(const QStringList& names, const char* catalogue);

}  // namespace vellidor::reports
