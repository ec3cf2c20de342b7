#pragma once
// Everything the game remembers between runs. The profile lives twice: in the encrypted
// preference store ("playerData") and in the cloud database under "app/users/<uid>"; the
// configuration comes from "app/config"; options and a few flags live in the plain store.
//
// Loads decide between the cloud profile and the device's copy; saves write the device first,
// then send the cloud write without waiting (the backend keeps it on the device until it is
// taken). Both stores commit every write durably before the call returns, so a process killed
// at any moment leaves the old or the new profile, never a part of one. Main thread only.
#include <functional>
#include <optional>
#include <string>

#include "data/AppsFlyerData.h"
#include "data/OptionInfo.h"
#include "data/PlayerInfo.h"

namespace engine {
class EncryptedPrefs;
class PrefsStore;
}  // namespace engine

class LocalDataStorage {
public:
    // --- Encrypted store keys ---
    static constexpr const char* kPlayerDataKey = "playerData";
    static constexpr const char* kConfigDataKey = "configData";
    // --- Plain store keys ---
    static constexpr const char* kOptionDataKey = "optionData";
    static constexpr const char* kTapKey = "tapkey";
    static constexpr const char* kUpAdsKey = "upads";
    static constexpr const char* kReviewKey = "review";
    static constexpr const char* kCannonRandomUseKey = "cru";
    static constexpr const char* kBackgroundRandomUseKey = "bru";
    static constexpr const char* kTutorialsKey = "tuto";
    // --- Cloud paths ---
    static constexpr const char* kUsersPath = "app/users/";
    // The configuration the game ships (relative to the asset folder): the one in force when
    // the cloud holds none, and the seed of a backend the game runs inside itself.
    static constexpr const char* kShippedConfigAsset = "config/app-config.json";
    static constexpr const char* kAppsFlyerChild = "/appsFlyerData";
    static constexpr const char* kConfigPath = "app/config";

    // Opens both stores in the run's data folder and hands the encrypted one its five cipher
    // key texts from the settings. Runs first at start-up; a second call reopens them.
    static void Initialize();
    // Closes both stores (tests, tools); the next use needs Initialize again.
    static void Close();
    // The stores; memory-only ones, reported, when used before Initialize.
    static engine::PrefsStore& PlainStore();
    static engine::EncryptedPrefs& EncryptedStore();
    // A profile was saved on this device.
    static bool HasPlayerData();

    // --- Plain store flags ---
    static int UpgradeTapKey();  // last open tab of the upgrade screen, default 0
    static void set_UpgradeTapKey(int value);
    static int UpgradeAdsCurrentLevel();  // 1: the free-upgrade offer is used up, default 0
    static void set_UpgradeAdsCurrentLevel(int value);
    static int ReviewOpen();  // 1 once the review prompt was accepted, default 0
    static void set_ReviewOpen(int value);
    static int CannonRandomUse();  // 0: random owned cannon each level; 1 (default): keep
    static void set_CannonRandomUse(int value);
    static int BackgroundRandomUse();  // 0 (default): random selected background; 1: keep
    static void set_BackgroundRandomUse(int value);
    static int Tutorials();  // 1 once the upgrade tutorial is done, default 0
    static void set_Tutorials(int value);
    // The new cannon i was seen in the shop: its decimal key holds i (0 before).
    static void SaveUpdateSelectedCannons(int i);
    static int GetUpdateSelectedCannons(int i);

    // Loads or creates the profile of `uid`. `OnCompleted` runs once when the cloud read
    // succeeded; after a failed read it never runs (the failure is reported to analytics).
    static void LoadPlayerData(const std::string& uid, std::function<void()> OnCompleted);
    // Loads the configuration; `OnCompleted` runs only when the read succeeded with data.
    static void LoadConfigData(std::function<void()> OnCompleted);
    // The player's test group (drawn for a new player) and its configuration in force.
    static void UpdateConfigData();
    // A server-wide configIndex 1, 2 or 3 forces configuration A, B or C for everyone.
    static void InitializeConfigData();

    // Saves the profile on the device, then sends it to "app/users/<uid>".
    static void SavePlayerData(const std::string& uid);
    static void SaveAppsFlyerData(const std::string& uid, const AppsFlyerData& data);

    // A new profile with the starting values (loads the number guard with levels 1).
    static PlayerInfo GetNewPlayerData();
    // Builds, stores, writes and installs a new profile; marks the player as new.
    static void OnCreateNewUserDate();

    static void SaveOptionData();
    // The stored options unless `isNewUser` or none are stored (or they don't parse): then
    // sound on, vibration on and the device's language. Either way they are put in force.
    static OptionData LoadOptionData(bool isNewUser);

    // The same account: equal gold and equal sum of the four upgrade levels.
    static bool IsSameAccount(const PlayerInfo& cloud, const PlayerInfo& local);
    // Makes test configuration 'A', 'B' or 'C' the selected one of both balance and ads.
    static void SelectTestConfig(char group);

private:
    static void WriteProfile(const std::string& uid, const std::string& json);
    static std::optional<PlayerInfo> LocalProfile();
    static void InstallProfile(const PlayerInfo& profile);
};
