/*
 * Plays the game through the engine's pointer input. On each frame Agent::Frame takes an
 * Observation, feeds it to the planner and the recorder, sends at most one queued pointer event,
 * and otherwise chooses by the flow state between steering the cannon, answering screens, buying
 * upgrades and starting a level. Taps go through a queue shared by these paths, and m_down and
 * m_pointer carry the finger's state from one to the next. AttachAgent ties the agent to the
 * engine's input phase and shutdown; the parsing and validation functions check the text settings
 * before an agent is built from them.
 */
#include "autoplay/Agent.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "autoplay/FieldPlanner.h"
#include "autoplay/Observation.h"
#include "autoplay/Recorder.h"
#include "data/GameInfo.h"
#include "engine/Engine.h"
#include "engine/replay/Tape.h"

namespace autoplay {

namespace {

using engine::Vector2;

// The order is the index used for Observation::upgrades, and the names build the button paths: tab
// 0 gives Button_Speed and Button_SpeedPress.
const char* const kTabs[4] = {"Speed", "Power", "Coin", "Clock"};
// Seconds between two plans of where to hold the finger.
constexpr double kReplanSeconds = 0.045;

// The one button each popup is answered with, first match wins.
struct PopupAnswer {
    const char* screen;
    // Tried in order until one is found on the screen; a null entry means there is no second
    // choice.
    const char* buttons[2];
};
// Order is priority when several popups show at once: AnswerScreens stops at the first screen
// present, whether or not it could press its button.
constexpr PopupAnswer kPopupAnswers[] = {
    {"GDPR", {"Panel/Button_Accept", "Panel/Button_OK"}},
    {"Common", {"Panel/Box1/Button_OK", nullptr}},
    {"Update", {"Panel/Box1/Button_No", nullptr}},
    {"Close", {"Panel/Box1/Button_No", nullptr}},
    {"Review", {"Panel/Box1/Button_NotNoew", nullptr}},
    {"CoinCollect", {"Panel/Button_Collect", nullptr}},
    {"Reward", {"Panel/Button_Get", nullptr}},
    {"SkinInfo", {"Panel/Button_OK", nullptr}},
    {"Account", {"Panel/Button_Cancel", nullptr}},
    {"Language", {"Panel/Button_Confirm", nullptr}},
    {"Option", {"Panel/Button_Confirm", nullptr}},
    {"Skin", {"Panel/Button_OK", nullptr}},
    {"Cannon", {"Button_OK", "Button_OK_Center"}},
    {"Pause", {"Panel/Button_Close", nullptr}},
    {"ScoreBoard", {"Button_TapToContinue", nullptr}},
};

struct Policy {
    PlayStyle play;
    double thinkSeconds;  // pause between two taps on the screens
};

// Any name other than novice and idle takes the last branch, so "standard" is matched nowhere by
// name. Fields not set here keep the defaults of PlayStyle.
Policy PolicyNamed(const std::string& name) {
    Policy p;
    p.thinkSeconds = 0.3;
    if (name == "novice") {
        p.play.reactionSeconds = 0.25;
        p.play.fingerSpeed = 18.0f;
        p.play.horizon = 0.6f;
        p.play.margin = 0.05f;
        p.play.aimError = 0.45f;
        p.thinkSeconds = 0.8;
    } else if (name == "idle") {
        p.play.standsStill = true;
        p.play.collectsCoins = false;
        p.thinkSeconds = 0.5;
    } else {
        p.play.reactionSeconds = 0.05;
        p.play.fingerSpeed = 30.0f;
    }
    return p;
}

class Agent {
public:
    // The product is computed in 64 bits and cut to unsigned, so equal seeds give equal aim
    // errors: seed 0 starts the planner at 7, seed 1 at 2654435768. The engine is held by
    // reference and must outlive the agent.
    Agent(engine::Engine& engine, AgentSettings settings)
        : m_engine(engine),
          m_settings(std::move(settings)),
          m_policy(PolicyNamed(m_settings.policy)),
          m_planner(m_policy.play, static_cast<unsigned>(m_settings.seed * 2654435761u + 7)),
          m_recorder(m_settings.reportPath) {}

    void Frame() {
        // Buttons and free rows matter off the field, and there the agent looks a few times a
        // second: reading them costs hundreds of hit tests. In play the row found before holds.
        const double now = m_engine.GetTime().unscaledTime;
        // Judged from the previous frame's flow, because the choice of what to read comes before
        // this frame's observation. Until a free row has been found the looking goes on even in
        // play.
        const bool playing = IsPlaying(m_lastFlow) && m_freeRow >= 0 && !m_pauseSeen;
        const bool look = !playing && now >= m_nextLook;
        // Rows are read only on a frame that also looks: looks come at most every 0.1 s, rows at
        // most every second.
        const bool rows = look && now >= m_nextRows;
        Observation o = Observe(m_engine, look, rows);
        if (look) m_nextLook = now + 0.1;
        if (rows) m_nextRows = now + 1.0;
        m_pauseSeen = o.Screen("Pause") != nullptr;
        // An observation without rows leaves the last row found in force.
        if (!o.freeRows.empty()) m_freeRow = PickRow(o.freeRows);
        m_lastFlow = o.flow;
        // The preset waits for the lobby and is applied once. The frame ends there because o was
        // read before the preset changed the profile.
        if (m_settings.start && !m_presetDone && o.flow == "ScenePlayStateLobby") {
            m_recorder.ApplyPreset(*m_settings.start);
            m_presetDone = true;
            return;
        }
        // Both see each observation, even on frames that only send a queued tap: the planner
        // learns bounce speeds and damage from the difference between successive ones.
        m_planner.Watch(o);
        m_recorder.Update(o);
        if (m_settings.attempts && m_recorder.AttemptsEnded() >= *m_settings.attempts) {
            m_engine.RequestQuit();
            return;
        }
        // After trimming, the front is the newest observation at least reactionSeconds old, or the
        // oldest there is early in the run. For novice, at 0.25 s and 60 frames a second, that is
        // about 15 frames back. Play steers by this front.
        m_history.push_back(o);
        while (m_history.size() > 2 && m_history[1].time <= o.time - m_policy.play.reactionSeconds)
            m_history.pop_front();

        // A tap under way finishes before anything new is decided, so the later steps can count on
        // an empty queue.
        if (RunQueued()) return;
        if (IsPlaying(o.flow) && !o.Screen("Pause")) {
            Play(o);
            return;
        }
        // Without a look this observation was not asked for buttons, so there is nothing to choose
        // a tap from.
        if (!look) return;
        // Reached in a playing flow only while the Pause screen shows. The plan is kept, since the
        // same field continues afterwards.
        if (o.flow == "ScenePlayStatePlay" || o.flow == "ScenePlayStateRetry") {
            AnswerScreens(o);
            return;
        }
        // Off the field the old plan is dropped, so the next play decides at once instead of
        // following a target from the last level.
        m_planner.Reset();
        m_planned.reset();
        // The order matters: popups cover the rest, coins are spent before the level begins, and
        // only when neither has anything to do is the field touched.
        if (o.flow == "ScenePlayStateLobby" || o.flow == "ScenePlayStateReadyToNextLevel") {
            if (AnswerScreens(o)) return;
            if (Shop(o)) return;
            StartLevel(o);
            return;
        }
        // Results and the start-up: fingers off the field, answer what shows.
        if (m_down)
            Release();
        else
            AnswerScreens(o);
    }

    // The engine holds a pointer to m_profile, a member of this object, so it is taken back before
    // the agent can go away.
    void End() {
        m_engine.SetProfile(nullptr);
        m_recorder.End(m_engine.GetTime().unscaledTime, m_profile);
    }
    engine::FrameProfile* Profile() { return &m_profile; }

private:
    static bool IsPlaying(const std::string& flow) {
        return flow == "ScenePlayStatePlay" || flow == "ScenePlayStateRetry";
    }

    // Rows are fractions of the screen height from the top, so the largest is the lowest. From
    // 0.7, 0.85 and 0.95 it picks 0.85; if all lie below 0.9 it takes the last one. The list must
    // not be empty, which Frame checks.
    float PickRow(const std::vector<float>& rows) const {
        // The lowest free row above the cannon: a finger there covers nothing of the field.
        float best = -1;
        for (float r : rows)
            if (r <= 0.9f) best = std::max(best, r);
        return best < 0 ? rows.back() : best;
    }

    // On a 540 by 960 screen, (0.5, 0.75) becomes (270, 240).
    Vector2 Pixels(float fx, float fy) const {
        // Input takes pixels with the origin at the bottom left.
        return {fx * static_cast<float>(m_engine.ScreenWidth()),
                (1.0f - fy) * static_cast<float>(m_engine.ScreenHeight())};
    }
    Vector2 FromTopLeft(float x, float y) const {
        return {x, static_cast<float>(m_engine.ScreenHeight()) - y};
    }

    // One pointer event a frame: what a finger can do.
    enum class Step { Down, Up };
    struct Queued {
        Step step;
        Vector2 at;
    };
    // Sends the oldest queued event and returns true when it used up the frame. m_down and
    // m_pointer change here, when the event is really sent, not when it is queued.
    bool RunQueued() {
        if (m_queue.empty()) return false;
        const Queued q = m_queue.front();
        m_queue.pop_front();
        if (q.step == Step::Down) {
            m_engine.GetInput().PointerDown(q.at);
            m_down = true;
        } else {
            m_engine.GetInput().PointerUp(q.at);
            m_down = false;
        }
        m_pointer = q.at;
        return true;
    }
    // Bypasses the queue, which is empty wherever this is called because Frame returns early while
    // events wait.
    void Release() {
        m_engine.GetInput().PointerUp(m_pointer);
        m_down = false;
    }
    // Queues a press and a release, after lifting a finger that is still down, and sends the first
    // event at once; the others follow one a frame. Returns false and queues nothing when the
    // think time has not passed or the button can't be reached.
    bool Tap(const ButtonView& button, double now) {
        if (now < m_nextTap || !button.reachable) return false;
        const Vector2 at = FromTopLeft(button.CentreX(), button.CentreY());
        if (m_down) m_queue.push_back({Step::Up, m_pointer});
        m_queue.push_back({Step::Down, at});
        m_queue.push_back({Step::Up, at});
        m_nextTap = now + m_policy.thinkSeconds;
        RunQueued();
        return true;
    }

    // Returns true when a screen has taken the turn, which includes waiting for one that has no
    // usable button yet. Callers go on to shopping or starting a level only on false.
    bool AnswerScreens(const Observation& o) {
        if (const ScreenView* ask = o.Screen("AskExtraLife")) {
            // The continue has two possible button paths, and either is pressed only with a life
            // in hand. Failing that comes the video, if allowed, and then Retry.
            for (const char* path :
                 {"Panel/Button_UseExtraLife", "Panel/Button_UseExtraLife_Center"})
                if (const ButtonView* b = ask->Find(path); b && o.extraLives > 0)
                    return Tap(*b, o.time);
            if (m_settings.watchVideos)
                if (const ButtonView* b = ask->Find("Panel/Button_WatchADS"))
                    return Tap(*b, o.time);
            if (const ButtonView* b = ask->Find("Panel/Button_Retry")) return Tap(*b, o.time);
            return true;
        }
        if (m_settings.watchVideos)
            if (const ScreenView* board = o.Screen("ScoreBoard"))
                if (const ButtonView* b = board->Find("Panel/Button_Bonus"); b && b->interactable)
                    return Tap(*b, o.time);
        for (const PopupAnswer& answer : kPopupAnswers) {
            const ScreenView* screen = o.Screen(answer.screen);
            if (!screen) continue;
            for (const char* path : answer.buttons) {
                if (!path) continue;
                if (const ButtonView* b = screen->Find(path)) {
                    Tap(*b, o.time);
                    return true;
                }
            }
            return true;  // shown but not answerable yet (still opening)
        }
        if (const ScreenView* clear = o.Screen("LevelClear")) {
            // Spend first: the upgrade sheet opens over the results.
            if (Shop(o)) return true;
            if (!clear->buttons.empty()) Tap(clear->buttons.front(), o.time);
            return true;
        }
        return false;
    }

    // The upgrade to buy next by the rule, or -1.
    int Choice(const Observation& o) const {
        // The tutorial's hand holds the results until the fire rate is raised once.
        const ScreenView* sheet = o.Screen("Upgrade");
        // While the hand shows, even the rule "none" buys the fire rate, since otherwise the
        // results would never be left.
        const bool hand = sheet && sheet->hand;
        if (m_settings.buy == "none" && !hand) return -1;
        if (hand && o.upgrades[0].price <= o.gold && !o.upgrades[0].atCap) return 0;
        if (m_settings.buy == "none") return -1;
        int best = -1;
        for (int tab = 0; tab < 4; ++tab) {
            if (m_settings.buy == "firerate" && tab != 0) break;
            const UpgradeView& u = o.upgrades[tab];
            if (!u.tabShown || u.atCap || u.price > o.gold || m_skip.count(tab)) continue;
            // The strict comparison keeps the lower tab on a tie. With 60 coins and prices 50, 30,
            // 30 and 80 the choice is tab 1.
            if (best < 0 || u.price < o.upgrades[best].price) best = tab;
        }
        return best;
    }

    // Buys on the upgrade sheet while the rule finds something; false when there is nothing
    // (more) to do there.
    bool Shop(const Observation& o) {
        // Buying takes several frames: one tap selects the tab, and once its Press button is found
        // a later call taps Button_Upgrade. m_skip holds tabs that could not be bought, so that
        // Choice moves on to another.
        const ScreenView* sheet = o.Screen("Upgrade");
        if (!sheet) {
            m_skip.clear();
            m_shopTaps = 0;
            return false;
        }
        // A changed balance can make a skipped tab worth trying again.
        if (o.gold != m_shopGold) {
            m_shopGold = o.gold;
            m_skip.clear();
        }
        const int tab = Choice(o);
        // The tap limit ends a visit where taps change nothing; the count starts again only once
        // the sheet is seen closed.
        if (tab < 0 || m_shopTaps > 60) return false;
        if (o.time < m_nextTap) return true;
        const std::string name = kTabs[tab];
        if (sheet->Find("Button_" + name + "Press")) {
            if (const ButtonView* buy = sheet->Find("Button_Upgrade"); buy && buy->reachable) {
                ++m_shopTaps;
                Tap(*buy, o.time);
                return true;
            }
            if (const ButtonView* free = sheet->Find("Button_UpgradeADS")) {
                if (m_settings.watchVideos) {
                    // Counted before Tap, which may refuse an unreachable button, so the limit
                    // also ends that wait.
                    ++m_shopTaps;
                    Tap(*free, o.time);
                    return true;
                }
            }
            m_skip.insert(tab);
            return true;
        }
        if (const ButtonView* b = sheet->Find("Button_" + name); b && b->reachable) {
            ++m_shopTaps;
            Tap(*b, o.time);
            return true;
        }
        m_skip.insert(tab);
        return true;
    }

    void StartLevel(const Observation& o) {
        // A touch on the field starts the level; the finger stays down and play takes over.
        // The field is the start area's (a screen over all of it) where one shows, else a row
        // the interface leaves free.
        if (o.time < m_nextTap) return;
        // Three quarters of the way down the screen serves until a free row is known.
        Vector2 at = Pixels(0.5f, m_freeRow < 0 ? 0.75f : m_freeRow);
        if (const ScreenView* area = o.Screen("Swipe"); area && !area->buttons.empty()) {
            const ButtonView& b = area->buttons.front();
            if (!b.reachable) return;
            at = FromTopLeft(b.CentreX(), b.CentreY());
        }
        if (m_down) {
            // A press that started nothing (the field was not ready for it) is let go and
            // tried again.
            if (o.time - m_downSince > 0.6) {
                Release();
                m_nextTap = o.time + m_policy.thinkSeconds;
            }
            return;
        }
        m_queue.push_back({Step::Down, at});
        m_downSince = o.time;
        RunQueued();
    }

    void Play(const Observation& o) {
        // Balls and coins are judged from the delayed observation, while the cannon's own position
        // is current. The time between the two goes to the planner, which moves the balls forward
        // by it.
        const Observation& seen = m_history.front();
        const float cannonX = o.hasCannon ? o.cannon.x : 0.0f;
        float target = cannonX;
        if (seen.hasCannon) {
            if (m_policy.play.standsStill) {
                // Set once, at the first play, and kept for the rest of the run.
                if (!m_standAt) m_standAt = cannonX;
                target = *m_standAt;
            } else if (!m_planned || o.time >= m_nextPlan) {
                // A player re-decides a few times in a reaction time, not every frame.
                m_planned = m_planner.Choose(seen, cannonX, o.time - seen.time);
                // At 60 frames a second a new plan comes about every third frame; the frames
                // between slide on towards the same target.
                m_nextPlan = o.time + kReplanSeconds;
                target = *m_planned;
            } else {
                target = *m_planned;
            }
        }
        // The finger slides at most its speed in a frame.
        if (m_fingerX) {
            // Counted for a frame of 1/60 s: a finger speed of 30 allows 0.5 world units a frame,
            // novice's 18 allows 0.3. The very first position has nothing to be limited by.
            const float most = m_policy.play.fingerSpeed * static_cast<float>(1.0 / 60.0);
            target = std::clamp(target, *m_fingerX - most, *m_fingerX + most);
        }
        m_fingerX = target;
        // Only the x of the projected point is used; the height comes from the free row, so the
        // finger steers sideways without covering the field.
        const Vector2 screen = o.WorldToScreen({target, 0});
        const Vector2 at = FromTopLeft(
            screen.x, (m_freeRow < 0 ? 0.75f : m_freeRow) * static_cast<float>(o.screenHeight));
        // After StartLevel the finger is usually down already, and the same touch goes on as
        // moves.
        if (!m_down) {
            m_engine.GetInput().PointerDown(at);
            m_down = true;
        } else {
            m_engine.GetInput().PointerMove(at);
        }
        m_pointer = at;
    }

    engine::Engine& m_engine;
    // Members are built in the order declared: the policy reads the settings, and the planner
    // reads both.
    AgentSettings m_settings;
    Policy m_policy;
    FieldPlanner m_planner;
    Recorder m_recorder;
    std::deque<Observation> m_history;
    std::deque<Queued> m_queue;
    std::string m_lastFlow;
    // Negative until a row has been found.
    float m_freeRow = -1;
    bool m_pauseSeen = false;
    double m_nextLook = 0;
    double m_nextRows = 0;
    bool m_down = false;
    double m_downSince = 0;
    Vector2 m_pointer;
    double m_nextTap = 0;
    bool m_presetDone = false;
    std::set<int> m_skip;
    std::int64_t m_shopGold = -1;
    int m_shopTaps = 0;
    std::optional<float> m_fingerX;
    std::optional<float> m_standAt;
    std::optional<float> m_planned;
    double m_nextPlan = 0;
    engine::FrameProfile m_profile;
};

// Accepts only a number that fills the whole text: "12x", "+5", an empty string and a value too
// large all fail. A minus sign parses, so callers check the sign themselves.
bool ParseInt(std::string_view text, long long* out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

const std::vector<std::string>& PolicyNames() {
    static const std::vector<std::string> names = {"standard", "novice", "idle"};
    return names;
}

const std::vector<std::string>& BuyRuleNames() {
    static const std::vector<std::string> names = {"cheapest", "firerate", "none"};
    return names;
}

// "3:10:5:2:500" gives level 3, fire rate 10, power 5, coin value 2 and 500 coins; without the
// fifth number the coins are 0. An empty part, as in "3::5:2" or after a trailing colon, is
// refused. On failure *out is left untouched.
bool ParseStartPreset(const std::string& text, StartPreset* out, std::string* error) {
    std::vector<long long> values;
    std::size_t from = 0;
    while (true) {
        const std::size_t colon = text.find(':', from);
        long long v = 0;
        if (!ParseInt(std::string_view(text).substr(
                          from, colon == std::string::npos ? std::string::npos : colon - from),
                      &v) ||
            v < 0) {
            *error =
                "expected LEVEL:FIRERATE:POWER:COIN[:COINS] of whole numbers, got '" + text + "'";
            return false;
        }
        values.push_back(v);
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    // The upper bounds also keep the first four values within int for the casts below; the coins
    // stay 64 bits wide.
    if (values.size() < 4 || values.size() > 5 || values[0] < 1 || values[1] < 1 || values[2] < 1 ||
        values[3] < 1 || values[0] > 100000 || values[1] > 200 || values[2] > 100000 ||
        values[3] > 291) {
        *error =
            "expected LEVEL:FIRERATE:POWER:COIN[:COINS] with level >= 1, fire rate 1..200, "
            "power >= 1, coin value 1..291, got '" +
            text + "'";
        return false;
    }
    out->level = static_cast<int>(values[0]);
    out->bps = static_cast<int>(values[1]);
    out->power = static_cast<int>(values[2]);
    out->coin = static_cast<int>(values[3]);
    out->gold = values.size() > 4 ? values[4] : 0;
    return true;
}

bool ValidateAgentSettings(const AgentSettings& settings, std::string* error) {
    const auto& policies = PolicyNames();
    if (std::find(policies.begin(), policies.end(), settings.policy) == policies.end()) {
        *error =
            "unknown autoplay policy '" + settings.policy + "' (known: standard, novice, idle)";
        return false;
    }
    const auto& rules = BuyRuleNames();
    if (std::find(rules.begin(), rules.end(), settings.buy) == rules.end()) {
        *error = "unknown upgrade rule '" + settings.buy + "' (known: cheapest, firerate, none)";
        return false;
    }
    if (!settings.reportPath.empty()) {
        // Opening for writing creates the file or empties an existing one. The names are checked
        // first, so a misspelt policy or rule leaves an old report as it was.
        std::ofstream probe(settings.reportPath, std::ios::trunc);
        if (!probe) {
            *error = "cannot write autoplay report '" + settings.reportPath + "'";
            return false;
        }
    }
    return true;
}

void AttachAgent(engine::Engine& engine, const AgentSettings& settings) {
    // Both hooks share ownership, so the agent and the profile inside it live as long as the
    // engine keeps either one.
    auto agent = std::make_shared<Agent>(engine, settings);
    if (!settings.reportPath.empty()) engine.SetProfile(agent->Profile());
    engine.AddHook(engine::Engine::Phase::Input, [agent](float) {
        // A named object lasts until the hook returns, so it covers every pointer event Frame
        // sends.
        engine::replay::Tape::InputSource source;  // its touches are the run's input
        agent->Frame();
    });
    engine.AddShutdownHook([agent] { agent->End(); });
}

}  // namespace autoplay
