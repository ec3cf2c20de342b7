#pragma once
// The renderer's drawing context for one view (a camera, or an overlay canvas): the shared
// primitives of RenderContext plus the ones the interface needs (quads under any 2D transform,
// textured triangles, clipping).
#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/Transform.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderView.h"

namespace engine {

class ScaledCopies;
class SurfaceTexture;

struct RenderStats {
    int drawCalls = 0;
    int renderables = 0;  // world items drawn
    int graphics = 0;     // interface items drawn
    int cameras = 0;
    int canvases = 0;
};

class ViewRenderContext : public RenderContext {
public:
    // `scaled`, when given, keeps pictures at the size they are drawn (software rendering).
    ViewRenderContext(SDL_Renderer* renderer, const RenderView& view,
                      std::shared_ptr<const int> rendererLife, SDL_Texture* white,
                      RenderStats* stats, ScaledCopies* scaled = nullptr);

    SDL_Renderer* Sdl() override { return m_renderer; }
    // A negative size mirrors the quad about the pivot (what a negative scale does).
    void DrawTexture(Texture& texture, const Rect& source, Vector2 worldPosition, Vector2 worldSize,
                     Vector2 pivot, float degrees, Color tint) override;
    void FillRect(Vector2 worldCenter, Vector2 worldSize, Color color) override;
    Vector2 WorldToPixels(Vector2 world) const override { return m_view.WorldToPixels(world); }
    float PixelsPerWorldUnit() const override { return m_view.PixelsPerUnitX(); }

    // --- Beyond the shared interface ---
    const RenderView& View() const { return m_view; }
    // Alive as long as the SDL renderer; run-time textures watch it (SurfaceTexture).
    const std::shared_ptr<const int>& RendererLife() const { return m_life; }
    // A 1 × 1 white texture for flat colour.
    SDL_Texture* White() const { return m_white; }

    // DrawTexture for an SDL texture; `source` null means the whole texture.
    void DrawSdlTexture(SDL_Texture* texture, const SDL_Rect* source, Vector2 worldPosition,
                        Vector2 worldSize, Vector2 pivot, float degrees, Color tint);
    // The rectangle `local` of a plane placed by `localToWorld` (rotation, scale, mirroring; no
    // skew), showing `source` of the texture.
    void DrawLocalRect(SDL_Texture* texture, const SDL_Rect* source, const Affine2& localToWorld,
                       const Rect& local, Color tint);
    // A run-time picture placed as DrawSdlTexture places the whole of it, and as DrawLocalRect
    // does; only its kept part (SurfaceTexture::Shown) is drawn, where it lies in the whole.
    void DrawPicture(SurfaceTexture& picture, Vector2 worldPosition, Vector2 worldSize,
                     Vector2 pivot, float degrees, Color tint);
    void DrawLocalPicture(SurfaceTexture& picture, const Affine2& localToWorld, const Rect& local,
                          Color tint);
    // Triangles with corners in world units and texture coordinates in 0..1 of the texture.
    void DrawTriangles(SDL_Texture* texture, const std::vector<Vector2>& world,
                       const std::vector<Vector2>& uv, Color tint);

    // Clips further drawing to a rectangle of output pixels (intersected with the current clip)
    // until the matching PopClip.
    void PushClip(const SDL_Rect& pixels);
    void PopClip();
    bool ClipIsEmpty() const;

    RenderStats& Stats() { return *m_stats; }

    // An unturned rectangle of flat colour, placed as DrawTexture places a quad.
    void FillQuad(Vector2 worldPosition, Vector2 worldSize, Vector2 pivot, Color color);

private:
    // Where a quad lands in output pixels before any turn, and how it is mirrored; false when
    // it is empty or wholly off the output.
    struct Placement {
        SDL_FRect dst;
        SDL_FPoint center;
        int flip = SDL_FLIP_NONE;
    };
    bool Place(Vector2 worldPosition, Vector2 worldSize, Vector2 pivot, Placement& out) const;
    // The quad DrawLocalRect draws: its bottom left corner, size (y negative when mirrored)
    // and turn; false when the rectangle is empty.
    static bool LocalQuad(const Affine2& localToWorld, const Rect& local, Vector2& origin,
                          Vector2& size, float& degrees);
    // The texture holds `shown` of a width × height picture.
    struct Part {
        SDL_Rect shown;
        int width = 0, height = 0;
    };
    // DrawSdlTexture, overwriting instead of blending when `opaque`; with `part` (unturned,
    // unmirrored quads only) the quad is the whole picture's, of which the texture shows part.
    void DrawCopy(SDL_Texture* texture, const SDL_Rect* source, Vector2 worldPosition,
                  Vector2 worldSize, Vector2 pivot, float degrees, Color tint, bool opaque,
                  const Part* part = nullptr);
    void ApplyClip();

    SDL_Renderer* m_renderer;
    RenderView m_view;
    std::shared_ptr<const int> m_life;
    SDL_Texture* m_white;
    RenderStats* m_stats;
    ScaledCopies* m_scaled;
    std::vector<SDL_Rect> m_clips;
};

}  // namespace engine
