/*
 * Holds a decoded image as an ARGB8888 surface and caches one SDL texture made from it, for the
 * renderer that last asked. ForRenderer goes through Upload when the renderer changes or its life
 * token has expired. Upload and the colour queries share a single pixel scan by Inspect, so
 * changes to the surface after that scan go unnoticed by them.
 */
#include "engine/assets/Texture.h"

#include <SDL_image.h>

namespace engine {

// The fixed format lets Inspect read each pixel as one 32-bit value. A converted original is freed
// here, and if conversion fails the surface is null and the size reads as 0.
Texture::Texture(SDL_Surface* surface, std::string name) : m_name(std::move(name)) {
    if (surface && surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        m_surface = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
    } else {
        m_surface = surface;
    }
}

Texture::~Texture() {
    // A texture that died with its renderer must not be freed again.
    if (m_texture && !(m_tracksLife && m_rendererLife.expired())) SDL_DestroyTexture(m_texture);
    if (m_surface) SDL_FreeSurface(m_surface);
}

std::shared_ptr<Texture> Texture::FromFile(const std::string& path, std::string* error) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) {
        if (error) *error = std::string("cannot decode image: ") + IMG_GetError();
        return nullptr;
    }
    return std::make_shared<Texture>(s, path);
}

std::shared_ptr<Texture> Texture::FromMemory(const void* data, std::size_t size,
                                             const std::string& name, std::string* error) {
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    // The 1 makes SDL_image close rw, whether or not decoding succeeds.
    SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!s) {
        if (error) *error = std::string("cannot decode image: ") + IMG_GetError();
        return nullptr;
    }
    return std::make_shared<Texture>(s, name);
}

SDL_Texture* Texture::Upload(SDL_Renderer* renderer) const {
    // An opaque picture drawn into a window takes the window's own alpha-less format, so the
    // software renderer copies and stretches it as plain rows instead of converting each pixel.
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    // A renderer without a window gets ARGB8888 here, which skips the opaque shortcut.
    const Uint32 target =
        window ? SDL_GetWindowPixelFormat(window) : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
    if (IsOpaque() && target == SDL_PIXELFORMAT_RGB888) {
        if (SDL_Surface* plain = SDL_ConvertSurfaceFormat(m_surface, target, 0)) {
            SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, plain);
            SDL_FreeSurface(plain);
            if (texture) return texture;
        }
    }
    // Also the fallback when the conversion or the texture creation above fails.
    return SDL_CreateTextureFromSurface(renderer, m_surface);
}

SDL_Texture* Texture::ForRenderer(SDL_Renderer* renderer,
                                  const std::shared_ptr<const int>& rendererLife) {
    if (!renderer || !m_surface) return nullptr;
    const bool oldRendererGone = m_tracksLife && m_rendererLife.expired();
    if (m_renderer != renderer || oldRendererGone) {
        // Destroyed only while its renderer lives, because SDL frees a renderer's textures along
        // with it.
        if (m_texture && !oldRendererGone) SDL_DestroyTexture(m_texture);
        m_texture = Upload(renderer);
        if (m_texture) SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_BLEND);
        // Recorded even after a failed upload, so later calls with the same living renderer return
        // nullptr without another try.
        m_renderer = renderer;
        m_tracksLife = static_cast<bool>(rendererLife);
        m_rendererLife = rendererLife;
    }
    return m_texture;
}

std::optional<std::uint32_t> Texture::FlatColor() const {
    Inspect();
    return m_flat;
}

bool Texture::IsOpaque() const {
    Inspect();
    return m_opaque;
}

void Texture::Inspect() const {
    if (m_inspected) return;
    m_inspected = true;
    if (!m_surface || m_surface->w <= 0 || m_surface->h <= 0) return;
    SDL_LockSurface(m_surface);
    const auto* base = static_cast<const std::uint8_t*>(m_surface->pixels);
    const std::uint32_t first = *reinterpret_cast<const std::uint32_t*>(base);
    // ANDs all pixels together: 0xFF102030 and 0x80FFFFFF leave 0x80 in the top byte, so the
    // picture is not opaque.
    std::uint32_t alpha = 0xFF000000u;
    bool flat = true;
    for (int y = 0; y < m_surface->h; ++y) {
        // Rows are stepped by pitch, since they may be padded beyond the width.
        const auto* row = reinterpret_cast<const std::uint32_t*>(base + y * m_surface->pitch);
        for (int x = 0; x < m_surface->w; ++x) {
            alpha &= row[x];
            flat = flat && row[x] == first;
        }
        // Both answers are settled by now, and further rows can't change them.
        if (!flat && alpha != 0xFF000000u) break;
    }
    SDL_UnlockSurface(m_surface);
    if (flat) m_flat = first;
    m_opaque = (alpha & 0xFF000000u) == 0xFF000000u;
}

}  // namespace engine
