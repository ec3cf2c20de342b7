/*
 * Keeps a surface in memory and uploads it as a texture for the renderer that asks, reusing that
 * texture until another renderer asks or the old one is gone.
 */
#include "engine/render/SurfaceTexture.h"

#include "engine/render/ViewRenderContext.h"

namespace engine {

SurfaceTexture::SurfaceTexture(SDL_Surface* surface) : m_surface(surface) {}

SurfaceTexture::~SurfaceTexture() {
    Release();
    if (m_surface) SDL_FreeSurface(m_surface);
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
    // Comparing life tokens, not renderer pointers, matters because a new renderer may get a freed
    // one's address.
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
