/*
 * Loads a WAV or OGG file whole into memory and turns it into a mixer chunk when playback first
 * asks for one. FromFile looks only at the signature, so a file with a broken body passes there
 * and fails in Chunk, which returns null and tries again on its next call.
 */
#include "engine/assets/AudioClip.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {

AudioClip::AudioClip(std::vector<unsigned char> bytes, std::string name)
    : m_bytes(std::move(bytes)), m_name(std::move(name)) {}

AudioClip::~AudioClip() {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (m_chunk && Mix_QuerySpec(&frequency, &format, &channels)) Mix_FreeChunk(m_chunk);
}

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read sound file";
        return nullptr;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    // A WAV header is at least 12 bytes: "RIFF", a 4-byte size that is not examined, then "WAVE"
    // at offset 8.
    bool wav = bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
               std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
    bool ogg = bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
    if (!wav && !ogg) {
        if (error) *error = "not a WAV or OGG sound";
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(bytes), path);
}

Mix_Chunk* AudioClip::Chunk() {
    if (m_chunk) return m_chunk;
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&frequency, &format, &channels)) return nullptr;
    // The stream reads m_bytes in place, without a copy; the 1 passed to Mix_LoadWAV_RW makes the
    // mixer close it.
    SDL_RWops* rw = SDL_RWFromConstMem(m_bytes.data(), static_cast<int>(m_bytes.size()));
    if (rw) m_chunk = Mix_LoadWAV_RW(rw, 1);
    return m_chunk;
}

}  // namespace engine
