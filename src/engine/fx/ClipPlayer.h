#pragma once
// The running state of one clip on one object tree.
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/fx/AnimationClip.h"

namespace engine {

class GameObject;

// Plays one clip at a time on a root object: keeps its time, resolves and caches the targets
// of its curves, reports the end once.
class ClipPlayer {
public:
    // Starts `clip` at time 0 and samples it at once. `owner` names the component in
    // diagnostics ("Animation", "Animator").
    void Play(std::shared_ptr<const AnimationClip> clip, GameObject& root, const char* owner);
    void Stop() { m_playing = false; }
    // Advances a playing clip by deltaTime seconds and samples it. True exactly once per play,
    // on the step that reaches the end of a once or clamp-forever clip (a once clip is then
    // no longer playing).
    bool Advance(float deltaTime, GameObject& root);
    // Back to time 0 and sampled there, playing or not.
    void Rewind(GameObject& root);

    bool playing() const { return m_playing; }
    // Reached the end at least once since the last Play (a clamp-forever clip keeps playing).
    bool reachedEnd() const { return m_reachedEnd; }
    float time() const { return m_time; }
    const AnimationClip* clip() const { return m_clip.get(); }

private:
    void Sample(GameObject& root);
    GameObject* Target(std::size_t curve, GameObject& root);

    std::shared_ptr<const AnimationClip> m_clip;
    std::vector<Ref<GameObject>> m_targets;  // per curve, resolved on first use
    std::vector<bool> m_missing;             // reported once per play
    const char* m_owner = "Animation";
    float m_time = 0.0f;
    bool m_playing = false;
    bool m_reachedEnd = false;
};

}  // namespace engine
