// The menu, the top bar and the pause button keep to the device's safe area: on a notched
// phone their top edge comes down below the notch and their bottom edge rises above the home
// bar; on a phone without cut-outs nothing moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OverlaysFixture.h"
#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "screens/MenuType.h"
#include "screens/UISafeArea.h"
#include "screens/UIType.h"

namespace overlays_test {
namespace {

TEST(OverlaySafeArea, OffsetsAreTheBandsOutsideTheSafeAreaInCanvasUnits) {
    struct Case {
        const char* what;
        float layoutWidth;
        int width, height;
        engine::Rect safe;
        engine::Vector2 offsetMin, offsetMax;
    };
    const std::vector<Case> cases = {
        {"no cut-outs", 1080, 1080, 1920, {0, 0, 1080, 1920}, {0, 0}, {0, 0}},
        {"notch 132 px, home bar 60 px", 1080, 1080, 2340, {0, 60, 1080, 2148}, {0, 60}, {0, -132}},
        {"the same phone at half the pixels",
         1080,
         540,
         1170,
         {0, 30, 540, 1074},
         {0, 60},
         {0, -132}},
        {"rounded sides", 1080, 1080, 2340, {40, 0, 1000, 2340}, {40, 0}, {-40, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UISafeArea::Offsets o = UISafeArea::Compute(c.layoutWidth, c.width, c.height, c.safe);
        EXPECT_FLOAT_EQ(o.offsetMin.x, c.offsetMin.x);
        EXPECT_FLOAT_EQ(o.offsetMin.y, c.offsetMin.y);
        EXPECT_FLOAT_EQ(o.offsetMax.x, c.offsetMax.x);
        EXPECT_FLOAT_EQ(o.offsetMax.y, c.offsetMax.y);
    }
}

// Where the parts near the top edge land, in screen pixels from the bottom left.
class SafeAreaScreens : public OverlaysTest {
protected:
    engine::Vector2 Centre(UIEntity& entity, const std::string& path) {
        engine::GameObject* part = Part(entity, path);
        if (!part) return {};
        engine::Canvas::UpdateAllLayouts();
        const engine::Rect r = part->GetComponent<engine::RectTransform>()->GetScreenRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    void ShowOverlays() {
        manager->Title.Show();
        manager->Menu.Show(MenuType::Lobby);
        manager->Top.Show(UIType::Play);
        Seconds(0.5);
    }
};

using OverlaySafeAreaPlainPhone = SafeAreaScreens;

TEST_F(OverlaySafeAreaPlainPhone, NothingMoves) {
    ShowOverlays();
    EXPECT_NEAR(Centre(manager->PauseButton, "Button_Pause").y, 1920 - 110, 0.5);
    EXPECT_NEAR(Centre(manager->Menu, "Lobby/Button_Option").y, 1920 - 110, 0.5);
    EXPECT_NEAR(Centre(manager->Menu, "Lobby/Button_Option").x, 100, 0.5);
    EXPECT_NEAR(Centre(manager->Top, "Level").y, 1920 - 115, 0.5);
}

class OverlaySafeAreaNotchedPhone : public SafeAreaScreens {
protected:
    static constexpr int kNotch = 132;
    static constexpr int kHomeBar = 60;
    static constexpr int kSide = 30;
    int ScreenHeight() const override { return 2340; }
    void BeforeScreensLoad() override {
        engine->SetSafeArea({kSide, kHomeBar, 1080 - 2 * kSide, 2340 - kHomeBar - kNotch});
    }
};

TEST_F(OverlaySafeAreaNotchedPhone, BarsComeDownBelowTheNotchOnce) {
    ShowOverlays();
    EXPECT_NEAR(Centre(manager->PauseButton, "Button_Pause").y, 2340 - kNotch - 110, 0.5);
    EXPECT_NEAR(Centre(manager->PauseButton, "Button_Pause").x, kSide + 100, 0.5);
    EXPECT_NEAR(Centre(manager->Menu, "Lobby/Button_Option").y, 2340 - kNotch - 110, 0.5);
    EXPECT_NEAR(Centre(manager->Menu, "Lobby/Button_Skin").x, 1080 - kSide - 100, 0.5);
    EXPECT_NEAR(Centre(manager->Top, "Level").y, 2340 - kNotch - 115, 0.5);
    // The title is not fitted; it keeps its place from the top edge.
    EXPECT_NEAR(Centre(manager->Title, "Logo").y, 2340 - 440, 0.5);
    // The root's bottom edge rises above the home bar.
    EXPECT_NEAR(manager->Menu.gameObject()->GetComponent<engine::RectTransform>()->offsetMin().y,
                kHomeBar, 0.01);

    // Shown again, they stay where they are.
    manager->Menu.Hide();
    manager->Top.Hide();
    Seconds(0.5);
    ShowOverlays();
    EXPECT_NEAR(Centre(manager->PauseButton, "Button_Pause").x, kSide + 100, 0.5);
    EXPECT_NEAR(Centre(manager->Menu, "Lobby/Button_Option").x, kSide + 100, 0.5);
    EXPECT_NEAR(Centre(manager->Menu, "Lobby/Button_Option").y, 2340 - kNotch - 110, 0.5);
}

}  // namespace
}  // namespace overlays_test
