#pragma once

#include "common/editing.h"

#include <QStringList>

class QWidget;

namespace vellidor::reference {

// Fills the frame with the ten buttons along the bottom of every reference editor: navigation
// (cmdqd_0, cmdxq, cmdnext_1, cmdmd), a gap, then Cmdadd, Cmddelete, Cmdedit, CmdOK, Cmdcancel and
// Cmdreturn, captions in that order from the left.
ButtonRow make_editor_buttons(QWidget* frame, const QStringList& captions);

}  // namespace vellidor::reference
