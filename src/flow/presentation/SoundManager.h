#pragma once
// Music, sound effects and vibration. One sound channel (the AudioSource on the manager's
// object) carries the music and the one-shot effects over it.
//
// Sounds are asked for by name: a key of the sound table ("BGM1", "Ball3") stands for one of
// its up to three variants, drawn at random each time; any other name is taken as a file name
// in "Sound". The trace's "sound" lines name the file that plays.
//
// Options (OptionInfo): sound and vibration are off when their value is 1. With sound off
// nothing is started; music asked for meanwhile waits on the channel for Refresh().
#include <memory>
#include <string>

#include "engine/Object.h"
#include "flow/presentation/SoundLoadManager.h"
#include "framework/MnSingleton.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

class SoundManager : public MnSingleton<SoundManager> {
public:
    static constexpr int kOff = 1;  // option value meaning "off"

    std::unique_ptr<SoundLoadManager> soundLoadManager;
    engine::AudioSource* _audioSource = nullptr;

    void Kel_OnAwake() override;

    // Starts loading every sound the sound table lists that is not loaded yet.
    void LoadSoundAsync();
    // Loads the burst sound `soundName` (ball size index + 1) for the background being switched
    // to and calls OnCompleted once it is available (at once when it already is).
    void LoadSoundAsyncToBall(const std::string& soundName, int index,
                              std::function<void()> OnCompleted);

    // Puts the sound on the channel, looping or not, and plays it at volume 1 when sound is on.
    void Play(const std::string& soundName, bool loop);
    // With sound on: the sound once over whatever plays, at volumeScale.
    void PlayOneShot(const std::string& soundName, float volumeScale);
    // With sound on: the current background's burst sound for a ball size 1–4, once.
    void PlayBallOneShot(int ballIndex);
    // With sound on: the sound once on a temporary source at the manager's position.
    void PlayClipAtPoint(const std::string& soundName);
    // With vibration on: one short vibration.
    void PlayOnVibration();
    // After an option change: sound off stops the channel, sound on starts what is on it (music
    // that is already playing goes on).
    void Refresh();
    void Stop();
    // The name of the sound on the channel; empty with sound off or when there is none.
    std::string GetCurrentSound() const;
    // The loaded sound for a name without playing it (the table's variant, else the file name);
    // null before the sounds are loaded.
    std::shared_ptr<engine::AudioClip> GetAudioClip(const std::string& soundName) const;

    static bool IsSoundOn();
    static bool IsVibrationOn();

private:
    SoundLoadManager& Loads();
    // The table's variant of a key, else the name itself, as loaded; null when not loaded.
    std::shared_ptr<engine::AudioClip> Resolve(const std::string& soundName) const;
};
