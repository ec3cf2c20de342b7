#pragma once
// An animation controller: boolean parameters, states that each play a clip, and transitions
// taken when parameters hold given values.
//
// Once a frame, in the Late phase (LateAnimated.h), before the current clip advances, the
// transitions are tested in the order they were added; the first whose source matches the
// current state and whose conditions all hold is taken (at most one a frame). Entering a state
// restarts its clip from time 0. A transition to the current state is never taken, so
// "any state" transitions do not restart their target every frame. The default state is
// entered on the first frame (or by Play). Parameters and state survive disabling.
//
// Template JSON:
//   {
//     "type": "Animator",
//     "parameters": {"isOpen": false},           // name: initial value
//     "clips": [ <clip>, … ],                      // clip JSON as described in AnimationClip.h
//     "states": [{"name": "Idle"},                 // a state without "clip" holds the pose
//                {"name": "Open", "clip": "UI_Open"},
//                {"name": "Close", "clip": "UI_Close"}],
//     "defaultState": "Idle",                      // default: the first state
//     "transitions": [
//       {"from": "Idle", "to": "Open", "when": {"isOpen": true}},
//       {"to": "Close", "when": {"isOpen": false}},   // no "from" (or "*"): any state
//       {"from": "Close", "to": "Idle", "atEnd": true} // also waits for the clip's end
//     ]
//   }
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/fx/AnimationClip.h"
#include "engine/fx/ClipPlayer.h"
#include "engine/fx/EndListeners.h"
#include "engine/fx/LateAnimated.h"

namespace engine {

class Animator : public LateAnimated {
public:
    struct Condition {
        std::string parameter;
        bool value = true;
    };
    struct Transition {
        std::string from;  // empty or "*": any state
        std::string to;
        std::vector<Condition> conditions;
        // Also requires the current clip to have reached its end (a state without a clip
        // counts as ended).
        bool atEnd = false;
    };

    // --- Building (templates do this through Configure). ---
    void AddClip(AnimationClip clip);
    void AddParameter(const std::string& name, bool initial = false);
    // `clip` names one of this controller's clips; empty for a state that holds the pose.
    void AddState(const std::string& name, const std::string& clip = {});
    void SetDefaultState(const std::string& name) { m_default = name; }
    // Conditions naming unknown parameters are reported; they never hold.
    void AddTransition(Transition transition);

    // --- Parameters. An unknown name is reported ("[Animator] …") and changes nothing. ---
    void SetBool(const std::string& name, bool value);
    // False (and a report) for an unknown name.
    bool GetBool(const std::string& name) const;
    bool HasParameter(const std::string& name) const;

    // Enters the named state at once, restarting its clip; an unknown name is reported.
    bool Play(const std::string& state);
    // Empty before the first state is entered.
    const std::string& CurrentState() const { return m_current; }
    bool IsInState(const std::string& state) const { return m_current == state; }
    // The current state's clip is playing (false for a state without a clip, or once a once
    // clip has ended).
    bool IsPlaying() const { return m_player.playing(); }
    // Called with the state's name when its clip reaches its end (once and clamp-forever).
    int AddEndListener(EndListeners::Callback callback, const Object* owner = nullptr) {
        return m_onEnd.Add(std::move(callback), owner);
    }
    void RemoveEndListener(int id) { m_onEnd.Remove(id); }

    bool Configure(const nlohmann::json& properties, std::string* error);

protected:
    void LateAdvance(float deltaTime) override;

private:
    struct State {
        std::string name;
        std::string clip;
    };
    const State* FindState(const std::string& name) const;
    std::shared_ptr<const AnimationClip> FindClip(const std::string& name) const;
    bool Holds(const Transition& t) const;
    void Enter(const State& state);
    std::string Where() const;

    std::vector<std::shared_ptr<const AnimationClip>> m_clips;
    std::vector<std::pair<std::string, bool>> m_parameters;
    std::vector<State> m_states;
    std::vector<Transition> m_transitions;
    std::string m_default;
    std::string m_current;
    bool m_clipEnded = true;
    ClipPlayer m_player;
    EndListeners m_onEnd;
};

}  // namespace engine
