/*
 * Keeps ready-stretched, ready-tinted textures in a map and counts the bytes they hold. Get and
 * Flat build a key from everything that affects the pixels, and Sighted uses it to note the
 * request and decide whether a copy may exist. From the second request on, the copy is drawn into
 * a target texture, added to the byte count and handed out; a null result tells the caller to draw
 * directly. EndFrame then drops entries that have gone unused, so it has to run once per frame for
 * the ages to mean anything.
 */
#include "engine/render/ScaledCopies.h"

#include <cstring>

namespace engine {

namespace {

// The copies of a few screens' worth of pictures; past it, pictures are drawn directly.
constexpr std::size_t kMaxBytes = std::size_t{96} << 20;

// Serials are never reused, whichever renderer asks.
std::uintptr_t g_lastSerial = 0;

// The user data holds a plain number, not an address, and must not be dereferenced. Null means no
// serial yet, so counting starts at 1. Other code must leave this field of the textures alone, or
// the keys would no longer match.
std::uintptr_t SerialOf(SDL_Texture* texture) {
    if (void* data = SDL_GetTextureUserData(texture)) return reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t serial = ++g_lastSerial;
    SDL_SetTextureUserData(texture, reinterpret_cast<void*>(serial));
    return serial;
}

}  // namespace

// A null renderer, or one whose info can't be read, leaves the cache inactive, and each request
// then answers null.
ScaledCopies::ScaledCopies(SDL_Renderer* renderer) : m_renderer(renderer) {
    SDL_RendererInfo info;
    m_active = renderer && SDL_GetRendererInfo(renderer, &info) == 0 &&
               std::strcmp(info.name, "software") == 0;
}

// Must run while the SDL renderer still exists, since the copies belong to it.
ScaledCopies::~ScaledCopies() {
    for (auto& [key, entry] : m_entries)
        if (entry.copy) SDL_DestroyTexture(entry.copy);
}

ScaledCopies::Entry* ScaledCopies::Sighted(const Key& key, int width, int height) {
    if (!m_active || width <= 0 || height <= 0) return nullptr;
    auto [it, added] = m_entries.try_emplace(key);
    Entry& entry = it->second;
    // Stamped even when the answer is null, so a picture that is waiting or does not fit is still
    // remembered in the next frame instead of counting as new again.
    entry.lastFrame = m_frame;
    if (entry.copy) return &entry;
    if (added) return nullptr;
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // At 4 bytes a pixel a 200 × 100 copy takes 80,000 bytes, so 1,258 of them fit under the
    // limit. A refused entry stays in the map and is tried again at its next request.
    if (m_bytes + bytes > kMaxBytes) return nullptr;
    return &entry;
}

// If making the copy failed, the entry keeps 0 bytes, so dropping it later subtracts nothing, and
// the next request tries again.
void ScaledCopies::Hold(Entry& entry, int width, int height) {
    if (!entry.copy) return;
    entry.bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    m_bytes += entry.bytes;
}

SDL_Texture* ScaledCopies::Get(SDL_Texture* texture, const SDL_Rect& source, int width, int height,
                               SDL_Color tint) {
    if (!m_active) return nullptr;
    // One byte per channel: a tint of (255, 128, 0, 255) gives 0xFF8000FF.
    const std::uint32_t tintKey = (std::uint32_t{tint.r} << 24) | (std::uint32_t{tint.g} << 16) |
                                  (std::uint32_t{tint.b} << 8) | tint.a;
    const Key key{SerialOf(texture), source.x, source.y, source.w,
                  source.h,          width,    height,   tintKey};
    Entry* entry = Sighted(key, width, height);
    if (!entry || entry->copy) return entry ? entry->copy : nullptr;
    entry->copy = Make(texture, source, width, height, tint);
    Hold(*entry, width, height);
    return entry->copy;
}

// Alpha is left out of the key, so a layer that fades at a fixed size and colour uses one copy
// throughout.
SDL_Texture* ScaledCopies::Flat(SDL_Color color, int width, int height) {
    if (!m_active) return nullptr;
    // Serial 0 is no picture's.
    const std::uint32_t colorKey =
        (std::uint32_t{color.r} << 16) | (std::uint32_t{color.g} << 8) | color.b;
    const Key key{0, 0, 0, 0, 0, width, height, colorKey};
    Entry* entry = Sighted(key, width, height);
    if (!entry || entry->copy) return entry ? entry->copy : nullptr;
    entry->copy = Render(SDL_PIXELFORMAT_RGB888, width, height, [&] {
        SDL_SetRenderDrawColor(m_renderer, color.r, color.g, color.b, 255);
        return SDL_RenderClear(m_renderer) == 0;
    });
    Hold(*entry, width, height);
    return entry->copy;
}

// Runs `fill` with the copy as target and blending off. `fill` may change the draw colour, which
// is restored afterwards; if it answers false, the copy is destroyed and null returned.
template <class Fill>
SDL_Texture* ScaledCopies::Render(Uint32 format, int width, int height, Fill&& fill) {
    SDL_Texture* copy =
        SDL_CreateTexture(m_renderer, format, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!copy) return nullptr;
    // SDL keeps the output's viewport and clip while a texture is the target, and puts them
    // back after; the draw colour and blend mode are put back here.
    SDL_Texture* target = SDL_GetRenderTarget(m_renderer);
    if (SDL_SetRenderTarget(m_renderer, copy) != 0) {
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    SDL_BlendMode drawBlend = SDL_BLENDMODE_NONE;
    Uint8 dr = 0, dg = 0, db = 0, da = 0;
    SDL_GetRenderDrawBlendMode(m_renderer, &drawBlend);
    SDL_GetRenderDrawColor(m_renderer, &dr, &dg, &db, &da);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    const bool ok = fill();
    SDL_SetRenderDrawBlendMode(m_renderer, drawBlend);
    SDL_SetRenderDrawColor(m_renderer, dr, dg, db, da);
    // The earlier target comes back on success and failure alike, and before a failed copy is
    // destroyed.
    SDL_SetRenderTarget(m_renderer, target);
    if (!ok) {
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    return copy;
}

SDL_Texture* ScaledCopies::Make(SDL_Texture* texture, const SDL_Rect& source, int width, int height,
                                SDL_Color tint) {
    Uint32 format = 0;
    if (SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) != 0) return nullptr;
    SDL_Texture* copy = Render(format, width, height, [&] {
        // A new target texture has undefined pixels, so it starts out fully transparent.
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 0);
        SDL_RenderClear(m_renderer);
        // The picture's pixels tinted as a draw would tint them, alpha included; blending
        // comes when the copy is drawn.
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        Uint8 r = 255, g = 255, b = 255, a = 255;
        SDL_GetTextureBlendMode(texture, &blend);
        SDL_GetTextureColorMod(texture, &r, &g, &b);
        SDL_GetTextureAlphaMod(texture, &a);
        // With blending off, pixels are written with their alpha intact. Blending here as well as
        // when the copy is drawn would apply the alpha twice.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(texture, tint.a);
        const bool copied = SDL_RenderCopy(m_renderer, texture, &source, nullptr) == 0;
        // The picture is shared with direct draws, so its own blend mode and modulation are put
        // back.
        SDL_SetTextureBlendMode(texture, blend);
        SDL_SetTextureColorMod(texture, r, g, b);
        SDL_SetTextureAlphaMod(texture, a);
        return copied;
    });
    if (!copy) return nullptr;
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(texture, &scale);
    SDL_SetTextureScaleMode(copy, scale);
    return copy;
}

void ScaledCopies::EndFrame() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // With m_frame at 10, an entry last used in frame 9 stays and one from frame 8 goes.
        if (it->second.lastFrame + 1 >= m_frame) {
            ++it;
            continue;
        }
        if (it->second.copy) SDL_DestroyTexture(it->second.copy);
        m_bytes -= it->second.bytes;
        it = m_entries.erase(it);
    }
    ++m_frame;
}

}  // namespace engine
