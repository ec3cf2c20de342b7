#pragma once
// A picture made at run time (a rendered text) that is uploaded to whichever renderer draws it.
// Unlike a shared asset texture it notices when that renderer has gone, so it never touches a
// texture SDL has already freed with its renderer.
#include <SDL.h>

#include <memory>

namespace engine {

class ViewRenderContext;

class SurfaceTexture {
public:
    // Takes ownership of the surface.
    explicit SurfaceTexture(SDL_Surface* surface);
    ~SurfaceTexture();
    SurfaceTexture(const SurfaceTexture&) = delete;
    SurfaceTexture& operator=(const SurfaceTexture&) = delete;

    int width() const { return m_surface ? m_surface->w : 0; }
    int height() const { return m_surface ? m_surface->h : 0; }
    SDL_Surface* Surface() const { return m_surface; }
    // The texture on the context's renderer, uploaded on first use there; nullptr on failure.
    SDL_Texture* For(ViewRenderContext& context);
    int Uploads() const { return m_uploads; }

private:
    void Release();

    SDL_Surface* m_surface = nullptr;
    SDL_Texture* m_texture = nullptr;
    std::weak_ptr<const int> m_rendererLife;
    int m_uploads = 0;
};

}  // namespace engine
