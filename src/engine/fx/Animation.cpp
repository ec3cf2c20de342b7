/*
 * Holds named clips and plays one at a time on its game object through m_player. Configure or
 * AddClip fills the list, Play looks a clip up by name and hands it to the player, and LateAdvance
 * moves it on and tells the listeners when it ends. m_current remembers the last clip started,
 * also after it stopped or ended, so it says what is playing only together with the player's
 * state.
 */
#include "engine/fx/Animation.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/fx/FxJson.h"
#include "engine/render/PropertyReader.h"

namespace engine {

void Animation::AddClip(AnimationClip c) {
    auto shared = std::make_shared<const AnimationClip>(std::move(c));
    // Names stay unique: a clip of the same name takes the old one's slot. Shared ownership keeps
    // the old clip alive for whoever still holds it.
    for (auto& existing : m_clips)
        if (existing->name == shared->name) {
            existing = std::move(shared);
            return;
        }
    m_clips.push_back(std::move(shared));
}

std::shared_ptr<const AnimationClip> Animation::Find(const std::string& name) const {
    for (const auto& c : m_clips)
        if (c->name == name) return c;
    return nullptr;
}

const AnimationClip* Animation::GetClip(const std::string& name) const {
    // The list keeps the clip alive, not this pointer; replacing the clip through AddClip can
    // leave it dangling.
    return Find(name).get();
}

bool Animation::Play(const std::string& name) {
    auto found = Find(name);
    if (!found) {
        Log::Warning("[Animation] no clip '" + name + "' on '" +
                     (gameObject() ? gameObject()->name() : std::string("?")) + "'");
        // An unknown name changes nothing: the clip already playing goes on.
        return false;
    }
    m_current = name;
    m_player.Play(std::move(found), *gameObject(), "Animation");
    return true;
}

void Animation::Stop() {
    m_player.Stop();
}

void Animation::Stop(const std::string& name) {
    // Stopping a clip that isn't the current one leaves the current one running.
    if (m_current == name) m_player.Stop();
}

void Animation::Rewind(const std::string& name) {
    if (name == m_current && m_player.clip()) {
        m_player.Rewind(*gameObject());
        return;
    }
    // Another clip only puts its pose at time 0 on the object; it doesn't become the current one.
    if (auto c = Find(name)) c->SampleAt(*gameObject(), 0.0f);
}

bool Animation::IsPlaying(const std::string& name) const {
    return m_player.playing() && m_current == name;
}

void Animation::OnEnable() {
    LateAnimated::OnEnable();
    // Find is asked first because the component may be enabled before its clips are configured;
    // Play would log a warning then. Configure makes up for the start.
    if (playAutomatically && !clip.empty() && Find(clip)) Play(clip);
}

void Animation::LateAdvance(float deltaTime) {
    if (!m_player.Advance(deltaTime, *gameObject())) return;
    // Counted before the listeners run, so they already see the new count.
    ++m_endCount;
    // Copied: a listener may play another clip.
    const std::string ended = m_current;
    m_onEnd.Notify(ended);
}

// Not undone on failure: fields read and clips added before the error stay.
bool Animation::Configure(const nlohmann::json& props, std::string* error) {
    const char* owner = "Animation";
    if (!props.is_object()) return fxjson::Fail(error, owner, "properties must be an object");
    PropertyReader read(props, owner);
    read.String("clip", clip);
    read.Bool("playAutomatically", playAutomatically);
    if (!read.Finish(error)) return false;
    if (auto clips = props.find("clips"); clips != props.end()) {
        if (!clips->is_array()) return fxjson::Fail(error, owner, "'clips' must be a list");
        for (const auto& cj : *clips) {
            auto parsed = AnimationClip::FromJson(cj, error);
            if (!parsed) return false;
            AddClip(std::move(*parsed));
        }
    }
    // Checked after the list is read, so the default may be one of the new clips or one added
    // earlier.
    if (!clip.empty() && !Find(clip))
        return fxjson::Fail(error, owner, "default clip '" + clip + "' is not among 'clips'");
    // Enabled before the clips existed: start the default clip now.
    if (IsActiveAndEnabled() && playAutomatically && !clip.empty() && !IsPlaying()) Play(clip);
    return true;
}

}  // namespace engine
