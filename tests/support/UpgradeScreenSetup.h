#pragma once
// The player the upgrade screen is opened for, the device keys its profile is sealed with, and
// which of its action buttons shows; shared by the tests that open that screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "data/PlayerInfo.h"
#include "data/Settings.h"
#include "engine/GameObject.h"

namespace test_support {

// Seals the device store with keys of the test's own ("u" gives u1u1u1u1 … u5u5u5u5), so no
// other test's profile opens; returns the settings to put back at the end.
inline Settings UseDeviceKeys(const std::string& tag) {
    Settings saved = Settings::Current();
    Settings settings = saved;
    const auto key = [&tag](char n) {
        const std::string half = tag + n;
        return half + half + half + half;
    };
    settings.prefsCipherKey1 = key('1');
    settings.prefsCipherKey2 = key('2');
    settings.prefsCipherKey3 = key('3');
    settings.prefsCipherKey4 = key('4');
    settings.prefsCipherKey5 = key('5');
    Settings::Set(settings);
    LocalDataStorage::Close();
    return saved;
}

// A player at `level` with `gold`, the upgrade levels (with their number guard) and one cannon.
inline void SetUpgradePlayer(int level, std::int64_t gold, const UpgradeInfo& levels,
                             int cannon = 1) {
    Account& account = GameInfo::account;
    account.set_level(level);
    account.playerInfo.gold = gold;
    account.playerInfo.characterIndex = cannon;
    account.playerInfo.skins = {1};
    account.playerInfo.upgradeInfo = levels;
    levels.LoadNumberGuard();
}

// Which of the screen's three action buttons shows: "buy", "disabled", "free" (or a mix,
// wrongly).
inline std::string ShownUpgradeAction(engine::GameObject* screen) {
    std::string shown;
    if (!screen) return shown;
    for (const auto& [path, name] :
         {std::pair{"Button_Upgrade", "buy"}, std::pair{"Button_UpgradeDisable", "disabled"},
          std::pair{"Button_UpgradeADS", "free"}}) {
        engine::GameObject* part = screen->Find(path);
        EXPECT_NE(part, nullptr) << path;
        if (part && part->activeSelf()) shown += name;
    }
    return shown;
}

}  // namespace test_support
