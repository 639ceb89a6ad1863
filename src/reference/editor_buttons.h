#pragma once

#include "common/editing.h"

#include <QStringList>

class QPushButton;
class QWidget;

namespace vellidor::reference {

// The ten buttons along the bottom of every reference editor: navigation, then the modes.
struct EditorButtonRow {
    QPushButton* first = nullptr;     // cmdqd(0)
    QPushButton* previous = nullptr;  // cmdxq
    QPushButton* next = nullptr;      // cmdnext(1)
    QPushButton* last = nullptr;      // cmdmd
    QPushButton* add = nullptr;       // Cmdadd
    QPushButton* del = nullptr;       // Cmddelete
    QPushButton* edit = nullptr;      // Cmdedit
    QPushButton* ok = nullptr;        // CmdOK
    QPushButton* cancel = nullptr;    // Cmdcancel
    QPushButton* ret = nullptr;       // Cmdreturn

    EditButtons mode_buttons() const { return {add, edit, del, ret, ok, cancel}; }
};

// Fills the frame with the ten buttons, captions in the row's order from the left.
EditorButtonRow make_editor_buttons(QWidget* frame, const QStringList& captions);

}  // namespace vellidor::reference
