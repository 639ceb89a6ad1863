#pragma once

#include <QPushButton>

namespace vellidor::windows {

// A push button that draws its picture above its caption, both centred, as the square picture
// buttons of the record windows are laid out: in a button about as wide as it is high, a picture
// beside the caption would leave neither room. The face, the default outline, the focus frame and
// the disabled look are the style's, as on any push button.
class PictureButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

    // The picture, the caption under it and the style's margins and frame.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vellidor::windows
