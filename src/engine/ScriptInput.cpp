/*
 * Turns JSON text into a time-sorted list of input steps and plays them into the engine frame by
 * frame. Load reads a file and passes its text to Parse, which checks the entries in file order
 * and stops at the first bad one, so a script is accepted whole or refused with a reason. The
 * constructor sorts the steps, and ApplyDue depends on that order: it moves a cursor forward and
 * stops at the first step still in the future. Attach puts the script into an Input hook that
 * calls ApplyDue.
 */
#include "engine/ScriptInput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Engine.h"
#include "engine/replay/Tape.h"

namespace engine {

namespace {

using Action = ScriptStep::Action;

struct ActionName {
    std::string_view name;
    Action action;
};
// The words are matched exactly, case included. A new action needs a row here, its word in
// ReadStep's error text, a decision in NeedsPosition and a case in ApplyDue's switch.
constexpr ActionName kActions[] = {
    {"down", Action::Down}, {"move", Action::Move},   {"up", Action::Up},
    {"back", Action::Back}, {"pause", Action::Pause}, {"resume", Action::Resume},
};

bool NeedsPosition(Action a) {
    return a == Action::Down || a == Action::Move || a == Action::Up;
}

// Error texts end up on one line of stderr; the JSON parser's messages must not break that.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

// Reads a screen fraction; false with a reason when present but not a number in 0..1.
bool ReadFraction(const nlohmann::json& entry, const char* key, bool required, float* out,
                  std::string* why) {
    auto it = entry.find(key);
    if (it == entry.end()) {
        if (required) *why = std::string("missing \"") + key + "\"";
        // A missing optional value counts as success and leaves *out alone, so the step keeps its
        // default of 0.
        return !required;
    }
    if (!it->is_number()) {
        *why = std::string("\"") + key + "\" must be a number";
        return false;
    }
    double v = it->get<double>();
    // The range test is negated so that a NaN, for which both comparisons are false, would be
    // refused as well.
    if (!(v >= 0.0 && v <= 1.0)) {
        *why = std::string("\"") + key + "\" must be between 0 and 1 (got " + it->dump() + ")";
        return false;
    }
    *out = static_cast<float>(v);
    return true;
}

bool ReadStep(const nlohmann::json& entry, ScriptStep* step, std::string* why) {
    if (!entry.is_object()) {
        *why = "expected an object";
        return false;
    }
    auto t = entry.find("t");
    if (t == entry.end()) {
        *why = "missing \"t\"";
        return false;
    }
    // The type is tested first because get<double>() throws on a string, and Parse calls ReadStep
    // outside its try block.
    if (!t->is_number() || t->get<double>() < 0.0) {
        *why = "\"t\" must be a number of seconds >= 0 (got " + t->dump() + ")";
        return false;
    }
    step->t = t->get<double>();

    auto d = entry.find("do");
    if (d == entry.end()) {
        *why = "missing \"do\"";
        return false;
    }
    const ActionName* found = nullptr;
    // get_ref throws when the value is not a string, so other types skip the search and end in the
    // same error as an unknown word.
    if (d->is_string())
        for (const auto& a : kActions)
            if (a.name == d->get_ref<const std::string&>()) found = &a;
    if (!found) {
        *why = "\"do\" must be one of down, move, up, back, pause, resume (got " + d->dump() + ")";
        return false;
    }
    step->action = found->action;

    // Positions are checked for the other actions too: "back" may leave out x and y, but "back"
    // with "x": 2 is refused.
    bool required = NeedsPosition(step->action);
    return ReadFraction(entry, "x", required, &step->x, why) &&
           ReadFraction(entry, "y", required, &step->y, why);
}

}  // namespace

std::optional<ScriptInput> ScriptInput::Parse(std::string_view text, const std::string& source,
                                              std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<ScriptInput> {
        if (error) *error = OneLine("script '" + source + "': " + why);
        return std::nullopt;
    };
    // Deeper values are dropped while parsing and refused: quoting one in a message recurses.
    constexpr int kMaxDepth = 32;
    // The parser drops a refused value and reads on without an error, so this flag is the sign
    // that the document is no longer complete.
    bool tooDeep = false;
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text,
                                    [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
                                        if (depth > kMaxDepth) tooDeep = true;
                                        return depth <= kMaxDepth;
                                    });
    } catch (const nlohmann::json::exception& e) {
        // parse_error for bad syntax, out_of_range for a number beyond a double ("1e999").
        return fail(std::string("not valid JSON: ") + e.what());
    }
    if (tooDeep)
        return fail("values nested more than " + std::to_string(kMaxDepth) + " levels deep");
    if (!doc.is_array()) return fail("expected a JSON list of entries");

    std::vector<ScriptStep> steps;
    steps.reserve(doc.size());
    for (std::size_t i = 0; i < doc.size(); ++i) {
        ScriptStep step;
        std::string why;
        // The index counts from 0. If the second entry of a.json is a down at t 1 with x 0.5 and
        // no y, the message reads: script 'a.json': entry 1 {"do":"down","t":1,"x":0.5}: missing
        // "y".
        if (!ReadStep(doc[i], &step, &why))
            return fail("entry " + std::to_string(i) + " " + doc[i].dump() + ": " + why);
        steps.push_back(step);
    }
    return ScriptInput(std::move(steps));
}

std::optional<ScriptInput> ScriptInput::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read script file '" + path + "': " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream text;
    // Copying an empty file sets the fail bit of text, not of in, so it passes the check below and
    // Parse refuses the empty text as invalid JSON.
    text << in.rdbuf();
    if (in.bad()) {
        if (error) *error = "cannot read script file '" + path + "'";
        return std::nullopt;
    }
    return Parse(text.str(), path, error);
}

ScriptInput::ScriptInput(std::vector<ScriptStep> steps) : m_steps(std::move(steps)) {
    // The sort must be stable: a down and an up with the same "t" would otherwise be free to swap
    // and leave the pointer pressed.
    std::stable_sort(m_steps.begin(), m_steps.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.t < b.t; });
}

void ScriptInput::ApplyDue(Engine& engine) {
    // Frame start times are sums of frame lengths; the tolerance keeps "t": 1 in frame 61
    // although sixty additions of 1/60 can fall just short of 1.
    const double now = engine.GetTime().unscaledTime + 1e-9;
    InputState& input = engine.GetInput();
    replay::Tape::InputSource source;
    // One call applies as many steps as are due, so a long frame catches up. With steps at 0, 0.01
    // and 0.5 and frames of 1/60 s, the first frame applies the step at 0 and the second, starting
    // at 0.0167, the one at 0.01.
    while (m_next < m_steps.size() && m_steps[m_next].t <= now) {
        // The cursor moves on before the step is applied, so Finished() is already true while the
        // last step runs.
        const ScriptStep& s = m_steps[m_next++];
        // y is flipped because scripts measure from the top and pixels from the bottom: on a 400 x
        // 800 screen, x 0.5 and y 0.25 become (200, 600).
        const Vector2 pixels{s.x * static_cast<float>(engine.ScreenWidth()),
                             (1.0f - s.y) * static_cast<float>(engine.ScreenHeight())};
        switch (s.action) {
            case Action::Down:
                input.PointerDown(pixels);
                break;
            case Action::Move:
                input.PointerMove(pixels);
                break;
            case Action::Up:
                input.PointerUp(pixels);
                break;
            case Action::Back:
                input.Back();
                break;
            case Action::Pause:
                engine.SetApplicationPaused(true);
                break;
            case Action::Resume:
                engine.SetApplicationPaused(false);
                break;
        }
    }
}

int ScriptInput::Attach(Engine& engine, ScriptInput script) {
    // std::function needs a copyable target; the hook shares the one script state.
    auto shared = std::make_shared<ScriptInput>(std::move(script));
    // The lambda holds the engine by reference, so the hook must not run after the engine is gone.
    // Its float argument is ignored because ApplyDue compares against the engine's clock.
    return engine.AddHook(Engine::Phase::Input,
                          [shared, &engine](float) { shared->ApplyDue(engine); });
}

}  // namespace engine
