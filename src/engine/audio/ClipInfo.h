#pragma once
// Facts about a sound read from its bytes, so they are known with or without an audio device.
#include <string>

namespace engine {

class AudioClip;

// Seconds of sound in the clip: from the WAV header (data size / byte rate) or, for Ogg
// Vorbis and Opus, from the last page's granule position. 0 when the bytes say nothing usable.
double ClipLengthSeconds(const AudioClip& clip);

// The name a clip is reported under: its key or path without folders and extension
// ("Sound/BGM1" and "assets/Sound/BGM1.wav" both give "BGM1").
std::string ClipDisplayName(const AudioClip& clip);

}  // namespace engine
