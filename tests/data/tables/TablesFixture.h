#pragma once
// An engine per test on the simulated clock, the table manager and the game state emptied
// before and after, the diagnostics of the test, and loading both table phases.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/GameInfo.h"
#include "data/OptionInfo.h"
#include "data/PlayerInfo.h"
#include "data/TableManager.h"
#include "data/XEncryptionDividedNumberManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/assets/AssetStore.h"
#include "support/LogCapture.h"

namespace tables_test {

using LogCapture = test_support::LogCapture;

class TablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGame();
        engine = std::make_unique<engine::Engine>();
        ASSERT_TRUE(engine::AssetStore::Instance().SetRoot(engine::AssetStore::DefaultRoot()));
    }
    void TearDown() override {
        TableManager::Reset();
        engine.reset();
        ResetGame();
        engine::AssetStore::Instance().SetRoot(engine::AssetStore::DefaultRoot());
    }

    static void ResetGame() {
        TableManager::Reset();
        TableManager::SetLanguageFonts(nullptr);
        TableManager::SetSystemLanguageSource(nullptr);
        GameInfo::account = Account{};
        GameInfo::configInfo = ConfigInfo{};
        OptionInfo::Language = 0;
        XLib::XEncryptionDividedNumberManager::Clear();
    }

    // Lets the store answer what was asked, then runs the frames that deliver it.
    void Settle() {
        for (int i = 0; i < 4; ++i) {
            engine::AssetStore::Instance().WaitIdle();
            engine->RunSimulatedFrame();
        }
    }

    // Both phases, the health-order table of configuration `idHpConfig`.
    void LoadBothPhases(int idHpConfig = 1) {
        TableManager::FirstLoadTableAsync();
        Settle();
        GameInfo::configInfo.balance.selectedConfig.idHpConfig = idHpConfig;
        TableManager::LoadTableAsync();
        Settle();
    }

    // A new player's upgrade levels in the number guard, as a loaded profile puts them.
    static void NewPlayerLevels() { [[maybe_unused]] const UpgradeInfo loaded(1, 1, 1, 1); }

    LogCapture log;  // declared first: outlives the engine's shutdown messages
    std::unique_ptr<engine::Engine> engine;
};

}  // namespace tables_test
