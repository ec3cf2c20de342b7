#pragma once
// A sound file kept as its bytes; decoded for the mixer on first play (the mixer converts to
// the device format, which is only known once audio is open).
#include <SDL_mixer.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    AudioClip(std::vector<unsigned char> bytes, std::string name);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Reads the file and checks that it is a sound SDL_mixer can decode (WAV or OGG).
    static std::shared_ptr<AudioClip> FromFile(const std::string& path, std::string* error);

    const std::string& name() const { return m_name; }
    const std::vector<unsigned char>& Bytes() const { return m_bytes; }
    // Decoded chunk for the open mixer; nullptr when audio is not open or decoding fails.
    Mix_Chunk* Chunk();

private:
    std::vector<unsigned char> m_bytes;
    std::string m_name;
    Mix_Chunk* m_chunk = nullptr;
};

}  // namespace engine
