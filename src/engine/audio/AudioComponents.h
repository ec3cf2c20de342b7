#pragma once
// Makes the audio components available to object templates:
//   {"type": "AudioSource", "clip": "Sound/BGM1", "loop": true, "volume": 0.5,
//    "playOnAwake": false}
// "clip" is an asset key looked up with LoadSoundNow; every field is optional.
namespace engine {

void RegisterAudioComponents();

}  // namespace engine
