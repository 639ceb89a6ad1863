#pragma once

#include "platform/report/designer.h"
#include "platform/report/layout.h"

#include <QString>
#include <functional>

namespace vellidor::report {

// Every designer exists once for the whole run: made from its layout at its first use and
// reached by name (any letter case) by every window that prints through it.
using DesignerFactory = std::function<Layout()>;

// Registering a name again replaces its factory and forgets a designer made by the old one.
void register_designer(const QString& name, DesignerFactory factory);
bool is_designer_registered(const QString& name);
// The one designer of that name, made on first use. Throws std::logic_error for a name never
// registered (a fault of the program, not of the data).
Designer& designer(const QString& name);

}  // namespace vellidor::report
