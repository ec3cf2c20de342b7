/*
 * Runs a small state machine that decides which clip plays on the object. Configure or the Add
 * methods fill lists of parameters, clips, states and transitions, which refer to each other by
 * name and are searched linearly. Each LateAdvance enters the first state if there is none yet,
 * takes at most one transition, then advances the player. Enter is the one place that changes the
 * current state, and m_clipEnded carries the clip's end from one frame to the transition test of
 * the next.
 */
#include "engine/fx/Animator.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/fx/FxJson.h"
#include "engine/render/PropertyReader.h"

namespace engine {

namespace {
bool AnyState(const std::string& from) {
    return from.empty() || from == "*";
}
}  // namespace

std::string Animator::Where() const {
    return " on '" + (gameObject() ? gameObject()->name() : std::string("?")) + "'";
}

// A clip is shared and immutable once stored. Replacing one changes only the list entry, so a
// player still holding the old clip keeps it alive, and the new one is picked up the next time a
// state using that name is entered.
void Animator::AddClip(AnimationClip clip) {
    auto shared = std::make_shared<const AnimationClip>(std::move(clip));
    for (auto& existing : m_clips)
        if (existing->name == shared->name) {
            existing = std::move(shared);
            return;
        }
    m_clips.push_back(std::move(shared));
}

// Adding a name again resets its value to the new initial one instead of making a second entry.
void Animator::AddParameter(const std::string& name, bool initial) {
    for (auto& [n, v] : m_parameters)
        if (n == name) {
            v = initial;
            return;
        }
    m_parameters.emplace_back(name, initial);
}

// An unknown clip is only reported and the state is still stored. The name is looked up again on
// entry, so a clip added later works; until then the state behaves as one without a clip.
void Animator::AddState(const std::string& name, const std::string& clip) {
    if (!clip.empty() && !FindClip(clip))
        Log::Warning("[Animator] state '" + name + "' names no clip '" + clip + "'" + Where());
    for (auto& s : m_states)
        if (s.name == name) {
            s.clip = clip;
            return;
        }
    m_states.push_back(State{name, clip});
}

// Problems are reported but the transition is kept, because its names are resolved when it is
// tested and taken. Parameters and states may therefore be added afterwards.
void Animator::AddTransition(Transition t) {
    for (const auto& c : t.conditions)
        if (!HasParameter(c.parameter))
            Log::Warning("[Animator] transition to '" + t.to + "' tests unknown parameter '" +
                         c.parameter + "'" + Where());
    if (!FindState(t.to))
        Log::Warning("[Animator] transition to unknown state '" + t.to + "'" + Where());
    m_transitions.push_back(std::move(t));
}

bool Animator::HasParameter(const std::string& name) const {
    return std::any_of(m_parameters.begin(), m_parameters.end(),
                       [&](const auto& p) { return p.first == name; });
}

void Animator::SetBool(const std::string& name, bool value) {
    for (auto& [n, v] : m_parameters)
        if (n == name) {
            v = value;
            return;
        }
    Log::Warning("[Animator] unknown parameter '" + name + "'" + Where());
}

bool Animator::GetBool(const std::string& name) const {
    for (const auto& [n, v] : m_parameters)
        if (n == name) return v;
    Log::Warning("[Animator] unknown parameter '" + name + "'" + Where());
    return false;
}

const Animator::State* Animator::FindState(const std::string& name) const {
    for (const auto& s : m_states)
        if (s.name == name) return &s;
    return nullptr;
}

std::shared_ptr<const AnimationClip> Animator::FindClip(const std::string& name) const {
    for (const auto& c : m_clips)
        if (c->name == name) return c;
    return nullptr;
}

bool Animator::Play(const std::string& state) {
    const State* s = FindState(state);
    if (!s) {
        Log::Warning("[Animator] no state '" + state + "'" + Where());
        return false;
    }
    Enter(*s);
    return true;
}

// Needs a game object, which is dereferenced in both branches. Without a clip the player is given
// null, which replaces the previous state's clip, and m_clipEnded starts true so that an atEnd
// transition can leave at once. With a clip it starts false and waits for LateAdvance to set it.
void Animator::Enter(const State& state) {
    m_current = state.name;
    auto clip = state.clip.empty() ? nullptr : FindClip(state.clip);
    if (clip) {
        m_player.Play(std::move(clip), *gameObject(), "Animator");
        m_clipEnded = false;
    } else {
        m_player.Play(nullptr, *gameObject(), "Animator");
        m_clipEnded = true;
    }
}

bool Animator::Holds(const Transition& t) const {
    if (t.to == m_current) return false;
    if (!AnyState(t.from) && t.from != m_current) return false;
    // A looping clip never sets m_clipEnded, so an atEnd transition out of its state does not
    // hold.
    if (t.atEnd && !m_clipEnded) return false;
    // All conditions must match. An empty list passes, leaving only the source and atEnd tests to
    // decide.
    for (const auto& c : t.conditions) {
        auto it = std::find_if(m_parameters.begin(), m_parameters.end(),
                               [&](const auto& p) { return p.first == c.parameter; });
        if (it == m_parameters.end() || it->second != c.value) return false;
    }
    return true;
}

void Animator::LateAdvance(float deltaTime) {
    // Tried again each frame until a state exists. Transitions are tested right after this, so the
    // default state can be left in the same frame it was entered.
    if (m_current.empty()) {
        const std::string& first =
            m_default.empty() && !m_states.empty() ? m_states.front().name : m_default;
        if (const State* s = FindState(first)) Enter(*s);
    }
    for (const auto& t : m_transitions)
        if (Holds(t)) {
            if (const State* s = FindState(t.to)) Enter(*s);
            break;
        }
    // Runs after the transitions, so a clip entered above already moves by this frame's deltaTime.
    // If Close ends here, a transition from Close with atEnd is taken on the next frame at the
    // earliest.
    if (m_player.Advance(deltaTime, *gameObject())) {
        // Set before the listeners run: one that calls Play makes Enter clear the flag for the new
        // clip, and setting it afterwards would mark that clip as ended. The name is copied
        // because Play also changes m_current.
        m_clipEnded = true;
        const std::string ended = m_current;
        m_onEnd.Notify(ended);
    }
}

// The sections are read in order of dependence, whatever their order in the JSON: states need the
// clips, and the default state and transitions need the states. Unlike the Add methods, an unknown
// name is an error here. Entries added before a failure stay in place.
bool Animator::Configure(const nlohmann::json& props, std::string* error) {
    const char* owner = "Animator";
    using fxjson::Fail;
    if (!props.is_object()) return Fail(error, owner, "properties must be an object");
    if (auto p = props.find("parameters"); p != props.end()) {
        if (!p->is_object()) return Fail(error, owner, "'parameters' must be {\"name\": bool, …}");
        for (const auto& [name, value] : p->items()) {
            if (!value.is_boolean())
                return Fail(error, owner, "parameter '" + name + "' must be true or false");
            AddParameter(name, value.get<bool>());
        }
    }
    if (auto clips = props.find("clips"); clips != props.end()) {
        if (!clips->is_array()) return Fail(error, owner, "'clips' must be a list");
        for (const auto& cj : *clips) {
            auto parsed = AnimationClip::FromJson(cj, error);
            if (!parsed) return false;
            AddClip(std::move(*parsed));
        }
    }
    if (auto states = props.find("states"); states != props.end()) {
        if (!states->is_array()) return Fail(error, owner, "'states' must be a list");
        for (const auto& sj : *states) {
            std::string name, clip;
            if (!sj.is_object()) return Fail(error, owner, "a state must be an object");
            PropertyReader read(sj, owner);
            read.String("name", name);
            read.String("clip", clip);
            if (!read.Finish(error)) return false;
            if (name.empty()) return Fail(error, owner, "a state needs a 'name'");
            if (!clip.empty() && !FindClip(clip))
                return Fail(error, owner, "state '" + name + "' names no clip '" + clip + "'");
            AddState(name, clip);
        }
    }
    PropertyReader read(props, owner);
    read.String("defaultState", m_default);
    if (!read.Finish(error)) return false;
    if (!m_default.empty() && !FindState(m_default))
        return Fail(error, owner, "'defaultState' '" + m_default + "' is not among 'states'");
    if (auto ts = props.find("transitions"); ts != props.end()) {
        if (!ts->is_array()) return Fail(error, owner, "'transitions' must be a list");
        for (const auto& tj : *ts) {
            if (!tj.is_object()) return Fail(error, owner, "a transition must be an object");
            Transition t;
            PropertyReader readTransition(tj, owner);
            readTransition.String("from", t.from);
            readTransition.String("to", t.to);
            readTransition.Bool("atEnd", t.atEnd);
            if (!readTransition.Finish(error)) return false;
            // A missing 'to' is caught here as well, unless a state has an empty name.
            if (!FindState(t.to))
                return Fail(error, owner, "transition to unknown state '" + t.to + "'");
            if (!AnyState(t.from) && !FindState(t.from))
                return Fail(error, owner, "transition from unknown state '" + t.from + "'");
            if (auto w = tj.find("when"); w != tj.end()) {
                if (!w->is_object())
                    return Fail(error, owner, "'when' must be {\"parameter\": bool, …}");
                for (const auto& [name, value] : w->items()) {
                    if (!value.is_boolean())
                        return Fail(error, owner, "condition '" + name + "' must be true or false");
                    if (!HasParameter(name))
                        return Fail(
                            error, owner,
                            "transition to '" + t.to + "' tests unknown parameter '" + name + "'");
                    t.conditions.push_back(Condition{name, value.get<bool>()});
                }
            }
            // Stored directly, since the checks above already cover what AddTransition would
            // report.
            m_transitions.push_back(std::move(t));
        }
    }
    return true;
}

}  // namespace engine
