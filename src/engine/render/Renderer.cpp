/*
 * Draws a scene through SDL and can copy the result out as a surface or PNG. A frame gathers the
 * enabled Renderables and the canvases once, then each camera picks what it shows from those
 * lists, sorts it and draws it through a ViewRenderContext built for that camera's view; overlay
 * canvases follow. The contexts share the white texture, the life token, the frame's statistics
 * and the scaled copies, which this object holds across frames. Ending the frame lets stale copies
 * go, so it must come after the last draw.
 */
#include "engine/render/Renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/ColorText.h"
#include "engine/render/Renderable.h"
#include "engine/ui/Canvas.h"

namespace engine {

// Leaves m_ownsRenderer false and m_surface null, so the destructor frees neither the target nor
// any surface.
Renderer::Renderer(SDL_Renderer* target)
    : m_renderer(target),
      m_life(std::make_shared<int>(0)),
      m_scaled(std::make_unique<ScaledCopies>(target)) {
    MakeWhite();
}

// Takes ownership of both arguments; the destructor frees them.
Renderer::Renderer(SDL_Renderer* renderer, SDL_Surface* surface)
    : m_renderer(renderer),
      m_surface(surface),
      m_ownsRenderer(true),
      m_life(std::make_shared<int>(0)),
      m_scaled(std::make_unique<ScaledCopies>(renderer)) {
    MakeWhite();
}

std::unique_ptr<Renderer> Renderer::CreateOffscreen(int width, int height, std::string* error) {
    if (width <= 0 || height <= 0) {
        if (error) *error = "off-screen size must be positive";
        return nullptr;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        if (error) *error = std::string("cannot make the off-screen surface: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        if (error) *error = std::string("cannot make a software renderer: ") + SDL_GetError();
        SDL_FreeSurface(surface);
        return nullptr;
    }
    // The constructor used here is private, so std::make_unique could not reach it.
    return std::unique_ptr<Renderer>(new Renderer(renderer, surface));
}

Renderer::~Renderer() {
    // Run-time textures watch this token and stop using the renderer's textures.
    m_life.reset();
    // Textures belong to the renderer that made them, so the copies and the white pixel go before
    // it. The surface goes last because the software renderer draws into its pixels.
    m_scaled.reset();
    if (m_white) SDL_DestroyTexture(m_white);
    if (m_ownsRenderer && m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
}

// On failure m_white stays null and construction still succeeds; the contexts are then handed a
// null texture.
void Renderer::MakeWhite() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_FillRect(s, nullptr, 0xFFFFFFFFu);
    m_white = SDL_CreateTextureFromSurface(m_renderer, s);
    SDL_FreeSurface(s);
    if (m_white) SDL_SetTextureBlendMode(m_white, SDL_BLENDMODE_BLEND);
}

// The viewport's size: the whole output unless the window letterboxes the picture.
int Renderer::Width() const {
    SDL_Rect viewport{};
    SDL_RenderGetViewport(m_renderer, &viewport);
    return viewport.w;
}

int Renderer::Height() const {
    SDL_Rect viewport{};
    SDL_RenderGetViewport(m_renderer, &viewport);
    return viewport.h;
}

// With no running engine there is no scene to draw, so the output is only cleared to clearColor.
void Renderer::RenderFrame() {
    if (Engine* e = Engine::TryCurrent()) {
        RenderFrame(e->GetScene());
        return;
    }
    const SDL_Color c = ToSdlColor(clearColor);
    SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
    SDL_RenderClear(m_renderer);
}

namespace {

void Clear(SDL_Renderer* r, Color color) {
    const SDL_Color c = ToSdlColor(color);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    SDL_RenderClear(r);
}

// One thing a camera draws: a Renderable or a canvas, in sorting order.
struct Item {
    int layer;
    int order;
    int kind;  // 0 Renderable, 1 canvas
    std::uint64_t id;
    Renderable* renderable;
    Canvas* canvas;
    // Tuples compare field by field: (0, 3, 0, 17) sorts before (0, 3, 1, 5), so a Renderable goes
    // under a canvas of the same layer and order even when its id is higher. The id settles the
    // remaining ties, which keeps the order the same from frame to frame.
    auto Key() const { return std::make_tuple(layer, order, kind, id); }
};

}  // namespace

void Renderer::RenderFrame(Scene& scene) {
    m_stats = RenderStats{};
    const int w = Width(), h = Height();
    // A clip rectangle left set by earlier drawing would cut off parts of this frame.
    SDL_RenderSetClipRect(m_renderer, nullptr);
    Canvas::UpdateAllLayouts();

    std::vector<Renderable*> renderables;
    for (Renderable* r : scene.FindObjectsOfType<Renderable>())
        if (r->IsActiveAndEnabled()) renderables.push_back(r);
    const std::vector<Canvas*> canvases = Canvas::Ordered();

    std::vector<Camera*> cameras = Camera::allCameras();
    // Cameras of equal depth keep the order allCameras() gave them, which a plain sort would not
    // promise.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    // The first camera usually clears the whole screen anyway.
    if (cameras.empty() || cameras.front()->clearFlags != Camera::ClearFlags::SolidColor)
        Clear(m_renderer, clearColor);
    std::vector<Item> items;
    for (Camera* camera : cameras) {
        ++m_stats.cameras;
        // SDL_RenderClear fills the whole target, so a SolidColor camera also erases what cameras
        // of lower depth have drawn. Other cameras draw on top of it.
        if (camera->clearFlags == Camera::ClearFlags::SolidColor)
            Clear(m_renderer, camera->backgroundColor);
        // The vector is emptied and refilled for each camera, reusing its storage. A Renderable
        // seen by two cameras is listed, drawn and counted twice.
        items.clear();
        for (Renderable* r : renderables)
            if (camera->SeesLayer(r->gameObject()->layer()))
                items.push_back(
                    Item{r->sortingLayer, r->sortingOrder, 0, r->InstanceId(), r, nullptr});
        for (Canvas* c : canvases)
            if (!c->IsOverlay() && c->worldCamera() == camera)
                items.push_back(
                    Item{c->sortingLayer, c->sortingOrder, 1, c->InstanceId(), nullptr, c});
        std::sort(items.begin(), items.end(),
                  [](const Item& a, const Item& b) { return a.Key() < b.Key(); });
        ViewRenderContext context(m_renderer, camera->View(w, h), m_life, m_white, &m_stats,
                                  m_scaled.get());
        for (const Item& item : items) {
            // Exactly one of the two pointers is set in each item, so testing one is enough.
            if (item.renderable) {
                item.renderable->Draw(context);
                ++m_stats.renderables;
            } else {
                item.canvas->Draw(context);
                ++m_stats.canvases;
            }
        }
    }
    for (Canvas* c : canvases) {
        // Canvases with a camera were handled in the loop above; one whose camera is not in the
        // list is not drawn at all.
        if (!c->IsOverlay()) continue;
        ViewRenderContext context(m_renderer, c->View(w, h), m_life, m_white, &m_stats,
                                  m_scaled.get());
        c->Draw(context);
        ++m_stats.canvases;
    }
    SDL_RenderSetClipRect(m_renderer, nullptr);
    // Copies may be destroyed here, so no draw of this frame may come after it.
    m_scaled->EndFrame();
}

SDL_Surface* Renderer::Capture(std::string* error) {
    const int w = Width(), h = Height();
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) {
        if (error) *error = std::string("cannot make a capture surface: ") + SDL_GetError();
        return nullptr;
    }
    // Reading pixels also runs any batched drawing first.
    if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels,
                             out->pitch) != 0) {
        if (error) *error = std::string("cannot read the picture: ") + SDL_GetError();
        SDL_FreeSurface(out);
        return nullptr;
    }
    // What a screen shows is opaque.
    SDL_LockSurface(out);
    for (int y = 0; y < h; ++y) {
        // Rows are found through the pitch because a surface may pad them beyond w * 4 bytes.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        // Sets the alpha byte and keeps the colour: 0x00123456 becomes 0xFF123456.
        for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
    }
    SDL_UnlockSurface(out);
    return out;
}

// When Capture fails it has already filled in the reason, so nothing is added here.
bool Renderer::SaveScreenshot(const std::string& path, std::string* error) {
    SDL_Surface* picture = Capture(error);
    if (!picture) return false;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // The error code overload keeps this from throwing on a file system error. The code itself is
    // not read: if the folder could not be made, writing the PNG fails and reports it.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    const bool ok = IMG_SavePNG(picture, path.c_str()) == 0;
    if (!ok && error) *error = "cannot write '" + path + "': " + IMG_GetError();
    SDL_FreeSurface(picture);
    return ok;
}

}  // namespace engine
