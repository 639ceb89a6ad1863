/*
 * Sizes and places a reference editor's window within the work area, 15 twips in from each side
 * and, where there is a tool bar, at a height reckoned from the bar's.
 */
#include "reference/place_reference_editor.h"

#include "platform/windows/windows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace vellidor::reference {

void place_reference_editor(QWidget* window) {
    using windows::twips_to_pixels;
    const QRect area = windows::work_area();
    int top = area.top();
    if (const int bar = windows::tool_bar_height_twips(); bar > 0) {
        const QScreen* screen = QGuiApplication::screenAt(area.center());
        if (!screen) screen = QGuiApplication::primaryScreen();
        const int screen_top = screen ? screen->availableGeometry().top() : 0;
        // A bar of 400 twips gives 400 * 5 / 2 - 50 = 950 twips, counted from the screen's top.
        top = screen_top + twips_to_pixels(bar * 5 / 2 - 50);
    }
    window->move(area.left() + twips_to_pixels(15), top);
    window->resize(std::max(1, area.width() - twips_to_pixels(30)), std::max(1, area.height() - twips_to_pixels(300)));
    windows::keep_on_screen(window, windows::Sizing::Fixed);
}

}  // namespace vellidor::reference
