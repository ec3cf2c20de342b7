#pragma once
// A picture made at run time (a rendered text) that is uploaded to whichever renderer draws it.
// Unlike a shared asset texture it notices when that renderer has gone, so it never touches a
// texture SDL has already freed with its renderer.
//
// A picture may be trimmed to the pixels that show: it then keeps only that part (Shown())
// and remembers the size of the whole (width(), height()), so an unchanged text blends no
// empty margins each time it is drawn.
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

    // The whole picture's size.
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Where the kept pixels lie in the whole picture (all of it until trimmed); the texture
    // holds exactly these.
    const SDL_Rect& Shown() const { return m_shown; }
    SDL_Surface* Surface() const { return m_surface; }
    // Keeps only the smallest rectangle holding every pixel that is not fully transparent
    // (one transparent pixel when there is none). Call before the first upload.
    void Trim();
    // The texture on the context's renderer, uploaded on first use there; nullptr on failure.
    SDL_Texture* For(ViewRenderContext& context);
    int Uploads() const { return m_uploads; }

private:
    void Release();

    SDL_Surface* m_surface = nullptr;
    int m_width = 0;
    int m_height = 0;
    SDL_Rect m_shown{0, 0, 0, 0};
    SDL_Texture* m_texture = nullptr;
    std::weak_ptr<const int> m_rendererLife;
    int m_uploads = 0;
};

}  // namespace engine
