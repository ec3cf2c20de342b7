/*
 * Builds an AudioSource from template JSON. The registered factory adds the component to its owner
 * first and then hands it to Apply, which checks the properties, sets them through the source's
 * own setters and finally starts playback if it is due. A rejected property reaches the caller as
 * nullptr, with the reason in error when one was supplied.
 */
#include "engine/audio/AudioComponents.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/assets/AssetRefs.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/audio/AudioSource.h"

namespace engine {

namespace {

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = "[AudioSource] " + why;
    return false;
}

// Checks every value before touching the source, so a bad template changes nothing.
bool Apply(AudioSource& source, const nlohmann::json& p, std::string* error) {
    std::shared_ptr<AudioClip> clip;
    // A null clip counts as an absent one; the source then keeps the clip it has.
    if (p.contains("clip") && !p["clip"].is_null()) {
        if (!p["clip"].is_string()) return Fail(error, "\"clip\" must be a sound key");
        clip = LoadSoundNow(p["clip"].get<std::string>());
        if (!clip) return Fail(error, "sound '" + p["clip"].get<std::string>() + "' not found");
    }
    for (const char* key : {"loop", "playOnAwake"})
        if (p.contains(key) && !p[key].is_boolean())
            return Fail(error, std::string("\"") + key + "\" must be true or false");
    if (p.contains("volume") && !p["volume"].is_number())
        return Fail(error, "\"volume\" must be a number");

    // Loop and volume go in before Play below, so the sound starts with them; absent keys keep the
    // source's current values.
    if (p.contains("loop")) source.SetLoop(p["loop"].get<bool>());
    if (p.contains("volume")) source.SetVolume(p["volume"].get<float>());
    if (p.contains("playOnAwake")) source.SetPlayOnAwake(p["playOnAwake"].get<bool>());
    if (clip) source.SetClip(std::move(clip));
    // On an active owner OnEnable has already run, before the clip was known.
    if (source.playOnAwake() && source.clip() && source.IsActiveAndEnabled() && !source.isPlaying())
        source.Play();
    return true;
}

}  // namespace

void RegisterAudioComponents() {
    ComponentRegistry::Register(
        "AudioSource",
        [](GameObject& owner, const nlohmann::json& properties, std::string* error) -> Component* {
            auto* source = owner.AddComponent<AudioSource>();
            // Properties that are not an object are ignored and give a source with default
            // settings.
            if (!properties.is_object()) return source;
            return Apply(*source, properties, error) ? source : nullptr;
        });
}

}  // namespace engine
