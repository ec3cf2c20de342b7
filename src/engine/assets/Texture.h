#pragma once
// A decoded image in memory. The renderer uploads it to each SDL renderer that draws it, once.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class Texture {
public:
    // Takes ownership of the surface (converted to ARGB8888 on construction).
    Texture(SDL_Surface* surface, std::string name);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Decodes a PNG or other SDL_image format; nullptr and a reason when it can't.
    static std::shared_ptr<Texture> FromFile(const std::string& path, std::string* error);
    static std::shared_ptr<Texture> FromMemory(const void* data, std::size_t size,
                                               const std::string& name, std::string* error);

    const std::string& name() const { return m_name; }
    int width() const { return m_surface ? m_surface->w : 0; }
    int height() const { return m_surface ? m_surface->h : 0; }
    SDL_Surface* Surface() const { return m_surface; }
    // The one ARGB colour of every pixel, or nothing when the picture has more than one (looked
    // at once, on the first call).
    std::optional<std::uint32_t> FlatColor() const;
    // Whether every pixel is fully opaque (looked at once, on the first call).
    bool IsOpaque() const;
    // The uploaded texture for this renderer (created on first use, kept until the renderer
    // changes); nullptr when upload fails. `rendererLife` expires with the renderer, so a new
    // renderer at a freed one's address is never handed a texture SDL already destroyed.
    SDL_Texture* ForRenderer(SDL_Renderer* renderer,
                             const std::shared_ptr<const int>& rendererLife = nullptr);

private:
    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    std::weak_ptr<const int> m_rendererLife;
    bool m_tracksLife = false;
    void Inspect() const;
    SDL_Texture* Upload(SDL_Renderer* renderer) const;
    // What Inspect found: the one colour of a flat picture, and whether no pixel is see-through.
    mutable bool m_inspected = false;
    mutable std::optional<std::uint32_t> m_flat;
    mutable bool m_opaque = false;
    std::string m_name;
};

}  // namespace engine
