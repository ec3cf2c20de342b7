#pragma once
// The games service stand-in's records: unlocked achievements and best scores per player
// account and leaderboard, in SQLite (<dataDir>/games/games.db, WAL, synchronous=FULL), so a
// report is durable when the call returns. Every query is a prepared statement. Main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Sqlite.h"

namespace sdk::games {

class GamesStore {
public:
    // Opens (creating) the database; null with a reason when it can't be used.
    static std::unique_ptr<GamesStore> Open(const std::string& path, std::string* error);
    GamesStore(const GamesStore&) = delete;
    GamesStore& operator=(const GamesStore&) = delete;

    struct Unlocked {
        std::string achievement;
        std::int64_t unlockedAt = 0;  // Unix seconds
    };

    // True when this call unlocked it, false when it already was; none when the write failed.
    std::optional<bool> Unlock(const std::string& account, const std::string& achievement,
                               std::int64_t now);
    // Keeps the higher of the stored best and `score`. The best afterwards and whether `score`
    // became it; none when the write failed.
    struct ScoreOutcome {
        std::int64_t best = 0;
        bool improved = false;
    };
    std::optional<ScoreOutcome> ReportScore(const std::string& account,
                                            const std::string& leaderboard, std::int64_t score,
                                            std::int64_t now);

    // None when the read failed.
    std::optional<std::vector<Unlocked>> UnlockedAchievements(const std::string& account);
    struct Best {
        std::string leaderboard;
        std::int64_t best = 0;
    };
    // Every board the account has a score on, by board id.
    std::optional<std::vector<Best>> BestScores(const std::string& account);
    // The inner none: no score on that board yet.
    std::optional<std::optional<std::int64_t>> BestScore(const std::string& account,
                                                         const std::string& leaderboard);

private:
    GamesStore() = default;
    std::string Message() const;
    // Every (text, integer) row `statement` gives for the account, in its order; none, with a
    // diagnostic naming `what`, when the read fails.
    template <class Row>
    std::optional<std::vector<Row>> ReadAccountRows(engine::sqlite::Statement& statement,
                                                    const std::string& account, const char* what);

    // The connection first: the statements are finalized before it closes.
    engine::sqlite::Db m_db;
    engine::sqlite::Statement m_unlock;
    engine::sqlite::Statement m_upsertScore;
    engine::sqlite::Statement m_bestScore;
    engine::sqlite::Statement m_unlocked;
    engine::sqlite::Statement m_bestScores;
};

}  // namespace sdk::games
