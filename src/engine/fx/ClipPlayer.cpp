/*
 * Moves the clock of one clip and writes its curves into the objects under a root. Play resets the
 * state and sizes the per-curve lists, Advance applies the wrap mode to the time, and Sample
 * writes the values through Target, which caches what it finds. The root is not stored, so callers
 * pass the same one until the next Play.
 */
#include "engine/fx/ClipPlayer.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

namespace {
// Frame times summed in float miss an exact end by a few ulps (45 frames of 1/60 s fall short
// of 0.75 s); a clip counts as ended within a tenth of a millisecond of its length.
constexpr float kEndTolerance = 1e-4f;
}  // namespace

void ClipPlayer::Play(std::shared_ptr<const AnimationClip> clip, GameObject& root,
                      const char* owner) {
    m_clip = std::move(clip);
    m_owner = owner;
    // Both lists are indexed like the clip's curves, so they must be rebuilt whenever the clip
    // changes.
    m_targets.assign(m_clip ? m_clip->curves.size() : 0, Ref<GameObject>());
    m_missing.assign(m_targets.size(), false);
    m_time = 0.0f;
    m_playing = m_clip != nullptr;
    m_reachedEnd = false;
    if (m_clip) Sample(root);
}

bool ClipPlayer::Advance(float deltaTime, GameObject& root) {
    if (!m_playing || !m_clip) return false;
    const float length = m_clip->Length();
    m_time += deltaTime;
    bool ended = false;
    switch (m_clip->wrapMode) {
        case WrapMode::Once:
            // With a length of 0.3, a time of 0.29995 already ends the clip. Setting the time to
            // the exact length makes the Sample below write the end pose, even though a once clip
            // has just stopped.
            if (m_time >= length - kEndTolerance) {
                m_time = length;
                m_playing = false;
                ended = !m_reachedEnd;
                m_reachedEnd = true;
            }
            break;
        case WrapMode::ClampForever:
            if (m_time >= length - kEndTolerance) {
                m_time = length;
                // Later steps come through here again, so the flag limits the report to one.
                ended = !m_reachedEnd;
                m_reachedEnd = true;
            }
            break;
        case WrapMode::Loop:
            // A time of 0.6 in a clip of 0.5 becomes 0.1, and a step longer than several rounds
            // wraps too. A zero length is kept out because fmod would give NaN.
            m_time = length > 0.0f ? std::fmod(m_time, length) : 0.0f;
            break;
    }
    Sample(root);
    return ended;
}

void ClipPlayer::Rewind(GameObject& root) {
    m_time = 0.0f;
    m_reachedEnd = false;
    if (m_clip) Sample(root);
}

GameObject* ClipPlayer::Target(std::size_t i, GameObject& root) {
    if (GameObject* cached = m_targets[i].Get()) return cached;
    const std::string& path = m_clip->curves[i].path;
    GameObject* target = ResolveCurvePath(root, path);
    if (target) {
        m_targets[i] = target;
    } else if (!m_missing[i]) {
        // The path is still tried on each sample, so an object added later is picked up; only the
        // warning is held back.
        m_missing[i] = true;
        Log::Warning(std::string("[") + m_owner + "] clip '" + m_clip->name + "' on '" +
                     root.name() + "': no object at path '" + path + "'");
    }
    return target;
}

void ClipPlayer::Sample(GameObject& root) {
    const auto& curves = m_clip->curves;
    for (std::size_t i = 0; i < curves.size(); ++i)
        if (GameObject* target = Target(i, root)) ApplyCurve(curves[i], *target, m_time);
}

}  // namespace engine
