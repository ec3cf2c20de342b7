/*
 * Keeps a surface in memory and makes a texture from it on demand for the renderer about to draw
 * it. The surface stays after an upload, so the picture can be uploaded again once its renderer
 * has gone or changed. A weak pointer to the renderer's life token tells whether the stored
 * texture still exists. Trim does nothing while there is a texture, so it has to come before For.
 */
#include "engine/render/SurfaceTexture.h"

#include <algorithm>

#include "engine/render/ViewRenderContext.h"

namespace engine {

SurfaceTexture::SurfaceTexture(SDL_Surface* surface) : m_surface(surface) {
    if (m_surface) {
        m_width = m_surface->w;
        m_height = m_surface->h;
        m_shown = SDL_Rect{0, 0, m_width, m_height};
    }
}

SurfaceTexture::~SurfaceTexture() {
    Release();
    if (m_surface) SDL_FreeSurface(m_surface);
}

void SurfaceTexture::Trim() {
    if (!m_surface || m_texture || m_surface->format->format != SDL_PIXELFORMAT_ARGB8888) return;
    // Starts inside out, so x0 >= x1 still holds after the scan if no pixel shows.
    int x0 = m_surface->w, y0 = m_surface->h, x1 = 0, y1 = 0;
    SDL_LockSurface(m_surface);
    for (int y = 0; y < m_surface->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(m_surface->pixels) + y * m_surface->pitch);
        int first = 0;
        while (first < m_surface->w && (row[first] >> 24) == 0) ++first;
        if (first == m_surface->w) continue;
        int last = m_surface->w - 1;
        while ((row[last] >> 24) == 0) --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last + 1);
        y0 = std::min(y0, y);
        y1 = y + 1;
    }
    SDL_UnlockSurface(m_surface);
    // SDL makes no texture of zero size, so a blank picture keeps its top left pixel.
    if (x0 >= x1) x0 = y0 = 0, x1 = y1 = 1;
    // x1 and y1 are one past the last visible pixel: columns 3 to 7 give x0 = 3, x1 = 8 and a
    // width of 5.
    const SDL_Rect shown{x0, y0, x1 - x0, y1 - y0};
    if (shown.w == m_surface->w && shown.h == m_surface->h) return;
    SDL_Surface* part =
        SDL_CreateRGBSurfaceWithFormat(0, shown.w, shown.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!part) return;
    SDL_Rect from = shown;
    // Copies colour and alpha unchanged; blending onto the empty part would darken
    // half-transparent edges.
    SDL_SetSurfaceBlendMode(m_surface, SDL_BLENDMODE_NONE);
    if (SDL_BlitSurface(m_surface, &from, part, nullptr) != 0) {
        SDL_FreeSurface(part);
        return;
    }
    SDL_FreeSurface(m_surface);
    m_surface = part;
    m_shown = shown;
}

void SurfaceTexture::Release() {
    // A texture whose renderer is gone was freed by SDL_DestroyRenderer already.
    if (m_texture && !m_rendererLife.expired()) SDL_DestroyTexture(m_texture);
    m_texture = nullptr;
    m_rendererLife.reset();
}

SDL_Texture* SurfaceTexture::For(ViewRenderContext& context) {
    if (!m_surface) return nullptr;
    auto life = context.RendererLife();
    // An expired token locks to null and would equal a null life, hence the separate check.
    if (m_texture && !m_rendererLife.expired() && m_rendererLife.lock() == life) return m_texture;
    Release();
    m_texture = SDL_CreateTextureFromSurface(context.Sdl(), m_surface);
    if (!m_texture) return nullptr;
    SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_BLEND);
    m_rendererLife = life;
    ++m_uploads;
    return m_texture;
}

}  // namespace engine
