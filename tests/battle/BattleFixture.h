#pragma once
// An engine per test on the simulated clock with the shipped assets and tables, the engine's
// and the battle's template types registered, the game state emptied before and after, and
// the diagnostics of the test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/BattleComponents.h"
#include "data/GameInfo.h"
#include "data/OptionInfo.h"
#include "data/PlayerInfo.h"
#include "data/TableManager.h"
#include "data/XEncryptionDividedNumberManager.h"
#include "engine/BuiltinComponents.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/assets/AssetStore.h"
#include "support/LogCapture.h"

namespace battle_test {

using LogCapture = test_support::LogCapture;

class BattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGame();
        engine::RegisterBuiltinComponents();
        RegisterBattleComponents();
        engine = std::make_unique<engine::Engine>();
        ASSERT_TRUE(engine::AssetStore::Instance().SetRoot(engine::AssetStore::DefaultRoot()));
        // The intro makes the battle's pools once every table is in; so do the tests.
        TableManager::FirstLoadTableAsync();
        Settle();
        GameInfo::configInfo.balance.selectedConfig.idHpConfig = 1;
        TableManager::LoadTableAsync();
        Settle();
        ASSERT_TRUE(TableManager::isFirstDone() && TableManager::isDone()) << log.Problems();
        NewPlayer();
        log.Clear();
    }
    void TearDown() override {
        TableManager::Reset();
        engine.reset();
        ResetGame();
    }

    static void ResetGame() {
        TableManager::Reset();
        GameInfo::account = Account{};
        GameInfo::configInfo = ConfigInfo{};
        OptionInfo::Language = 0;
        XLib::XEncryptionDividedNumberManager::Clear();
    }

    // A new player's profile: level 1 with the first cannon and background, every upgrade at 1.
    static void NewPlayer() {
        PlayerInfo& player = GameInfo::account.playerInfo;
        player.level = 1;
        player.characterIndex = 1;
        player.backgroundIndex = 1;
        player.upgradeInfo = UpgradeInfo(1, 1, 1, 1);
    }

    // Lets the store answer what was asked, then runs the frames that deliver it.
    void Settle() {
        for (int i = 0; i < 4; ++i) {
            engine::AssetStore::Instance().WaitIdle();
            engine->RunSimulatedFrame();
        }
    }

    LogCapture log;  // declared first: outlives the engine's shutdown messages
    std::unique_ptr<engine::Engine> engine;
};

}  // namespace battle_test
