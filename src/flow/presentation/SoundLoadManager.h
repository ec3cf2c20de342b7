#pragma once
// The loaded sounds of SoundManager, by file name in the "Sound" folder: every sound the sound
// table lists (loaded once, at the intro) and the ball-burst sounds of backgrounds (loaded per
// background on demand). An entry exists, empty, from the moment its load starts.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
}

class SoundLoadManager {
public:
    static constexpr const char* kSoundPath = "Sound";

    std::map<std::string, std::shared_ptr<engine::AudioClip>> soundDictionary;
    std::map<std::string, std::shared_ptr<engine::AudioClip>> ballSoundDictionary;
    // Ball-burst sounds loaded so far; never reset.
    int loadSoundCount = 0;

    // Starts loading every name not yet in soundDictionary.
    void LoadSounds(const std::vector<std::string>& soundNames);
    // Makes sure the burst sound `soundName` is in ballSoundDictionary, then calls OnCompleted
    // exactly once: at once when it is loaded, else when its load lands (a load already under
    // way is shared). A sound that cannot be loaded never calls back.
    void LoadBallSound(const std::string& soundName, std::function<void()> OnCompleted);

    // The loaded sound of a file name; null while loading or when unknown.
    std::shared_ptr<engine::AudioClip> GetSound(const std::string& soundName) const;
    std::shared_ptr<engine::AudioClip> GetBallSound(const std::string& soundName) const;

private:
    // Callers waiting for a ball sound whose load is under way.
    std::map<std::string, std::vector<std::function<void()>>> _ballSoundWaiting;
};
