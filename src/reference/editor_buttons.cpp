#include "reference/editor_buttons.h"

#include "platform/windows/windows.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <algorithm>

namespace vellidor::reference {

EditorButtonRow make_editor_buttons(QWidget* frame, const QStringList& captions) {
    struct Spec {
        const char* name;
        QPushButton* EditorButtonRow::*slot;
    };
    static const Spec specs[] = {
        {"cmdqd_0", &EditorButtonRow::first}, {"cmdxq", &EditorButtonRow::previous},
        {"cmdnext_1", &EditorButtonRow::next}, {"cmdmd", &EditorButtonRow::last},
        {"Cmdadd", &EditorButtonRow::add},     {"Cmddelete", &EditorButtonRow::del},
        {"Cmdedit", &EditorButtonRow::edit},   {"CmdOK", &EditorButtonRow::ok},
        {"Cmdcancel", &EditorButtonRow::cancel}, {"Cmdreturn", &EditorButtonRow::ret},
    };
    EditorButtonRow row;
    auto* layout = new QHBoxLayout(frame);
    int i = 0;
    for (const Spec& s : specs) {
        auto* b = new QPushButton(captions.value(i), frame);
        b->setObjectName(QString::fromLatin1(s.name));
        b->setAutoDefault(false);
        // 615 twips square, wider where the caption needs it.
        const int side = windows::twips_to_pixels(615);
        b->setFixedSize(std::max(side, b->fontMetrics().horizontalAdvance(b->text()) + 14), side);
        row.*(s.slot) = b;
        layout->addWidget(b);
        if (i == 3) layout->addSpacing(12);  // a gap between navigation and the modes
        ++i;
    }
    return row;
}

}  // namespace vellidor::reference
