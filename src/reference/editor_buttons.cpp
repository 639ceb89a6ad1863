#include "reference/editor_buttons.h"

#include <QHBoxLayout>

namespace vellidor::reference {

ButtonRow make_editor_buttons(QWidget* frame, const QStringList& captions) {
    using namespace button_name;
    static const char* const names[] = {kFirst, kPrevious, kNext, kLast, kAdd, kDelete, kEdit, kOk, kCancel, kReturn};
    QList<ButtonSpec> specs;
    for (int i = 0; i < 10; ++i) {
        specs << ButtonSpec{QString::fromLatin1(names[i]), captions.value(i)};
        if (i == 3) specs << ButtonSpec{};  // between navigation and the modes
    }
    // Picture buttons of 615 × 610 twips, wider where the caption needs it; a small gap.
    return make_button_row(frame, new QHBoxLayout(frame), specs, {QSize(615, 610), 12, std::nullopt});
}

}  // namespace vellidor::reference
