#pragma once
// A headless picture of what the phone shows: the game camera over the lobby's play field and
// the interface effects' camera above the interface, built as the start-up scene builds them;
// each shot is written next to the test binary (screenshots/<folder>/<name>.png) and kept to
// read colours from. A fixture holds one and builds it once its engine runs.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/assets/AssetRefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/presentation/Effect.h"

namespace test_support {

// Where the game camera and the field's centre stand (world units up); the lobby's by default,
// a round's camera stands at 0.
struct ViewHeights {
    float camera = -0.8f;
    float field = -0.8f;
};

class ScreenPicture {
public:
    // Makes the renderer at the engine's screen size, the cameras and the field in its scene;
    // every shot first lets `settle` seconds of simulated frames pass (the clips' time). Fatal
    // on failure: the caller checks HasFatalFailure().
    void Build(engine::Engine& game, const std::string& folder, double settle = 0.0,
               ViewHeights heights = {}) {
        m_engine = &game;
        m_settle = settle;
        const int width = game.ScreenWidth();
        const int height = game.ScreenHeight();
        std::string error;
        m_renderer = engine::Renderer::CreateOffscreen(width, height, &error);
        ASSERT_TRUE(m_renderer) << error;

        engine::Scene& scene = game.GetScene();
        engine::GameObject* cameraObject = scene.CreateGameObject("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->transform().SetPosition({0, heights.camera, -10});
        auto* camera = cameraObject->AddComponent<engine::Camera>();
        camera->cullingMask =
            ~((1u << engine::Camera::kUILayer) | (1u << Effect::kInterfaceEffectLayer));
        // Sparkles and coin fountains live in the field's world but show over the screens.
        engine::GameObject* effectCamera = scene.CreateGameObject("EffectCamera");
        effectCamera->transform().SetParent(&cameraObject->transform(), false);
        auto* overlay = effectCamera->AddComponent<engine::Camera>();
        overlay->clearFlags = engine::Camera::ClearFlags::Depth;
        overlay->cullingMask = 1u << Effect::kInterfaceEffectLayer;
        overlay->depth = 2;

        // The 5.4 × 9.6 unit picture, grown to cover the camera's 10 units across and the
        // height the screen's aspect gives.
        engine::GameObject* field = scene.CreateGameObject("Background");
        field->transform().SetPosition({0, heights.field, 0});
        const float cover = std::max(10.0f / 5.4f, 10.0f * height / width / 9.6f);
        field->transform().SetLocalScale({cover, cover, 1});
        field->AddComponent<engine::SpriteRenderer>()->sprite =
            engine::LoadSpriteNow("Textures/bg_1");

        m_dir = std::filesystem::path(GAME_BINARY).parent_path() / "screenshots" / folder;
        std::filesystem::create_directories(m_dir);
    }

    // Lets the clips settle, draws, writes <name>.png and keeps the picture.
    void Shoot(const std::string& name) { Shoot(name, m_settle); }
    void Shoot(const std::string& name, double settle) {
        ASSERT_TRUE(m_renderer) << "Build first";
        m_engine->RunFrames(static_cast<int>(settle * 60 + 0.5));
        m_renderer->RenderFrame();
        std::string error;
        ASSERT_TRUE(m_renderer->SaveScreenshot((m_dir / (name + ".png")).string(), &error))
            << error;
        SDL_Surface* shot = m_renderer->Capture(&error);
        ASSERT_NE(shot, nullptr) << error;
        m_picture.reset(shot);
    }

    // The colour of the last shot at a screen point (pixels, origin bottom left).
    SDL_Color At(int x, int y) const {
        const int row = m_picture->h - 1 - y;
        const auto* p =
            static_cast<const Uint8*>(m_picture->pixels) + row * m_picture->pitch + x * 4;
        SDL_Color c;
        SDL_GetRGBA(*reinterpret_cast<const Uint32*>(p), m_picture->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    SDL_Color At(engine::Vector2 p) const {
        return At(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    static int Brightness(SDL_Color c) { return (c.r + c.g + c.b) / 3; }

    // A part's rectangle on the screen after the layouts are brought up to date (pixels,
    // origin bottom left); empty for a missing part.
    static engine::Rect RectOf(engine::GameObject* part) {
        if (!part) return {};
        engine::Canvas::UpdateAllLayouts();
        return part->GetComponent<engine::RectTransform>()->GetScreenRect();
    }
    static engine::Vector2 Centre(const engine::Rect& r) {
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    static bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
        return inner.x >= outer.x && inner.y >= outer.y &&
               inner.x + inner.width <= outer.x + outer.width &&
               inner.y + inner.height <= outer.y + outer.height;
    }
    static bool Overlap(const engine::Rect& a, const engine::Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
               b.y < a.y + a.height;
    }
    // Every part of a screen lies on its "Panel" (and the panel within `area` when given), and
    // no two of them cover each other; parts are paths below `screen`.
    static void ExpectLaidOut(engine::GameObject* screen, const std::vector<std::string>& parts,
                              const engine::Rect* area = nullptr) {
        ASSERT_NE(screen, nullptr);
        const auto rectOf = [screen](const std::string& path) {
            engine::GameObject* part = screen->Find(path);
            EXPECT_NE(part, nullptr) << path;
            return RectOf(part);
        };
        const engine::Rect panel = rectOf("Panel");
        if (area) {
            EXPECT_TRUE(Inside(panel, *area));
        }
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const engine::Rect r = rectOf(parts[i]);
            EXPECT_TRUE(Inside(r, panel)) << parts[i];
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(Overlap(r, rectOf(parts[j]))) << parts[i] << " / " << parts[j];
        }
    }

    // The text of `part` was drawn on one line inside its rectangle's width (after a shot).
    static void ExpectOneLineInBox(engine::GameObject* part) {
        ASSERT_NE(part, nullptr);
        auto* text = part->GetComponent<engine::Text>();
        auto* rect = part->GetComponent<engine::RectTransform>();
        ASSERT_TRUE(text && rect) << part->name();
        const engine::Vector2 drawn = text->DrawnSize();
        EXPECT_GT(drawn.x, 0.0f) << part->name();
        EXPECT_LE(drawn.x, rect->rect().width + 0.5f) << part->name() << ": " << text->text;
        // A line is about 1.2 to 1.4 font sizes high; two are well above 1.8.
        EXPECT_LT(drawn.y, 1.8f * text->DrawnFontSize()) << part->name() << ": " << text->text;
    }

    // Lets go of the picture and the renderer, for fixtures that must do so before the
    // engine shuts down.
    void Release() {
        m_picture.reset();
        m_renderer.reset();
    }

private:
    struct SurfaceFree {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    std::unique_ptr<engine::Renderer> m_renderer;
    std::unique_ptr<SDL_Surface, SurfaceFree> m_picture;
    std::filesystem::path m_dir;
    engine::Engine* m_engine = nullptr;
    double m_settle = 0.0;
};

}  // namespace test_support
