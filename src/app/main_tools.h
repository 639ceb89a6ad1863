#pragma once

#include "platform/bar/bar.h"

#include <QList>

namespace vellidor::app {

// The bands of the main window's bar: menu bar Band1 with its drop-downs Band2..Band6, tool bar
// Band7, side bar Band8 with its sections ChildBand1..ChildBand6, status bar Band9.
const QList<bar::BandSpec>& main_bands();
// Every tool of the main window's bar, band by band in display order.
const QList<bar::ToolSpec>& main_tools();

}  // namespace vellidor::app
