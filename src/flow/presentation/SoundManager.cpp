/*
 * Plays music and effects by name, subject to the sound and vibration options. Play puts a clip on
 * the manager's own AudioSource, while PlayOneShot hands its clip over without setting it there.
 * Most names go through Resolve, which asks the sound table for a variant and then searches the
 * loaded clips; ball sounds are named by the background's row instead. A sound has to be loaded
 * before it can be heard.
 */
#include "flow/presentation/SoundManager.h"

#include "data/GameInfo.h"
#include "data/OptionInfo.h"
#include "data/TableManager.h"
#include "engine/GameObject.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipInfo.h"
#include "engine/audio/Haptics.h"
#include "framework/MnDebug.h"

void SoundManager::Kel_OnAwake() {
    DontDestroyOnLoad();
    _audioSource = gameObject()->GetComponent<engine::AudioSource>();
    if (!_audioSource) _audioSource = gameObject()->AddComponent<engine::AudioSource>();
    _audioSource->SetPlayOnAwake(false);
}

bool SoundManager::IsSoundOn() {
    return OptionInfo::Sound != kOff;
}

bool SoundManager::IsVibrationOn() {
    return OptionInfo::Vibration != kOff;
}

SoundLoadManager& SoundManager::Loads() {
    // Created by the first load request. The lookups do not create it, so they have to allow for
    // null.
    if (!soundLoadManager) soundLoadManager = std::make_unique<SoundLoadManager>();
    return *soundLoadManager;
}

void SoundManager::LoadSoundAsync() {
    Loads().LoadSounds(TableManager::GetAllSoundsName());
}

void SoundManager::LoadSoundAsyncToBall(const std::string& soundName, int /*index*/,
                                        std::function<void()> OnCompleted) {
    Loads().LoadBallSound(soundName, std::move(OnCompleted));
}

std::shared_ptr<engine::AudioClip> SoundManager::Resolve(const std::string& soundName) const {
    if (!soundLoadManager) return nullptr;
    const std::string* variant = TableManager::GetSoundName(soundName);
    // A name without a variant in the table is looked up as it stands. The result is also null
    // while the clip is still loading.
    return soundLoadManager->GetSound(variant ? *variant : soundName);
}

std::shared_ptr<engine::AudioClip> SoundManager::GetAudioClip(const std::string& soundName) const {
    if (!soundLoadManager) return nullptr;
    if (auto clip = Resolve(soundName)) return clip;
    // Matters when the table names a variant whose clip is not loaded: the plain name is then
    // tried.
    return soundLoadManager->GetSound(soundName);
}

void SoundManager::Play(const std::string& soundName, bool loop) {
    std::shared_ptr<engine::AudioClip> clip = Resolve(soundName);
    // Leaves the source untouched, so whatever was playing goes on.
    if (!clip) {
        MnDebug::Log("[SoundManager] No sound to play. soundName : " + soundName);
        return;
    }
    _audioSource->SetClip(std::move(clip));
    // Looping is set before starting so the start is reported with it.
    _audioSource->SetLoop(loop);
    // The clip and its looping are set even with sound off, so that Refresh can start this music
    // once the option is switched on.
    if (!IsSoundOn()) return;
    _audioSource->SetVolume(1.0f);
    _audioSource->Play();
}

void SoundManager::PlayOneShot(const std::string& soundName, float volumeScale) {
    if (!IsSoundOn()) return;
    if (auto clip = Resolve(soundName)) _audioSource->PlayOneShot(std::move(clip), volumeScale);
}

void SoundManager::PlayBallOneShot(int ballIndex) {
    if (!IsSoundOn() || !soundLoadManager) return;
    // Looked up at each call, so the sound follows the profile's background. That background's
    // sounds must have been loaded through LoadSoundAsyncToBall; until then the call is silent.
    const TblBackGround* row = TableManager::GetTblBackGround(GameInfo::GetBackgroundIndex());
    if (!row) return;
    const std::string* name = nullptr;
    switch (ballIndex) {
        case 1:
            name = &row->destroySound_s;
            break;
        case 2:
            name = &row->destroySound_m;
            break;
        case 3:
            name = &row->destroySound_l;
            break;
        case 4:
            name = &row->destroySound_x;
            break;
        default:
            return;
    }
    auto clip = soundLoadManager->GetBallSound(*name);
    if (!clip) return;
    _audioSource->SetVolume(1.0f);
    _audioSource->PlayOneShot(std::move(clip));
}

void SoundManager::PlayClipAtPoint(const std::string& soundName) {
    if (!IsSoundOn()) return;
    if (auto clip = Resolve(soundName))
        engine::AudioSource::PlayClipAtPoint(std::move(clip), transform().position());
}

void SoundManager::PlayOnVibration() {
    if (IsVibrationOn()) engine::Haptics::Vibrate();
}

void SoundManager::Refresh() {
    if (!IsSoundOn()) {
        _audioSource->Stop();
        return;
    }
    // Music already heard goes on rather than starting over.
    if (!_audioSource->clip() || _audioSource->isPlaying()) return;
    // Reached with a clip that is set but not playing, such as one chosen by Play while sound was
    // off.
    _audioSource->SetVolume(1.0f);
    _audioSource->Play();
}

void SoundManager::Stop() {
    _audioSource->Stop();
}

std::string SoundManager::GetCurrentSound() const {
    // With sound off the answer is empty even if a clip is set.
    if (!IsSoundOn() || !_audioSource->clip()) return {};
    return engine::ClipDisplayName(*_audioSource->clip());
}
