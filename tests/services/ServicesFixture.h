#pragma once
// One engine per test on the simulated clock, the run online with no service configured, the
// app's HTTP client in place, the device clock and the game state fresh, diagnostics captured.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/DateTime.h"
#include "data/GameInfo.h"
#include "data/ITableLookup.h"
#include "data/XEncryptionDividedNumberManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/RunSettings.h"
#include "engine/net/HttpClient.h"
#include "services/DeviceClock.h"
#include "services/Http.h"
#include "services/HttpManager.h"

namespace servicestest {

// Cannon rows only: what the offline-earnings bonus looks up.
class CannonTable : public ITableLookup {
public:
    std::vector<TblCharacter> characters;

    const TblCharacter* GetTblCharacter(int index) const override {
        for (const auto& row : characters)
            if (row.index == index) return &row;
        return nullptr;
    }
    const std::vector<TblCharacter>& GetAllTblCharacters() const override { return characters; }
    const TblLevelDesign* GetTblLevelDesign(int) const override { return nullptr; }
    const TblMath* GetTblMath(float) const override { return nullptr; }
    std::optional<std::string> GetAchievementkey(int) const override { return std::nullopt; }
};

// The instant of a UTC reading, independent of the machine's zone.
inline DateTime Utc(int year, int month, int day, int hour, int minute, int second) {
    const std::chrono::sys_days days = std::chrono::year_month_day{
        std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
        std::chrono::day(static_cast<unsigned>(day))};
    return DateTime(days) + std::chrono::hours(hour) + std::chrono::minutes(minute) +
           std::chrono::seconds(second);
}

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedSettings = engine::RunSettings::Current();
        engine::RunSettings settings = savedSettings;
        settings.offline = false;
        settings.serviceUrl.clear();
        engine::RunSettings::Set(settings);
        previousListener =
            engine::Log::SetListener([this](engine::LogLevel level, const std::string& text) {
                diagnostics.emplace_back(level, text);
            });
        engine = std::make_unique<engine::Engine>();
        Platform::HttpManager::SetHttpClient(&Platform::Http::Instance());
        Platform::DeviceClock::SetNowSource(nullptr);
        GameInfo::account = Account{};
        GameInfo::configInfo = ConfigInfo{};
        GameInfo::countryCode.clear();
        GameInfo::isEu = false;
        GameInfo::ServerTime = DateTime{};
        GameInfo::SetServerTimeElapsedSource(nullptr);
        XLib::XEncryptionDividedNumberManager::Clear();
        ITableLookup::SetInstance(&tables);
    }
    void TearDown() override {
        engine.reset();
        ITableLookup::SetInstance(nullptr);
        XLib::XEncryptionDividedNumberManager::Clear();
        Platform::DeviceClock::SetNowSource(nullptr);
        engine::RunSettings::Set(savedSettings);
        engine::Log::SetListener(std::move(previousListener));
    }

    void SetOffline(bool offline) {
        engine::RunSettings settings = engine::RunSettings::Current();
        settings.offline = offline;
        engine::RunSettings::Set(settings);
    }
    void SetServiceUrl(const std::string& url) {
        engine::RunSettings settings = engine::RunSettings::Current();
        settings.serviceUrl = url;
        engine::RunSettings::Set(settings);
    }
    // The device clock stands at `now` until changed.
    void SetDeviceClock(DateTime now) {
        deviceNow = now;
        Platform::DeviceClock::SetNowSource([this] { return deviceNow; });
    }

    // Runs frames until `done` holds, letting answers in flight arrive between frames; false
    // when it still doesn't after `maxFrames`.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 300) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine::HttpClient::Instance().WaitIdle(std::chrono::seconds(5));
            engine->RunSimulatedFrame();
        }
        return done();
    }
    // Lets every request in flight answer and its callbacks run.
    void Settle() {
        for (int i = 0; i < 3; ++i) {
            engine::HttpClient::Instance().WaitIdle(std::chrono::seconds(5));
            engine->RunFrames(2);
        }
    }

    bool Logged(const std::string& text) const {
        for (const auto& [level, line] : diagnostics)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    engine::RunSettings savedSettings;
    engine::Log::Listener previousListener;
    std::vector<std::pair<engine::LogLevel, std::string>> diagnostics;
    CannonTable tables;
    DateTime deviceNow{};
    std::unique_ptr<engine::Engine> engine;
};

}  // namespace servicestest
