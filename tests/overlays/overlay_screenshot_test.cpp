// A headless picture of the lobby's overlays (title, menu, top bar with its counters, start
// area with its hint) over the play field, written next to the test binary
// (screenshots/overlays/lobby_overlays.png) to be looked at, with checks that the parts are
// drawn where a player expects them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "OverlaysFixture.h"
#include "engine/assets/AssetRefs.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "screens/MenuType.h"
#include "screens/UIType.h"

namespace overlays_test {
namespace {

namespace fs = std::filesystem;

class OverlayScreenshotTest : public OverlaysTest {
protected:
    void SetUp() override {
        OverlaysTest::SetUp();
        if (HasFatalFailure()) return;
        std::string error;
        renderer = engine::Renderer::CreateOffscreen(ScreenWidth(), ScreenHeight(), &error);
        ASSERT_TRUE(renderer) << error;
        engine::GameObject* cameraObject = scene().CreateGameObject("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->transform().SetPosition({0, -0.8f, -10});
        auto* camera = cameraObject->AddComponent<engine::Camera>();
        camera->cullingMask = ~(1u << engine::Camera::kUILayer);
        engine::GameObject* field = scene().CreateGameObject("Background");
        field->transform().SetPosition({0, -0.8f, 0});
        const float cover = std::max(10.0f / 5.4f, 10.0f * ScreenHeight() / ScreenWidth() / 9.6f);
        field->transform().SetLocalScale({cover, cover, 1});
        field->AddComponent<engine::SpriteRenderer>()->sprite =
            engine::LoadSpriteNow("Textures/bg_1");
        dir = fs::path(GAME_BINARY).parent_path() / "screenshots" / "overlays";
        fs::create_directories(dir);
    }
    void Shoot(const std::string& name) {
        renderer->RenderFrame();
        std::string error;
        ASSERT_TRUE(renderer->SaveScreenshot((dir / (name + ".png")).string(), &error)) << error;
        SDL_Surface* shot = renderer->Capture(&error);
        ASSERT_NE(shot, nullptr) << error;
        picture.reset(shot);
    }
    SDL_Color At(engine::Vector2 p) const {
        const int x = static_cast<int>(p.x);
        const int row = picture->h - 1 - static_cast<int>(p.y);
        const auto* px = static_cast<const Uint8*>(picture->pixels) + row * picture->pitch + x * 4;
        SDL_Color c;
        SDL_GetRGBA(*reinterpret_cast<const Uint32*>(px), picture->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    engine::Vector2 Centre(UIEntity& entity, const std::string& path) {
        engine::GameObject* part = Part(entity, path);
        if (!part) return {};
        engine::Canvas::UpdateAllLayouts();
        const engine::Rect r = part->GetComponent<engine::RectTransform>()->GetScreenRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    static int Brightness(SDL_Color c) { return (c.r + c.g + c.b) / 3; }

    struct SurfaceFree {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<SDL_Surface, SurfaceFree> picture;
    fs::path dir;
};

TEST_F(OverlayScreenshotTest, LobbyOverlays) {
    GameInfo::account.set_bestScore(48210);
    GameInfo::account.set_level(12);
    GameInfo::account.playerInfo.skins = {1, 2};
    GameInfo::account.playerInfo.selectedSkins = {1};
    manager->Swipe.Show();
    manager->Title.Show();
    manager->Menu.Show(MenuType::Lobby);
    manager->Top.Show(UIType::Lobby);
    Seconds(5.5);  // the start hint has grown in
    Shoot("lobby_overlays");

    // The menu's buttons sit in the upper corners, options left and the shop buttons right.
    const engine::Vector2 option = Centre(manager->Menu, "Lobby/Button_Option");
    const engine::Vector2 skin = Centre(manager->Menu, "Lobby/Button_Skin");
    EXPECT_LT(option.x, 300);
    EXPECT_GT(skin.x, 780);
    const SDL_Color optionFace = At({option.x - 50, option.y});
    EXPECT_GT(optionFace.b, optionFace.r) << "blue options button";
    EXPECT_TRUE(On(manager->Menu, "Lobby/Button_Skin/New")) << "one background not selected";
    // The title's score is drawn in white over the field.
    const engine::Vector2 score = Centre(manager->Title, "Text_Score");
    int white = 0;
    for (int dx = -150; dx <= 150; dx += 2) white += Brightness(At({score.x + dx, score.y})) > 230;
    EXPECT_GT(white, 5) << "digits of the best score";
    // The hint of the start area shows in the lower middle; the lobby bar has no score.
    EXPECT_FLOAT_EQ(Part(manager->Swipe, "Hint")->transform().localScale().x, 1.0f);
    EXPECT_FALSE(On(manager->Top, "Score"));
    EXPECT_FALSE(On(manager->Top, "Level"));
}

// The play bar: pause button on the left, level gauge with both level badges in the middle,
// score under it; none of them may cover another.
TEST_F(OverlayScreenshotTest, PlayOverlays) {
    GameInfo::account.set_level(12);
    manager->Top.Show(UIType::Play);
    Seconds(1.0);
    Shoot("play_overlays");
    engine::Canvas::UpdateAllLayouts();
    auto rectOf = [&](UIEntity& entity, const std::string& path) {
        engine::GameObject* part = Part(entity, path);
        return part ? part->GetComponent<engine::RectTransform>()->GetScreenRect() : engine::Rect{};
    };
    auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
               b.y < a.y + a.height;
    };
    ASSERT_TRUE(manager->PauseButton.IsShow());
    const engine::Rect pause = rectOf(manager->PauseButton, "Button_Pause");
    for (const char* part : {"Level", "Score"}) {
        ASSERT_TRUE(On(manager->Top, part)) << part;
        EXPECT_FALSE(overlap(pause, rectOf(manager->Top, part))) << "pause button over " << part;
    }
}

}  // namespace
}  // namespace overlays_test
