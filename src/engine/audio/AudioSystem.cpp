#include "engine/audio/AudioSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace engine {

namespace {

constexpr int kFrequency = 44100;
constexpr int kChunkBytes = 1024;  // ~23 ms at 44.1 kHz stereo: short enough for effects
constexpr int kInitialChannels = 32;
constexpr int kMaxChannels = 256;

struct State {
    bool tried = false;
    bool open = false;
    float master = 1.0f;
    // Serial of the voice that was last started on each channel; 0 when none or halted.
    std::vector<std::uint64_t> owner;
    std::uint64_t nextSerial = 1;  // never reset, so voices from before a Shutdown stay stale
};

State& S() {
    static State state;
    return state;
}

bool Valid(const Voice& v) {
    const State& s = S();
    return s.open && v.serial != 0 && v.channel >= 0 &&
           v.channel < static_cast<int>(s.owner.size()) && s.owner[v.channel] == v.serial;
}

// The lowest channel not playing; grows the channel count rather than cut a sound off.
// The audio thread only ever frees channels, so the answer stays true until we play on it.
int FreeChannel() {
    State& s = S();
    int count = static_cast<int>(s.owner.size());
    for (int i = 0; i < count; ++i)
        if (!Mix_Playing(i)) return i;
    if (count >= kMaxChannels) return -1;
    int grown = Mix_AllocateChannels(std::min(count * 2, kMaxChannels));
    s.owner.resize(static_cast<std::size_t>(std::max(grown, 0)), 0);
    return grown > count ? count : -1;
}

}  // namespace

bool AudioSystem::Open() {
    State& s = S();
    if (s.tried) return s.open;
    s.tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("[AudioSystem] no audio device, sounds are silent: ") +
                     SDL_GetError());
        return false;
    }
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kChunkBytes) != 0) {
        Log::Warning(std::string("[AudioSystem] mixer did not open, sounds are silent: ") +
                     Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    s.open = true;
    int count = Mix_AllocateChannels(kInitialChannels);
    s.owner.assign(static_cast<std::size_t>(count), 0);
    Mix_MasterVolume(MixerVolume(s.master));
    return true;
}

bool AudioSystem::IsOpen() {
    return S().open;
}

void AudioSystem::Shutdown() {
    State& s = S();
    if (s.open) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    s.open = false;
    s.tried = false;
    s.owner.clear();
}

void AudioSystem::SetMasterVolume(float volume) {
    State& s = S();
    s.master = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (s.open) Mix_MasterVolume(MixerVolume(s.master));
}

float AudioSystem::MasterVolume() {
    return S().master;
}

Voice AudioSystem::Start(Mix_Chunk* chunk, float volume, bool loop, int stopAfterMs) {
    State& s = S();
    if (!chunk || !Open()) return {};
    int channel = FreeChannel();
    if (channel < 0) return {};
    // Volume first: the channel keeps the volume of its previous sound until told otherwise.
    Mix_Volume(channel, MixerVolume(volume));
    int ticks = stopAfterMs > 0 ? stopAfterMs : -1;
    if (Mix_PlayChannelTimed(channel, chunk, loop ? -1 : 0, ticks) < 0) return {};
    Voice v{channel, s.nextSerial++};
    s.owner[channel] = v.serial;
    return v;
}

bool AudioSystem::Owns(const Voice& voice) {
    return Valid(voice) && Mix_Playing(voice.channel);
}

void AudioSystem::Halt(const Voice& voice) {
    if (!Valid(voice)) return;
    Mix_HaltChannel(voice.channel);
    S().owner[voice.channel] = 0;
}

void AudioSystem::SetVolume(const Voice& voice, float volume) {
    if (Valid(voice)) Mix_Volume(voice.channel, MixerVolume(volume));
}

void AudioSystem::StopAfter(const Voice& voice, int ms) {
    if (Valid(voice)) Mix_ExpireChannel(voice.channel, ms < 0 ? -1 : std::max(ms, 1));
}

int AudioSystem::MixerVolume(float volume) {
    if (std::isnan(volume)) return 0;
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace engine
