/*
 * Starts sound loads and files each clip under the name its answer carries. A null entry, put in
 * the map before the request, marks a load under way and keeps a second request from being sent.
 * Ball sounds also queue their callers in _ballSoundWaiting until the answer arrives.
 */
#include "flow/presentation/SoundLoadManager.h"

#include "engine/assets/AudioClip.h"
#include "framework/AssetOperation.h"
#include "framework/ResourcesLoader.h"

namespace {

std::shared_ptr<engine::AudioClip> Find(
    const std::map<std::string, std::shared_ptr<engine::AudioClip>>& dictionary,
    const std::string& soundName) {
    auto it = dictionary.find(soundName);
    return it == dictionary.end() ? nullptr : it->second;
}

}  // namespace

void SoundLoadManager::LoadSounds(const std::vector<std::string>& soundNames) {
    for (const std::string& name : soundNames) {
        if (soundDictionary.contains(name)) continue;
        soundDictionary[name] = nullptr;
        // The owner lives for the whole run; answers come on the main thread.
        ResourcesLoader::Instance()->LoadRscAsync(kSoundPath, name, [this](AssetOperation& op) {
            soundDictionary[op.rscName] = op.assetData->GetAsset<engine::AudioClip>();
        });
    }
}

void SoundLoadManager::LoadBallSound(const std::string& soundName,
                                     std::function<void()> OnCompleted) {
    auto it = ballSoundDictionary.find(soundName);
    // An entry whose clip is still null does not count as loaded; its caller goes on to join the
    // queue.
    if (it != ballSoundDictionary.end() && it->second) {
        if (OnCompleted) OnCompleted();
        return;
    }
    const bool loading = it != ballSoundDictionary.end();
    // Queued before the request is sent, so the caller is on the list however soon the answer
    // comes.
    _ballSoundWaiting[soundName].push_back(std::move(OnCompleted));
    if (loading) return;
    ballSoundDictionary[soundName] = nullptr;
    ResourcesLoader::Instance()->LoadRscAsync(kSoundPath, soundName, [this](AssetOperation& op) {
        ballSoundDictionary[op.rscName] = op.assetData->GetAsset<engine::AudioClip>();
        ++loadSoundCount;
        // The list is moved out and its entry erased before the callbacks run, so a callback that
        // calls LoadBallSound again cannot disturb the list being walked.
        std::vector<std::function<void()>> waiting = std::move(_ballSoundWaiting[op.rscName]);
        _ballSoundWaiting.erase(op.rscName);
        for (auto& done : waiting)
            if (done) done();
    });
}

std::shared_ptr<engine::AudioClip> SoundLoadManager::GetSound(const std::string& soundName) const {
    return Find(soundDictionary, soundName);
}

std::shared_ptr<engine::AudioClip> SoundLoadManager::GetBallSound(
    const std::string& soundName) const {
    return Find(ballSoundDictionary, soundName);
}
