/*
 * Turns a stream of observations into JSON lines by comparing each one with the last. Update keeps
 * the clock, gold and upgrade levels current on every call, and acts on attempts only when the
 * flow's name changes. Its members carry an open attempt from its first play state to EndAttempt,
 * which writes it and raises the counts that End reports.
 */
#include "autoplay/Recorder.h"

#include <nlohmann/json.hpp>

#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"

namespace autoplay {

namespace {

bool Playing(const std::string& flow) {
    return flow == "ScenePlayStatePlay" || flow == "ScenePlayStateRetry";
}

}  // namespace

Recorder::Recorder(const std::string& path) {
    // With an empty path the stream stays closed and Write drops its lines, while the counting
    // goes on as usual.
    if (!path.empty()) m_out.open(path, std::ios::trunc);
}

void Recorder::Write(const std::string& line) {
    if (!m_out.is_open()) return;
    m_out << line << '\n';
    m_out.flush();  // the simulator follows the file while the run goes on
}

// The values go into the live account first, since the save call is handed nothing but the uid.
void Recorder::ApplyPreset(const StartPreset& preset) {
    Account& account = GameInfo::account;
    account.set_level(preset.level);
    account.set_bps(preset.bps);
    account.set_power(preset.power);
    account.set_goldUpgrade(preset.coin);
    account.set_gold(preset.gold);
    LocalDataStorage::SavePlayerData(account.uid);
}

void Recorder::EndAttempt(const Observation& o, bool cleared) {
    m_inAttempt = false;
    ++m_attempts;
    if (cleared) ++m_clears;
    const Account& account = GameInfo::account;
    // nlohmann::json makes an object of a list whose elements are all pairs led by a string, and
    // arrays of the inner lists of four numbers. The level is the one noted at the start, as the
    // account may have moved on after a clear.
    nlohmann::json line = {
        {"kind", "attempt"},
        {"n", m_attempts},
        {"level", m_level},
        {"result", cleared ? "clear" : "fail"},
        {"continues", m_continues},
        {"play", m_play},
        {"start", m_start},
        {"coins", m_earned},
        {"bursts", account.GetBallDestroyCount() - m_burstsAtStart},
        {"gold", o.gold},
        {"upgrades",
         {o.upgrades[0].level, o.upgrades[1].level, o.upgrades[2].level, o.upgrades[3].level}},
        {"startUpgrades",
         {m_startUpgrades[0], m_startUpgrades[1], m_startUpgrades[2], m_startUpgrades[3]}},
    };
    Write(line.dump());
}

void Recorder::Update(const Observation& o) {
    const double dt = m_lastTime > 0 ? o.time - m_lastTime : 0;
    m_lastTime = o.time;
    // m_flow still names the previous state here, so the interval is charged to the state it began
    // in. Moving this below the flow update would shift a frame of play at both ends of an
    // attempt.
    if (Playing(m_flow)) m_play += dt;

    // Coins earned count toward the attempt that is running or just ended (the clear's coins
    // are picked up after the last burst).
    const std::int64_t before = m_lastGold;
    // The -1 start value keeps the opening balance from counting as earnings. A drop in gold is
    // spending and is ignored: 20 to 34 adds 14, then 34 to 33 adds nothing.
    if (m_lastGold >= 0 && o.gold > m_lastGold) m_earned += o.gold - m_lastGold;
    m_lastGold = o.gold;

    for (int tab = 0; tab < 4; ++tab) {
        // Level 0 means not seen yet, so the first observation sets the baseline and reports no
        // purchase. The price is the fall in gold since the last call, such as 14 - 13 = 1.
        if (m_upgradeLevels[tab] != 0 && o.upgrades[tab].level > m_upgradeLevels[tab]) {
            nlohmann::json line = {{"kind", "purchase"},
                                   {"t", o.time},
                                   {"level", o.level},
                                   {"upgrade", tab},
                                   {"to", o.upgrades[tab].level},
                                   {"price", before >= 0 ? before - o.gold : 0},
                                   {"gold", o.gold}};
            Write(line.dump());
        }
        m_upgradeLevels[tab] = o.upgrades[tab].level;
    }

    if (o.flow == m_flow) return;
    const std::string previous = m_flow;
    m_flow = o.flow;
    // Coming back to play from a continue finds m_inAttempt still set, so the level, start and
    // totals of the same attempt are kept.
    if (o.flow == "ScenePlayStatePlay" && !m_inAttempt) {
        m_inAttempt = true;
        m_level = o.level;
        m_continues = 0;
        m_start = o.time;
        m_play = 0;
        m_earned = 0;
        m_burstsAtStart = GameInfo::account.GetBallDestroyCount();
        for (int tab = 0; tab < 4; ++tab) m_startUpgrades[tab] = o.upgrades[tab].level;
    } else if (o.flow == "ScenePlayStateRetry") {
        ++m_continues;
    } else if (o.flow == "ScenePlayStateSuccess" && m_inAttempt) {
        m_pendingClear = true;
    } else if (o.flow == "ScenePlayStateLobby" && m_inAttempt && previous == "ScenePlayStateFail") {
        // A failure is final only once the lobby follows it directly; a continue leads to the
        // retry state instead and leaves the attempt open.
        EndAttempt(o, false);
    }
    // A clear is written once the results are through, with the coins picked up after it.
    if (m_pendingClear && o.flow != "ScenePlayStateSuccess") {
        m_pendingClear = false;
        EndAttempt(o, true);
    }
}

void Recorder::End(double time, const engine::FrameProfile& profile) {
    // Counts from the recorder's construction, when m_wallStart was set.
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wallStart).count();
    nlohmann::json line = {{"kind", "summary"},
                           {"t", time},
                           {"attempts", m_attempts},
                           {"clears", m_clears},
                           {"level", GameInfo::account.level()},
                           {"gold", GameInfo::account.GetGold()},
                           {"wall", wall},
                           {"physics", profile.physics},
                           {"logic", profile.logic},
                           {"agent", profile.input}};
    Write(line.dump());
}

}  // namespace autoplay
