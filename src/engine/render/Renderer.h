#pragma once
// Draws the scene into an SDL renderer: a window's, or an off-screen surface for headless runs
// and tests. The app calls RenderFrame() once per frame (from its Render hook, after the
// engine's deferred destruction) and presents the window itself afterwards; screenshots are
// taken between the two.
//
// A frame: clear to clearColor; then for each active camera in depth order: clear to its
// background (SolidColor cameras), draw its items back to front — every active, enabled
// Renderable whose object's layer is in the camera's culling mask, and every canvas that uses
// the camera — ordered by sorting layer, then sorting order, then creation (a canvas after
// the Renderables of the same layer and order); then the overlay canvases (no camera) by
// their sorting order. Layouts of all canvases are brought up to date first.
#include <SDL.h>

#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/render/ScaledCopies.h"
#include "engine/render/ViewRenderContext.h"

namespace engine {

class Scene;

class Renderer {
public:
    // Draws through a renderer the app owns (a window's); it must outlive this object.
    explicit Renderer(SDL_Renderer* target);
    // An off-screen ARGB8888 surface with SDL's software renderer; nullptr and a reason when
    // it can't be made.
    static std::unique_ptr<Renderer> CreateOffscreen(int width, int height, std::string* error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* Sdl() const { return m_renderer; }
    // The output in pixels.
    int Width() const;
    int Height() const;

    // Behind every camera (what shows where no camera clears).
    Color clearColor = Color::black();

    // Draws the running engine's scene (Engine::Current()); does not present.
    void RenderFrame();
    void RenderFrame(Scene& scene);
    const RenderStats& LastFrameStats() const { return m_stats; }
    const ScaledCopies& Scaled() const { return *m_scaled; }

    // A copy of what the output shows now (ARGB8888; the caller frees it); nullptr and a
    // reason on failure. For a window, call it before presenting.
    SDL_Surface* Capture(std::string* error);
    // Writes Capture() as a PNG, making the folder when needed.
    bool SaveScreenshot(const std::string& path, std::string* error);

private:
    Renderer(SDL_Renderer* renderer, SDL_Surface* surface);
    void MakeWhite();

    SDL_Renderer* m_renderer = nullptr;
    SDL_Surface* m_surface = nullptr;  // owned when off-screen
    bool m_ownsRenderer = false;
    SDL_Texture* m_white = nullptr;
    std::shared_ptr<const int> m_life;
    RenderStats m_stats;
    std::unique_ptr<ScaledCopies> m_scaled;
};

}  // namespace engine
