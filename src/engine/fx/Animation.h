#pragma once
// Plays named clips (AnimationClip.h) on its object and its descendants, one at a time.
//
// Clips advance in the Late phase (LateAnimated.h) with the scaled deltaTime: a time scale of 0
// freezes them. Play samples the clip's first keys at once, so no frame shows the pose from
// before. The end of a once clip is seen three ways, each exactly once per play:
// IsPlaying(name) turns false, EndCount() goes up by one, and the end listeners are called
// (after IsPlaying has turned false, so a listener may Play the next clip).
//
// Template JSON:
//   {
//     "type": "Animation",
//     "clip": "Idle",                // the default clip; default: none
//     "playAutomatically": true,     // play the default clip whenever enabled; default true
//     "clips": [ <clip>, … ]         // clip JSON as described in AnimationClip.h
//   }
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/fx/AnimationClip.h"
#include "engine/fx/ClipPlayer.h"
#include "engine/fx/EndListeners.h"
#include "engine/fx/LateAnimated.h"

namespace engine {

class Animation : public LateAnimated {
public:
    // Name of the clip played by Play() and by playAutomatically.
    std::string clip;
    bool playAutomatically = true;

    // Adds or replaces (same name) a clip.
    void AddClip(AnimationClip clip);
    const AnimationClip* GetClip(const std::string& name) const;
    std::size_t GetClipCount() const { return m_clips.size(); }

    // Restarts the named clip from time 0, stopping the one that plays. An unknown name is
    // reported ("[Animation] …") and changes nothing; the answer says whether a clip started.
    bool Play(const std::string& name);
    // The default clip.
    bool Play() { return Play(clip); }
    // Stops without reporting an end; the pose stays where it is.
    void Stop();
    // Stops the named clip if it is the one playing.
    void Stop(const std::string& name);
    // Samples the named clip at time 0; if it is the one playing it continues from there.
    void Rewind(const std::string& name);

    bool IsPlaying() const { return m_player.playing(); }
    bool IsPlaying(const std::string& name) const;
    // The clip last played (empty before the first Play), and its time in seconds.
    const std::string& CurrentClip() const { return m_current; }
    float CurrentTime() const { return m_player.time(); }
    // Ends of once and clamp-forever clips reported since this component was made.
    int EndCount() const { return m_endCount; }

    // Called with the clip's name when it reaches its end; see EndListeners.
    int AddEndListener(EndListeners::Callback callback, const Object* owner = nullptr) {
        return m_onEnd.Add(std::move(callback), owner);
    }
    void RemoveEndListener(int id) { m_onEnd.Remove(id); }

    // Applies template properties (above); false with a reason on a malformed value.
    bool Configure(const nlohmann::json& properties, std::string* error);

protected:
    void OnEnable() override;
    void LateAdvance(float deltaTime) override;

private:
    std::shared_ptr<const AnimationClip> Find(const std::string& name) const;

    std::vector<std::shared_ptr<const AnimationClip>> m_clips;
    ClipPlayer m_player;
    std::string m_current;
    EndListeners m_onEnd;
    int m_endCount = 0;
};

}  // namespace engine
