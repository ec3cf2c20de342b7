#include "engine/render/ViewRenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

#include "engine/assets/Texture.h"
#include "engine/render/ColorText.h"
#include "engine/render/ScaledCopies.h"
#include "engine/render/SurfaceTexture.h"

namespace engine {

namespace {

constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

void Tint(SDL_Texture* texture, Color tint) {
    SDL_SetTextureColorMod(texture, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b));
    SDL_SetTextureAlphaMod(texture, ToByte(tint.a));
}

// A run of source texels and the output pixels it covers, along one axis.
struct Span {
    int src = 0, srcLength = 0;
    float dst = 0, dstLength = 0;
};

// The visible pixels [low, high) of a destination [dstStart, dstStart + dstLength) showing
// texels [srcStart, srcStart + srcLength), as at most three runs of whole texels: the texels
// wholly inside, and the partly visible texel at either end squeezed to its visible part (a
// stretched texel looks the same however much of it shows). Run ends sit on whole pixels, as
// the software renderer places them.
int ClipAxis(int srcStart, int srcLength, float dstStart, float dstLength, float low, float high,
             Span (&out)[3]) {
    const float pixelsPerTexel = dstLength / static_cast<float>(srcLength);
    const float first = (low - dstStart) / pixelsPerTexel;
    const float last = (high - dstStart) / pixelsPerTexel;
    const int i0 = std::clamp(static_cast<int>(std::floor(first)), 0, srcLength - 1);
    const int i1 = std::clamp(static_cast<int>(std::ceil(last)), i0 + 1, srcLength);
    low = std::round(low);
    high = std::round(high);
    auto edge = [&](int texel) { return std::round(dstStart + texel * pixelsPerTexel); };
    int n = 0;
    auto add = [&](int from, int to, float a, float b) {
        if (to > from && b > a) out[n++] = Span{srcStart + from, to - from, a, b - a};
    };
    // Texels under two pixels wide: one run, cut at the output's edge (off by under a pixel);
    // likewise when all that shows lies within one texel.
    if (pixelsPerTexel < 2.0f || i1 - i0 == 1) {
        add(i0, i1, low, high);
        return n;
    }
    const int j0 = std::clamp(static_cast<int>(std::ceil(first)), i0, i1);
    const int j1 = std::clamp(static_cast<int>(std::floor(last)), j0, i1);
    add(i0, j0, low, edge(j0));
    add(j0, j1, j0 == i0 ? low : edge(j0), j1 == i1 ? high : edge(j1));
    add(j1, i1, edge(j1), high);
    return n;
}

}  // namespace

ViewRenderContext::ViewRenderContext(SDL_Renderer* renderer, const RenderView& view,
                                     std::shared_ptr<const int> rendererLife, SDL_Texture* white,
                                     RenderStats* stats, ScaledCopies* scaled)
    : m_renderer(renderer),
      m_view(view),
      m_life(std::move(rendererLife)),
      m_white(white),
      m_stats(stats),
      m_scaled(scaled) {}

void ViewRenderContext::DrawTexture(Texture& texture, const Rect& source, Vector2 worldPosition,
                                    Vector2 worldSize, Vector2 pivot, float degrees, Color tint) {
    // A picture of one colour (a flat background stretched over the screen) is a filled
    // rectangle, far cheaper than a stretched copy.
    if (degrees == 0.0f)
        if (const std::optional<std::uint32_t> flat = texture.FlatColor()) {
            const Color pixel{static_cast<float>((*flat >> 16) & 0xFF) / 255.0f,
                              static_cast<float>((*flat >> 8) & 0xFF) / 255.0f,
                              static_cast<float>(*flat & 0xFF) / 255.0f,
                              static_cast<float>(*flat >> 24) / 255.0f};
            FillQuad(worldPosition, worldSize, pivot,
                     Color{pixel.r * tint.r, pixel.g * tint.g, pixel.b * tint.b, pixel.a * tint.a});
            return;
        }
    SDL_Texture* t = texture.ForRenderer(m_renderer, m_life);
    if (!t) return;
    SDL_Rect src{static_cast<int>(source.x), static_cast<int>(source.y),
                 static_cast<int>(source.width), static_cast<int>(source.height)};
    // A picture with no see-through pixel, drawn at full strength, is copied rather than
    // blended: the software renderer then moves whole rows.
    DrawCopy(t, &src, worldPosition, worldSize, pivot, degrees, tint,
             texture.IsOpaque() && tint.a >= 1.0f);
}

bool ViewRenderContext::Place(Vector2 worldPosition, Vector2 worldSize, Vector2 pivot,
                              Placement& out) const {
    if (worldSize.x == 0.0f || worldSize.y == 0.0f) return false;
    out.flip = SDL_FLIP_NONE;
    // Mirroring about the pivot: the pivot stays put, the picture turns over around it.
    if (worldSize.x < 0) {
        worldSize.x = -worldSize.x;
        pivot.x = 1.0f - pivot.x;
        out.flip |= SDL_FLIP_HORIZONTAL;
    }
    if (worldSize.y < 0) {
        worldSize.y = -worldSize.y;
        pivot.y = 1.0f - pivot.y;
        out.flip |= SDL_FLIP_VERTICAL;
    }
    const float w = worldSize.x * m_view.PixelsPerUnitX();
    const float h = worldSize.y * m_view.PixelsPerUnitY();
    const Vector2 p = m_view.WorldToPixels(worldPosition);
    // Pivot in pixels from the quad's top left (the pivot's y counts from the bottom).
    out.center = SDL_FPoint{pivot.x * w, (1.0f - pivot.y) * h};
    out.dst = SDL_FRect{p.x - out.center.x, p.y - out.center.y, w, h};
    // Off-screen quads cost nothing: test the circle around the pivot that holds the quad.
    const float reach = std::hypot(std::max(out.center.x, w - out.center.x),
                                   std::max(out.center.y, h - out.center.y));
    return !(p.x + reach < 0 || p.y + reach < 0 || p.x - reach > m_view.outputWidth ||
             p.y - reach > m_view.outputHeight);
}

void ViewRenderContext::DrawSdlTexture(SDL_Texture* texture, const SDL_Rect* source,
                                       Vector2 worldPosition, Vector2 worldSize, Vector2 pivot,
                                       float degrees, Color tint) {
    DrawCopy(texture, source, worldPosition, worldSize, pivot, degrees, tint, false);
}

void ViewRenderContext::DrawCopy(SDL_Texture* texture, const SDL_Rect* source,
                                 Vector2 worldPosition, Vector2 worldSize, Vector2 pivot,
                                 float degrees, Color tint, bool opaque, const Part* part) {
    Placement at;
    if (!texture || tint.a <= 0.0f || !Place(worldPosition, worldSize, pivot, at)) return;
    // Flat colour (the white picture tinted, as dimming layers are) is a filled rectangle.
    if (texture == m_white && degrees == 0.0f) {
        FillQuad(worldPosition, worldSize, pivot, tint);
        return;
    }
    // A picture without alpha (an opaque one made in the window's format) drawn at full
    // strength covers what is under it: copied, not blended.
    Uint32 format = 0;
    SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr);
    if (!SDL_ISPIXELFORMAT_ALPHA(format) && ToByte(tint.a) == 255) opaque = true;
    Tint(texture, tint);
    SDL_SetTextureBlendMode(texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // SDL turns clockwise on a y-down screen; our degrees turn counter-clockwise with y up.
    // Unturned quads take the plain copy, which software rendering does much faster.
    if (degrees == 0.0f && at.flip == SDL_FLIP_NONE) {
        SDL_Rect whole{0, 0, 0, 0};
        if (part) {
            whole = SDL_Rect{0, 0, part->width, part->height};
            source = &whole;
        } else if (!source) {
            SDL_QueryTexture(texture, nullptr, nullptr, &whole.w, &whole.h);
            source = &whole;
        }
        // SDL's software renderer stretches a destination that starts above or left of the
        // output, or is larger than it, through a scratch picture of its whole size (a
        // background stretched over the screen meant 100 MB a frame); clipped to the output it
        // stretches only what shows.
        // Within a pixel of its picture's size, a copy is made exactly that size on whole
        // pixels: the software renderer then blends rows as they are instead of stretching.
        SDL_FRect d = at.dst;
        if (std::fabs(d.w - static_cast<float>(source->w)) < 1.0f &&
            std::fabs(d.h - static_cast<float>(source->h)) < 1.0f) {
            d = SDL_FRect{std::round(d.x + (d.w - static_cast<float>(source->w)) * 0.5f),
                          std::round(d.y + (d.h - static_cast<float>(source->h)) * 0.5f),
                          static_cast<float>(source->w), static_cast<float>(source->h)};
        }
        // The shown part where it lies in the whole picture's quad: on whole pixels whenever
        // the whole is.
        if (part) {
            const float kx = d.w / static_cast<float>(part->width);
            const float ky = d.h / static_cast<float>(part->height);
            const SDL_Rect& s = part->shown;
            d = SDL_FRect{d.x + static_cast<float>(s.x) * kx, d.y + static_cast<float>(s.y) * ky,
                          static_cast<float>(s.w) * kx, static_cast<float>(s.h) * ky};
            whole = SDL_Rect{0, 0, s.w, s.h};
            source = &whole;
        }
        // A stretch or tint done once: later draws copy the picture as drawn row by row.
        const SDL_Color mod{ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), ToByte(tint.a)};
        if (m_scaled && m_scaled->Active() &&
            (d.w != static_cast<float>(source->w) || d.h != static_cast<float>(source->h) ||
             (mod.r & mod.g & mod.b & mod.a) != 255)) {
            const int w = static_cast<int>(d.w), h = static_cast<int>(d.h);
            if (SDL_Texture* copy = m_scaled->Get(texture, *source, w, h, mod)) {
                Tint(copy, Color::white());
                SDL_SetTextureBlendMode(copy, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                texture = copy;
                whole = SDL_Rect{0, 0, w, h};
                source = &whole;
                // Where the software renderer puts a quad: its corner and size cut to whole
                // pixels.
                d = SDL_FRect{std::trunc(d.x), std::trunc(d.y), static_cast<float>(w),
                              static_cast<float>(h)};
            }
        }
        const float x0 = std::max(d.x, 0.0f), y0 = std::max(d.y, 0.0f);
        const float x1 = std::min(d.x + d.w, static_cast<float>(m_view.outputWidth));
        const float y1 = std::min(d.y + d.h, static_cast<float>(m_view.outputHeight));
        if (x0 >= x1 || y0 >= y1 || source->w <= 0 || source->h <= 0) return;
        if (x0 == d.x && y0 == d.y && x1 == d.x + d.w && y1 == d.y + d.h) {
            SDL_RenderCopyF(m_renderer, texture, source, &d);
        } else {
            Span xs[3], ys[3];
            const int nx = ClipAxis(source->x, source->w, d.x, d.w, x0, x1, xs);
            const int ny = ClipAxis(source->y, source->h, d.y, d.h, y0, y1, ys);
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    const SDL_Rect src{xs[i].src, ys[j].src, xs[i].srcLength, ys[j].srcLength};
                    const SDL_FRect dst{xs[i].dst, ys[j].dst, xs[i].dstLength, ys[j].dstLength};
                    SDL_RenderCopyF(m_renderer, texture, &src, &dst);
                }
        }
    } else {
        SDL_RenderCopyExF(m_renderer, texture, source, &at.dst, -degrees, &at.center,
                          static_cast<SDL_RendererFlip>(at.flip));
    }
    ++m_stats->drawCalls;
}

void ViewRenderContext::FillQuad(Vector2 worldPosition, Vector2 worldSize, Vector2 pivot,
                                 Color color) {
    Placement at;
    if (color.a <= 0.0f || !Place(worldPosition, worldSize, pivot, at)) return;
    const float x0 = std::max(at.dst.x, 0.0f), y0 = std::max(at.dst.y, 0.0f);
    const float x1 = std::min(at.dst.x + at.dst.w, static_cast<float>(m_view.outputWidth));
    const float y1 = std::min(at.dst.y + at.dst.h, static_cast<float>(m_view.outputHeight));
    if (x0 >= x1 || y0 >= y1) return;
    const SDL_Color c = ToSdlColor(color);
    const SDL_FRect rect{x0, y0, x1 - x0, y1 - y0};
    ++m_stats->drawCalls;
    // A see-through layer kept as a picture of its colour blends far faster than a blended
    // fill in software.
    if (c.a != 255 && m_scaled) {
        const int w = static_cast<int>(rect.w), h = static_cast<int>(rect.h);
        if (SDL_Texture* flat = m_scaled->Flat(c, w, h)) {
            SDL_SetTextureColorMod(flat, 255, 255, 255);
            SDL_SetTextureAlphaMod(flat, c.a);
            SDL_SetTextureBlendMode(flat, SDL_BLENDMODE_BLEND);
            const SDL_FRect at{std::trunc(rect.x), std::trunc(rect.y), static_cast<float>(w),
                               static_cast<float>(h)};
            SDL_RenderCopyF(m_renderer, flat, nullptr, &at);
            return;
        }
    }
    // Opaque fills overwrite, which software rendering does as a plain memory fill.
    SDL_SetRenderDrawBlendMode(m_renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(m_renderer, &rect);
}

void ViewRenderContext::FillRect(Vector2 worldCenter, Vector2 worldSize, Color color) {
    FillQuad(worldCenter, worldSize, {0.5f, 0.5f}, color);
}

bool ViewRenderContext::LocalQuad(const Affine2& m, const Rect& local, Vector2& origin,
                                  Vector2& size, float& degrees) {
    if (local.width <= 0 || local.height <= 0) return false;
    origin = m.Apply({local.x, local.y});
    const Vector2 ax = m.ApplyVector({local.width, 0});
    const Vector2 ay = m.ApplyVector({0, local.height});
    size = {std::hypot(ax.x, ax.y), std::hypot(ay.x, ay.y)};
    // A plane mirrored an odd number of times turns over in y once the x axis is followed.
    if (ax.x * ay.y - ax.y * ay.x < 0) size.y = -size.y;
    degrees = std::atan2(ax.y, ax.x) * kRadToDeg;
    return true;
}

void ViewRenderContext::DrawLocalRect(SDL_Texture* texture, const SDL_Rect* source,
                                      const Affine2& m, const Rect& local, Color tint) {
    Vector2 origin, size;
    float degrees = 0.0f;
    if (LocalQuad(m, local, origin, size, degrees))
        DrawSdlTexture(texture, source, origin, size, {0.0f, 0.0f}, degrees, tint);
}

void ViewRenderContext::DrawPicture(SurfaceTexture& picture, Vector2 worldPosition,
                                    Vector2 worldSize, Vector2 pivot, float degrees, Color tint) {
    SDL_Texture* texture = picture.For(*this);
    if (!texture || picture.width() <= 0 || picture.height() <= 0) return;
    const SDL_Rect& s = picture.Shown();
    if (degrees == 0.0f && worldSize.x > 0.0f && worldSize.y > 0.0f) {
        const Part part{s, picture.width(), picture.height()};
        DrawCopy(texture, nullptr, worldPosition, worldSize, pivot, 0.0f, tint, false, &part);
        return;
    }
    const float w = static_cast<float>(picture.width()), h = static_cast<float>(picture.height());
    // Turned or mirrored: the kept part as a quad of its own, turning about the same point.
    const Vector2 size{worldSize.x * static_cast<float>(s.w) / w,
                       worldSize.y * static_cast<float>(s.h) / h};
    const Vector2 partPivot{
        (pivot.x * w - static_cast<float>(s.x)) / static_cast<float>(s.w),
        (pivot.y * h - (h - static_cast<float>(s.y + s.h))) / static_cast<float>(s.h)};
    DrawSdlTexture(texture, nullptr, worldPosition, size, partPivot, degrees, tint);
}

void ViewRenderContext::DrawLocalPicture(SurfaceTexture& picture, const Affine2& localToWorld,
                                         const Rect& local, Color tint) {
    Vector2 origin, size;
    float degrees = 0.0f;
    if (LocalQuad(localToWorld, local, origin, size, degrees))
        DrawPicture(picture, origin, size, {0.0f, 0.0f}, degrees, tint);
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
