#pragma once
// Shared pieces of the data tests: captured diagnostics, a table double, a recording
// achievement sink, and a fixture that starts every test from an empty game state.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/Defines.h"
#include "data/GameInfo.h"
#include "data/IAchievementSink.h"
#include "data/ITableLookup.h"
#include "data/OptionInfo.h"
#include "data/XEncryptionDividedNumberManager.h"
#include "engine/Log.h"
#include "support/LogCapture.h"

using LogCapture = test_support::LogCapture;

// Tables given row by row; achievement keys answer from the table of `keys` by group, and the
// group's progress seen at the moment of the lookup is recorded.
class FakeTables : public ITableLookup {
public:
    std::vector<TblCharacter> characters;
    std::map<int, TblLevelDesign> levels;
    std::map<float, TblMath> maths;
    std::map<int, std::string> keys;
    mutable std::vector<std::pair<int, std::int64_t>> lookups;  // group, coins spent then

    void AddCannon(int index, int flag, int reward = 0, int power = 0) {
        TblCharacter row;
        row.index = index;
        row.flag = flag;
        row.reward = reward;
        row.power = power;
        characters.push_back(row);
    }

    const TblCharacter* GetTblCharacter(int characterIndex) const override {
        for (const auto& row : characters)
            if (row.index == characterIndex) return &row;
        return nullptr;
    }
    const std::vector<TblCharacter>& GetAllTblCharacters() const override { return characters; }
    const TblLevelDesign* GetTblLevelDesign(int level) const override {
        const auto it = levels.find(level);
        return it == levels.end() ? nullptr : &it->second;
    }
    const TblMath* GetTblMath(float gravityPercent) const override {
        const auto it = maths.find(gravityPercent);
        return it == maths.end() ? nullptr : &it->second;
    }
    std::optional<std::string> GetAchievementkey(int group) const override {
        lookups.emplace_back(group, GameInfo::account.accumulatedCoins());
        const auto it = keys.find(group);
        if (it == keys.end()) return std::nullopt;
        return it->second;
    }
};

class RecordingSink : public IAchievementSink {
public:
    void UnlockAchievement(const std::string& achievementKey) override {
        unlocked.push_back(achievementKey);
    }
    std::vector<std::string> unlocked;
};

// Every test starts with a fresh account, an empty configuration, an empty number guard and
// the table double installed; the screen rate is the reference 1.8.
class DataTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameInfo::account = Account{};
        GameInfo::configInfo = ConfigInfo{};
        GameInfo::countryCode.clear();
        XLib::XEncryptionDividedNumberManager::Clear();
        ITableLookup::SetInstance(&tables);
        IAchievementSink::SetInstance(&sink);
        Defines::SetScreenRateSource([this] { return screenRate; });
        OptionInfo::Sound = OptionInfo::Vibration = OptionInfo::Language = 0;
    }
    void TearDown() override {
        ITableLookup::SetInstance(nullptr);
        IAchievementSink::SetInstance(nullptr);
        Defines::SetScreenRateSource(nullptr);
        XLib::XEncryptionDividedNumberManager::Clear();
    }

    // The four upgrade levels, straight into the guard as a loaded profile would put them.
    static void SetLevels(int bps, int power, int goldUpgrade, int offlineEarnings) {
        [[maybe_unused]] const UpgradeInfo loaded(bps, power, goldUpgrade, offlineEarnings);
    }

    FakeTables tables;
    RecordingSink sink;
    float screenRate = 1.8f;
};
