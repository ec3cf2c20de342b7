#pragma once
// One engine per test on the simulated clock, a way to feed pointer input into a frame, and
// builders for cameras, canvases, elements and pictures made in code.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/assets/Font.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderView.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace rendertest {

inline const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline std::shared_ptr<engine::Font> TestFont() {
    if (!std::filesystem::exists(kFontPath)) return nullptr;
    return engine::Font::FromFile(kFontPath, nullptr);
}

// Two ARGB pixels within `tolerance` in every channel.
inline bool Close(Uint32 a, Uint32 b, int tolerance = 2) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

// A square output of `side` pixels whose world units are its pixels (y up).
inline engine::RenderView PixelView(int side) {
    engine::RenderView view;
    view.center = {side / 2.0f, side / 2.0f};
    view.halfWidth = view.halfHeight = side / 2.0f;
    view.outputWidth = view.outputHeight = side;
    return view;
}

// A w × h picture filled by `pixel(x, y)` → 0xAARRGGBB.
inline std::shared_ptr<engine::Texture> MakeTexture(int w, int h,
                                                    const std::function<Uint32(int, int)>& pixel) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) row[x] = pixel(x, y);
    }
    return std::make_shared<engine::Texture>(s, "test");
}

inline std::shared_ptr<engine::Sprite> MakeSprite(int w, int h,
                                                  const std::function<Uint32(int, int)>& pixel) {
    return engine::Sprite::WholeTexture(MakeTexture(w, h, pixel), "test");
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override { MakeEngine(1080, 1920); }
    // The scene (and the textures it holds) goes before any renderer a test made.
    void TearDown() override { engine.reset(); }

    void MakeEngine(int width, int height) {
        engine.reset();
        engine::EngineOptions options;
        options.screenWidth = width;
        options.screenHeight = height;
        engine = std::make_unique<engine::Engine>(options);
        engine->AddHook(engine::Engine::Phase::Input, [this](float) {
            if (!feed) return;
            auto f = std::move(feed);
            feed = nullptr;
            f(engine->GetInput());
        });
    }

    engine::Scene& scene() { return engine->GetScene(); }

    // One simulated frame; `input` runs in the frame's input phase.
    void Frame(std::function<void(engine::InputState&)> input = {}) {
        feed = std::move(input);
        engine->RunSimulatedFrame();
    }
    void Down(engine::Vector2 p) {
        Frame([p](engine::InputState& in) { in.PointerDown(p); });
    }
    void Move(engine::Vector2 p) {
        Frame([p](engine::InputState& in) { in.PointerMove(p); });
    }
    void Up(engine::Vector2 p) {
        Frame([p](engine::InputState& in) { in.PointerUp(p); });
    }

    engine::Camera* MakeCamera(const std::string& name, engine::Vector3 position = {0, 0, -10}) {
        engine::GameObject* o = scene().CreateGameObject(name);
        o->transform().SetPosition(position);
        return o->AddComponent<engine::Camera>();
    }
    engine::Camera* MakeMainCamera() {
        engine::Camera* c = MakeCamera("Main Camera");
        c->gameObject()->SetTag("MainCamera");
        c->cullingMask = ~(1u << engine::Camera::kUILayer);
        return c;
    }
    // An interface camera drawing only the interface layer, and a canvas that uses it.
    engine::Canvas* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        if (!uiCamera) {
            uiCamera = MakeCamera("UICamera", {100, 0, -10});
            uiCamera->cullingMask = 1u << engine::Camera::kUILayer;
            uiCamera->clearFlags = engine::Camera::ClearFlags::Depth;
            uiCamera->depth = 1;
        }
        engine::GameObject* o = scene().CreateGameObject(name);
        o->SetLayer(engine::Camera::kUILayer);
        auto* canvas = o->AddComponent<engine::Canvas>();
        canvas->SetWorldCamera(uiCamera);
        canvas->sortingOrder = sortingOrder;
        canvas->UpdateLayout();
        return canvas;
    }
    engine::RectTransform* MakeElement(engine::GameObject* parent, const std::string& name,
                                       engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                                       engine::Vector2 anchoredPosition, engine::Vector2 sizeDelta,
                                       engine::Vector2 pivot = {0.5f, 0.5f}) {
        engine::GameObject* o = scene().CreateGameObject(name, parent);
        o->SetLayer(engine::Camera::kUILayer);
        auto* rt = o->AddComponent<engine::RectTransform>();
        rt->SetAnchorMin(anchorMin);
        rt->SetAnchorMax(anchorMax);
        rt->SetPivot(pivot);
        rt->SetSizeDelta(sizeDelta);
        rt->SetAnchoredPosition(anchoredPosition);
        return rt;
    }

    std::unique_ptr<engine::Engine> engine;
    engine::Camera* uiCamera = nullptr;
    std::function<void(engine::InputState&)> feed;
};

// Screen pixels (origin bottom left) of a point given in canvas units from the canvas's
// bottom left, for a 1080-wide canvas on the engine's screen.
inline engine::Vector2 CanvasToScreen(const engine::Canvas& c, engine::Vector2 canvasUnits) {
    const float s = c.scaleFactor();
    return {canvasUnits.x * s, canvasUnits.y * s};
}

}  // namespace rendertest
