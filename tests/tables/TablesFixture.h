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

namespace tables_test {

// Every diagnostic while alive.
class LogCapture {
public:
    LogCapture() {
        _previous = engine::Log::SetListener(
            [this](engine::LogLevel level, const std::string& m) { lines.emplace_back(level, m); });
    }
    ~LogCapture() { engine::Log::SetListener(std::move(_previous)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    int Count(const std::string& part) const {
        int n = 0;
        for (const auto& line : lines) n += line.second.find(part) != std::string::npos;
        return n;
    }
    bool Contains(const std::string& part) const { return Count(part) > 0; }
    // Warnings and errors, one a line, for a failure message.
    std::string Problems() const {
        std::string out;
        for (const auto& [level, message] : lines)
            if (level != engine::LogLevel::Info) out += message + "\n";
        return out;
    }
    void Clear() { lines.clear(); }

    std::vector<std::pair<engine::LogLevel, std::string>> lines;

private:
    engine::Log::Listener _previous;
};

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
