#pragma once
// The process's audio output over SDL2_mixer. Opened on the first sound (once; a failed open is
// not retried until Shutdown), so a run that never plays anything never touches a device.
// Main thread only. Sources never learn from the mixer that a channel finished: they keep
// their own clock (see AudioSource) and hold voices, which stay safe to use after the channel
// has been reused or the mixer closed.
#include <SDL_mixer.h>

#include <cstdint>

namespace engine {

// One playing chunk on a mixer channel, as handed out to the source that started it.
struct Voice {
    int channel = -1;
    std::uint64_t serial = 0;  // 0: nothing is playing
};

class AudioSystem {
public:
    // Opens the device and the mixer if not done yet; true when sound can be heard.
    static bool Open();
    static bool IsOpen();
    // Halts everything and closes the device. Voices handed out before become stale; the
    // next Open tries the device again.
    static void Shutdown();

    // 0..1 (clamped), applied to every channel, now and later.
    static void SetMasterVolume(float volume);
    static float MasterVolume();

    // Starts chunk on a free channel at volume 0..1: loop plays it over and over,
    // stopAfterMs > 0 halts it after that many milliseconds. An empty voice when the mixer is
    // closed or refuses.
    static Voice Start(Mix_Chunk* chunk, float volume, bool loop, int stopAfterMs);
    // True while the voice is audible: still playing, not halted, its channel not reused or closed.
    static bool Owns(const Voice& voice);
    // These do nothing for a voice that no longer owns its channel.
    static void Halt(const Voice& voice);
    static void SetVolume(const Voice& voice, float volume);
    // Halt after ms milliseconds from now; ms < 0 removes a pending halt.
    static void StopAfter(const Voice& voice, int ms);

    // Mixer volume (0..MIX_MAX_VOLUME) for a volume in 0..1; NaN counts as silence.
    static int MixerVolume(float volume);
};

}  // namespace engine
