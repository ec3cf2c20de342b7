#pragma once
// Builders for the stand-ins' own screens (account picker, achievement and leaderboard lists):
// a canvas over everything else, plain coloured panels, labels and buttons in canvas units of a
// 1080-wide reference. The vendor SDKs draw their screens themselves; so do the stand-ins, with
// nothing from the game's assets but the default font.
#include <string>

#include "engine/Math.h"
#include "engine/render/TextAnchor.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Scene;
class Text;
}  // namespace engine

namespace sdk {

// Whether a stand-in opens its own screen or answers as a headless run does.
enum class ScreenMode {
    Auto = 0,      // a screen unless the run is headless (RunSettings::headless)
    Shown = 1,     // always a screen (a headless run driven by scripted taps, tests)
    Headless = 2,  // never a screen
};

// True when a stand-in with this mode should open its screen in the current run.
bool ShowsScreens(ScreenMode mode);

namespace screenkit {

// Above every canvas of the game, so the vendor screen covers it as it does on a phone.
inline constexpr int kSortingOrder = 30000;

inline constexpr engine::Color kDim{0.0f, 0.0f, 0.0f, 0.6f};
inline constexpr engine::Color kPanel{0.97f, 0.97f, 0.98f, 1.0f};
inline constexpr engine::Color kField{0.89f, 0.90f, 0.93f, 1.0f};
inline constexpr engine::Color kInk{0.13f, 0.14f, 0.18f, 1.0f};
inline constexpr engine::Color kFaint{0.55f, 0.57f, 0.62f, 1.0f};
inline constexpr engine::Color kError{0.80f, 0.15f, 0.15f, 1.0f};
inline constexpr engine::Color kPrimary{0.16f, 0.45f, 0.91f, 1.0f};
inline constexpr engine::Color kSecondary{0.80f, 0.82f, 0.86f, 1.0f};
inline constexpr engine::Color kOnPrimary{1.0f, 1.0f, 1.0f, 1.0f};

// A new root object holding an overlay canvas and a full-screen dim layer that takes every
// press meant for what lies below.
engine::GameObject* MakeScreen(engine::Scene& scene, const std::string& name);

// A child element placed by anchors (fractions of the parent) and an offset from them.
engine::RectTransform* AddElement(engine::GameObject* parent, const std::string& name,
                                  engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                                  engine::Vector2 anchoredPosition, engine::Vector2 size);
// A flat rectangle centred at `position` in its parent.
engine::Image* AddPanel(engine::GameObject* parent, const std::string& name,
                        engine::Vector2 position, engine::Vector2 size, engine::Color color);
// A text that the hit test does not see, centred at `position`.
engine::Text* AddLabel(engine::GameObject* parent, const std::string& name, const std::string& text,
                       engine::Vector2 position, engine::Vector2 size, int fontSize,
                       engine::Color color, engine::TextAnchor alignment);
// A text filling its parent, inset by `margin` on the left and right.
engine::Text* AddFillLabel(engine::GameObject* parent, const std::string& name,
                           const std::string& text, int fontSize, engine::Color color,
                           engine::TextAnchor alignment, float margin = 0.0f);
// A coloured button with a centred caption (child "Text"); it darkens while pressed.
engine::Button* AddButton(engine::GameObject* parent, const std::string& name,
                          const std::string& caption, engine::Vector2 position,
                          engine::Vector2 size, engine::Color color, engine::Color captionColor);

}  // namespace screenkit
}  // namespace sdk
