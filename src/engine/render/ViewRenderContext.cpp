#include "engine/render/ViewRenderContext.h"

#include <cmath>
#include <numbers>

#include "engine/assets/Texture.h"
#include "engine/render/ColorText.h"

namespace engine {

namespace {

constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

void Tint(SDL_Texture* texture, Color tint) {
    SDL_SetTextureColorMod(texture, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b));
    SDL_SetTextureAlphaMod(texture, ToByte(tint.a));
}

}  // namespace

ViewRenderContext::ViewRenderContext(SDL_Renderer* renderer, const RenderView& view,
                                     std::shared_ptr<const int> rendererLife, SDL_Texture* white,
                                     RenderStats* stats)
    : m_renderer(renderer),
      m_view(view),
      m_life(std::move(rendererLife)),
      m_white(white),
      m_stats(stats) {}

void ViewRenderContext::DrawTexture(Texture& texture, const Rect& source, Vector2 worldPosition,
                                    Vector2 worldSize, Vector2 pivot, float degrees, Color tint) {
    SDL_Texture* t = texture.ForRenderer(m_renderer, m_life);
    if (!t) return;
    SDL_Rect src{static_cast<int>(source.x), static_cast<int>(source.y),
                 static_cast<int>(source.width), static_cast<int>(source.height)};
    DrawSdlTexture(t, &src, worldPosition, worldSize, pivot, degrees, tint);
}

void ViewRenderContext::DrawSdlTexture(SDL_Texture* texture, const SDL_Rect* source,
                                       Vector2 worldPosition, Vector2 worldSize, Vector2 pivot,
                                       float degrees, Color tint) {
    if (!texture || tint.a <= 0.0f || worldSize.x == 0.0f || worldSize.y == 0.0f) return;
    int flip = SDL_FLIP_NONE;
    // Mirroring about the pivot: the pivot stays put, the picture turns over around it.
    if (worldSize.x < 0) {
        worldSize.x = -worldSize.x;
        pivot.x = 1.0f - pivot.x;
        flip |= SDL_FLIP_HORIZONTAL;
    }
    if (worldSize.y < 0) {
        worldSize.y = -worldSize.y;
        pivot.y = 1.0f - pivot.y;
        flip |= SDL_FLIP_VERTICAL;
    }
    const float w = worldSize.x * m_view.PixelsPerUnitX();
    const float h = worldSize.y * m_view.PixelsPerUnitY();
    const Vector2 p = m_view.WorldToPixels(worldPosition);
    // Pivot in pixels from the quad's top left (the pivot's y counts from the bottom).
    SDL_FPoint center{pivot.x * w, (1.0f - pivot.y) * h};
    SDL_FRect dst{p.x - center.x, p.y - center.y, w, h};
    // Off-screen quads cost nothing: test the circle around the pivot that holds the quad.
    const float reach =
        std::hypot(std::max(center.x, w - center.x), std::max(center.y, h - center.y));
    if (p.x + reach < 0 || p.y + reach < 0 || p.x - reach > m_view.outputWidth ||
        p.y - reach > m_view.outputHeight)
        return;
    Tint(texture, tint);
    // SDL turns clockwise on a y-down screen; our degrees turn counter-clockwise with y up.
    // Unturned quads take the plain copy, which software rendering does much faster.
    if (degrees == 0.0f && flip == SDL_FLIP_NONE)
        SDL_RenderCopyF(m_renderer, texture, source, &dst);
    else
        SDL_RenderCopyExF(m_renderer, texture, source, &dst, -degrees, &center,
                          static_cast<SDL_RendererFlip>(flip));
    ++m_stats->drawCalls;
}

void ViewRenderContext::FillRect(Vector2 worldCenter, Vector2 worldSize, Color color) {
    DrawSdlTexture(m_white, nullptr, worldCenter, worldSize, {0.5f, 0.5f}, 0.0f, color);
}

void ViewRenderContext::DrawLocalRect(SDL_Texture* texture, const SDL_Rect* source,
                                      const Affine2& m, const Rect& local, Color tint) {
    if (local.width <= 0 || local.height <= 0) return;
    const Vector2 origin = m.Apply({local.x, local.y});
    const Vector2 ax = m.ApplyVector({local.width, 0});
    const Vector2 ay = m.ApplyVector({0, local.height});
    const float sx = std::hypot(ax.x, ax.y);
    float sy = std::hypot(ay.x, ay.y);
    // A plane mirrored an odd number of times turns over in y once the x axis is followed.
    if (ax.x * ay.y - ax.y * ay.x < 0) sy = -sy;
    const float degrees = std::atan2(ax.y, ax.x) * kRadToDeg;
    DrawSdlTexture(texture, source, origin, {sx, sy}, {0.0f, 0.0f}, degrees, tint);
}

void ViewRenderContext::DrawTriangles(SDL_Texture* texture, const std::vector<Vector2>& world,
                                      const std::vector<Vector2>& uv, Color tint) {
    if (world.size() < 3 || uv.size() != world.size() || tint.a <= 0.0f) return;
    std::vector<SDL_Vertex> vertices(world.size());
    const SDL_Color c = ToSdlColor(tint);
    for (std::size_t i = 0; i < world.size(); ++i) {
        Vector2 p = m_view.WorldToPixels(world[i]);
        vertices[i] = SDL_Vertex{{p.x, p.y}, c, {uv[i].x, uv[i].y}};
    }
    if (texture) {
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    SDL_RenderGeometry(m_renderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                       nullptr, 0);
    ++m_stats->drawCalls;
}

void ViewRenderContext::PushClip(const SDL_Rect& pixels) {
    SDL_Rect r = pixels;
    if (!m_clips.empty()) {
        SDL_Rect both;
        if (!SDL_IntersectRect(&m_clips.back(), &pixels, &both)) both = SDL_Rect{0, 0, 0, 0};
        r = both;
    }
    m_clips.push_back(r);
    ApplyClip();
}

void ViewRenderContext::PopClip() {
    if (!m_clips.empty()) m_clips.pop_back();
    ApplyClip();
}

bool ViewRenderContext::ClipIsEmpty() const {
    return !m_clips.empty() && (m_clips.back().w <= 0 || m_clips.back().h <= 0);
}

void ViewRenderContext::ApplyClip() {
    if (m_clips.empty()) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        return;
    }
    SDL_Rect r = m_clips.back();
    // SDL treats an empty clip as "no clip"; a one-pixel clip outside the output draws nothing.
    if (r.w <= 0 || r.h <= 0) r = SDL_Rect{-2, -2, 1, 1};
    SDL_RenderSetClipRect(m_renderer, &r);
}

}  // namespace engine
