#pragma once
// Pictures kept at the size and tint they are drawn with, for SDL's software renderer. It
// stretches a picture pixel by pixel on every draw, and a stretched or tinted blend takes its
// slowest path; nearly everything on a phone-shaped screen is drawn a little larger or smaller
// than its picture, many of them tinted. A picture drawn twice at the same size and tint is
// stretched and tinted once into a copy (by SDL itself, so it looks the same), which later
// draws copy or blend row by row.
//
// A copy is known by its picture's serial, set in the SDL texture's user data when first
// seen, so a new texture at a freed one's address is never taken for it. Copies not drawn in
// the last two frames are let go.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <tuple>

namespace engine {

class ScaledCopies {
public:
    explicit ScaledCopies(SDL_Renderer* renderer);
    ~ScaledCopies();
    ScaledCopies(const ScaledCopies&) = delete;
    ScaledCopies& operator=(const ScaledCopies&) = delete;

    // Whether this renderer stretches in software (the others stretch for free).
    bool Active() const { return m_active; }
    // `source` of `texture` stretched to width × height and tinted by `tint` (colour and
    // alpha modulation), or nullptr when it is to be drawn directly: the first time this size
    // and tint are asked for, or when the copies are full. The copy is drawn untinted.
    SDL_Texture* Get(SDL_Texture* texture, const SDL_Rect& source, int width, int height,
                     SDL_Color tint);
    // A width × height picture of one colour without alpha, or nullptr as for Get: a see-through
    // flat layer drawn from it with an alpha modulation blends several times faster than a
    // blended fill.
    SDL_Texture* Flat(SDL_Color color, int width, int height);
    // Ends a frame: copies unused in this one and the last go.
    void EndFrame();

    std::size_t Count() const { return m_entries.size(); }
    std::size_t Bytes() const { return m_bytes; }

private:
    using Key = std::tuple<std::uintptr_t, int, int, int, int, int, int, std::uint32_t>;
    struct Entry {
        SDL_Texture* copy = nullptr;
        std::uint64_t lastFrame = 0;
        std::size_t bytes = 0;
    };
    SDL_Texture* Make(SDL_Texture* texture, const SDL_Rect& source, int width, int height,
                      SDL_Color tint);
    // The entry for the key, counting the sighting; null when it is seen for the first time
    // or would not fit.
    Entry* Sighted(const Key& key, int width, int height);
    // Adds a copy just made to the bytes held.
    void Hold(Entry& entry, int width, int height);
    // A target texture of this size, filled by `fill` while it is the target.
    template <class Fill>
    SDL_Texture* Render(Uint32 format, int width, int height, Fill&& fill);

    SDL_Renderer* m_renderer;
    bool m_active = false;
    std::map<Key, Entry> m_entries;
    std::uint64_t m_frame = 1;
    std::size_t m_bytes = 0;
};

}  // namespace engine
