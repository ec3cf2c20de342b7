/*
 * Turns the device's safe area from screen pixels into offsets for a screen's root, applied at
 * most once per screen flag.
 */
#include "screens/UISafeArea.h"

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace UISafeArea {

// One scale, taken from the widths, serves both axes. A 540-unit layout on 1080x2400 pixels with a
// safe area of y 60 and height 2220 gives s 0.5, a bottom offset of 30 and a top one of -60.
Offsets Compute(float layoutWidth, int screenWidth, int screenHeight, engine::Rect safeArea) {
    if (screenWidth <= 0 || screenHeight <= 0) return {};
    const float s = layoutWidth / static_cast<float>(screenWidth);
    const float right = static_cast<float>(screenWidth) - (safeArea.x + safeArea.width);
    const float top = static_cast<float>(screenHeight) - (safeArea.y + safeArea.height);
    return {{s * safeArea.x, s * safeArea.y}, {-s * right, -s * top}};
}

void FitOnce(engine::GameObject* screen, bool& fitted) {
    if (fitted || !screen) return;
    auto* root = screen->GetComponent<engine::RectTransform>();
    // Not laid out under the canvas yet: the next call fits it.
    const float width = root ? root->rect().width : 0.0f;
    if (width <= 0.0f) return;
    fitted = true;
    const Offsets offsets = Compute(width, engine::Screen::width(), engine::Screen::height(),
                                    engine::Screen::safeArea());
    root->SetOffsetMin(offsets.offsetMin);
    root->SetOffsetMax(offsets.offsetMax);
}

}  // namespace UISafeArea
