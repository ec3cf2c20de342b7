/*
 * Keeps the player's profile, flags, options and configuration on the device, and mirrors the
 * profile to the cloud through IStorageLinks. Initialize opens two stores: a plain one for flags
 * and options, an encrypted one for the profile and the cloud's configuration text. Loading a
 * profile weighs the cloud copy against the device copy, then puts one in GameInfo::account;
 * saving runs the other way, from the account and the number guard to the encrypted store and then
 * the cloud. The configuration goes to GameInfo::configInfo, and choosing a test group by the
 * stored identifier needs the profile to be loaded as well.
 */
#include "data/LocalDataStorage.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

#include "data/GameInfo.h"
#include "data/IStorageLinks.h"
#include "data/JsonHelper.h"
#include "data/Settings.h"
#include "data/SystemLanguage.h"
#include "data/XEncryptionDividedNumberManager.h"
#include "engine/RunSettings.h"
#include "engine/Trace.h"
#include "engine/assets/AssetStore.h"
#include "engine/prefs/DeviceKey.h"
#include "engine/prefs/EncryptedPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"

namespace {

using XLib::XEncryptionDividedNumberManager;

// The static sits inside a function so that it is constructed on first use, whatever the order of
// static initialisation. The pointer is null before Initialize and after Close.
std::unique_ptr<engine::PrefsStore>& Plain() {
    static std::unique_ptr<engine::PrefsStore> store;
    return store;
}

std::unique_ptr<engine::EncryptedPrefs>& Sealed() {
    static std::unique_ptr<engine::EncryptedPrefs> store;
    return store;
}

// An absent value and the JSON text null both mean an empty path, so neither is mistaken for a
// damaged profile or configuration.
bool IsNoData(const std::optional<std::string>& json) {
    return !json || *json == "null";
}

// The guard's level, or the profile's stored one while the guard has never been loaded (a
// save must not turn unknown levels into zeros).
int GuardedLevel(std::string_view key, int stored) {
    // Example: with 7 stored in the profile, a guard without this key gives 7, while a guard
    // holding 8 gives 8.
    return XEncryptionDividedNumberManager::HasKey(key) ? XEncryptionDividedNumberManager::Get(key)
                                                        : stored;
}

}  // namespace

// --- Stores ---

void LocalDataStorage::Initialize() {
    // Closed first: one store per file in a process.
    Close();
    Plain() = std::make_unique<engine::PrefsStore>(engine::PrefsStore::OpenInDataFolder());
    Sealed() = std::make_unique<engine::EncryptedPrefs>(engine::EncryptedPrefs::OpenInDataFolder());
    // The device's own key seals the store; the shipped key texts only open what an earlier
    // version sealed under them, which moves to the device key here.
    const engine::EncryptedPrefs::KeyTexts shipped = Settings::Current().PrefsCipherKeys();
    const std::string& dataDir = engine::RunSettings::Current().dataDir;
    std::optional<engine::DeviceKey> device;
    // Without a data folder no device key is obtained, and the store is opened with the shipped
    // key texts further down.
    if (!dataDir.empty()) device = engine::DeviceKey::Obtain(dataDir);
    // The short circuit matters: a missing device key and a store that refuses it both lead to the
    // shipped keys in the else branch.
    if (device && Sealed()->Initialize(device->key)) {
        // A single empty key text is enough to skip the move, because the shipped texts are handed
        // over as a set.
        if (std::none_of(shipped.begin(), shipped.end(), [](auto& t) { return t.empty(); }))
            Sealed()->Reseal(shipped);
    } else if (!Sealed()->Initialize(shipped)) {
        MnDebug::LogError("[LocalDataStorage] The encrypted store has no usable cipher keys.");
    }
}

// This destroys the stores, so references obtained earlier from PlainStore or EncryptedStore
// dangle afterwards.
void LocalDataStorage::Close() {
    Plain().reset();
    Sealed().reset();
}

engine::PrefsStore& LocalDataStorage::PlainStore() {
    // The in-memory store stays in place until Initialize or Close, so the error is logged when it
    // is created and not at every access.
    if (!Plain()) {
        MnDebug::LogError("[LocalDataStorage] Used before Initialize; values stay in memory.");
        Plain() = std::make_unique<engine::PrefsStore>(engine::PrefsStore::InMemory());
    }
    return *Plain();
}

engine::EncryptedPrefs& LocalDataStorage::EncryptedStore() {
    if (!Sealed()) {
        MnDebug::LogError("[LocalDataStorage] Used before Initialize; values stay in memory.");
        Sealed() = std::make_unique<engine::EncryptedPrefs>(engine::EncryptedPrefs::InMemory());
        // The fallback goes straight to the shipped key texts and never asks for a device key, as
        // nothing in it reaches a file.
        Sealed()->Initialize(Settings::Current().PrefsCipherKeys());
    }
    return *Sealed();
}

// Tests only that the key exists. A profile that is present but unreadable still counts here;
// LocalProfile is what tries to parse it.
bool LocalDataStorage::HasPlayerData() {
    return EncryptedStore().HasKey(kPlayerDataKey);
}

// --- Flags ---

int LocalDataStorage::UpgradeTapKey() {
    return PlainStore().GetInt(kTapKey, 0);
}
void LocalDataStorage::set_UpgradeTapKey(int value) {
    PlainStore().SetInt(kTapKey, value);
}
int LocalDataStorage::UpgradeAdsCurrentLevel() {
    return PlainStore().GetInt(kUpAdsKey, 0);
}
void LocalDataStorage::set_UpgradeAdsCurrentLevel(int value) {
    PlainStore().SetInt(kUpAdsKey, value);
}
int LocalDataStorage::ReviewOpen() {
    return PlainStore().GetInt(kReviewKey, 0);
}
void LocalDataStorage::set_ReviewOpen(int value) {
    PlainStore().SetInt(kReviewKey, value);
}
int LocalDataStorage::CannonRandomUse() {
    // An unset key reads as 1 here, whereas the other flags start at 0.
    return PlainStore().GetInt(kCannonRandomUseKey, 1);
}
void LocalDataStorage::set_CannonRandomUse(int value) {
    PlainStore().SetInt(kCannonRandomUseKey, value);
}
int LocalDataStorage::BackgroundRandomUse() {
    return PlainStore().GetInt(kBackgroundRandomUseKey, 0);
}
void LocalDataStorage::set_BackgroundRandomUse(int value) {
    PlainStore().SetInt(kBackgroundRandomUseKey, value);
}
int LocalDataStorage::Tutorials() {
    return PlainStore().GetInt(kTutorialsKey, 0);
}
void LocalDataStorage::set_Tutorials(int value) {
    PlainStore().SetInt(kTutorialsKey, value);
}
void LocalDataStorage::SaveUpdateSelectedCannons(int i) {
    // The index serves as both key and value: saving 7 stores 7 under "7", and reading 7 back
    // gives 7, or 0 if it was never saved. Index 0 reads as 0 either way.
    PlainStore().SetInt(std::to_string(i), i);
}
int LocalDataStorage::GetUpdateSelectedCannons(int i) {
    return PlainStore().GetInt(std::to_string(i), 0);
}

// --- Profile ---

bool LocalDataStorage::IsSameAccount(const PlayerInfo& cloud, const PlayerInfo& local) {
    // Only gold and the upgrade sum are compared. Profiles that differ in scores, dates or owned
    // cannons alone count as the same account, and LoadPlayerData then installs the cloud's copy.
    return cloud.gold == local.gold && cloud.upgradeInfo.GetSum() == local.upgradeInfo.GetSum();
}

// No saved profile and an unreadable one both give nullopt, so LoadPlayerData treats them alike;
// only the unreadable one is logged.
std::optional<PlayerInfo> LocalDataStorage::LocalProfile() {
    if (!HasPlayerData()) return std::nullopt;
    std::optional<PlayerInfo> local =
        PlayerInfo::FromJson(EncryptedStore().GetString(kPlayerDataKey));
    if (!local) MnDebug::LogError("[LocalDataStorage] The saved profile can't be read.");
    return local;
}

// Profile and guard have to change together. SavePlayerData prefers the guard's upgrade levels to
// the profile's, so a profile installed without this step would be saved with the previous levels.
void LocalDataStorage::InstallProfile(const PlayerInfo& profile) {
    GameInfo::account.playerInfo = profile;
    profile.upgradeInfo.LoadNumberGuard();
}

void LocalDataStorage::WriteProfile(const std::string& uid, const std::string& json) {
    // Emitted before the checks below, so the trace shows every attempt to save, including those
    // that stay on the device.
    engine::Trace::Emit("save", {{"uid", uid}});
    // With an empty uid the path would be the bare users prefix, and Write replaces whatever its
    // path holds.
    if (uid.empty()) {
        MnDebug::LogError("[LocalDataStorage] No user id: the profile is kept on the device only.");
        return;
    }
    IStorageLinks& links = IStorageLinks::Instance();
    if (links.HasCloud())
        links.Write(kUsersPath + uid, json);
    else
        MnDebug::LogError(
            "[LocalDataStorage] No database: the profile is kept on the device only.");
}

// OnCompleted runs only once a profile is in force. A missing cloud, a read fault, or an
// unreadable cloud profile with no readable local one ends the load without calling it.
void LocalDataStorage::LoadPlayerData(const std::string& uid, std::function<void()> OnCompleted) {
    IStorageLinks& links = IStorageLinks::Instance();
    if (!links.HasCloud()) {
        MnDebug::LogError("[LocalDataStorage] LoadPlayerData: the backend has not started.");
        return;
    }
    // The answer comes on a later frame, after this function has returned, so the callback owns
    // its copy of uid and the moved OnCompleted.
    links.ReadKeptSynced(kUsersPath + uid, [uid, OnCompleted = std::move(OnCompleted)](
                                               const std::optional<std::string>& json,
                                               IStorageLinks::ReadStatus status) {
        // Fetched again instead of captured, since other links may have been installed between the
        // request and the answer.
        IStorageLinks& events = IStorageLinks::Instance();
        if (status == IStorageLinks::ReadStatus::Fault) {
            events.AccountPermission(uid, false);
            return;
        }
        // From here the two copies decide. Only a local one is restored to the cloud, neither
        // means a new player, two that differ raise isDifferentAccount, and otherwise the cloud's
        // copy is installed.
        const std::optional<PlayerInfo> local = LocalProfile();
        std::optional<PlayerInfo> cloud;
        if (!IsNoData(json)) {
            cloud = PlayerInfo::FromJson(*json);
            // An unreadable cloud profile stops the load only when the device has none to offer.
            // With a readable local copy, cloud stays empty and the restore branch below
            // overwrites the damaged node.
            if (!cloud && !local) {
                // Never replaced by a new profile: the node may still be repaired.
                MnDebug::LogError("[LocalDataStorage] The cloud profile can't be read. uid : " +
                                  uid);
                events.AccountPermission(uid, false);
                return;
            }
        }

        if (!cloud && local) {
            // The cloud has no readable profile but this device has one: keep the player's
            // progress and put it back in the cloud, rather than wiping it for a new one.
            MnDebug::LogWarning(
                "[LocalDataStorage] No cloud profile; the device's is restored. uid : " + uid);
            GameInfo::isDifferentAccount = false;
            InstallProfile(*local);
            // Sends the stored text exactly as the device holds it, without a round trip through
            // PlayerInfo.
            WriteProfile(uid, EncryptedStore().GetString(kPlayerDataKey));
            LoadOptionData(false);
            events.AccountCheck(uid, false);
            events.AccountPermission(uid, true);
            if (OnCompleted) OnCompleted();
            return;
        }

        if (!cloud) {
            // Wiping has to come before OnCreateNewUserDate, which writes the new profile into the
            // encrypted store. Flags, options and a kept configuration text go as well, so nothing
            // of an earlier player carries over.
            PlainStore().DeleteAll();
            EncryptedStore().DeleteAll();
            OnCreateNewUserDate();
            LoadOptionData(true);
            events.SignedUp(uid, "Google");
            events.AccountCheck(uid, true);
            events.AccountPermission(uid, true);
            events.FirstOpen();
            if (OnCompleted) OnCompleted();
            return;
        }

        if (local && !IsSameAccount(*cloud, *local)) {
            // No account event is sent in this branch, yet OnCompleted still runs, so the code
            // behind it has to look at isDifferentAccount before treating the profile as settled.
            GameInfo::isDifferentAccount = true;
            GameInfo::account.PlayerInfoInLocal = *local;
            // The guard follows the profile in force until the player chooses, so that a save
            // in between never writes levels of another profile (or none).
            InstallProfile(*cloud);
            LoadOptionData(false);
            if (OnCompleted) OnCompleted();
            return;
        }

        // Reached when the device has no readable profile or agrees with the cloud. The encrypted
        // store is not written here; the device's copy follows at the next SavePlayerData.
        GameInfo::isDifferentAccount = false;
        InstallProfile(*cloud);
        LoadOptionData(false);
        events.AccountCheck(uid, false);
        events.AccountPermission(uid, true);
        if (OnCompleted) OnCompleted();
    });
}

PlayerInfo LocalDataStorage::GetNewPlayerData() {
    PlayerInfo info;
    info.level = 1;
    info.upgradeInfo = UpgradeInfo(1, 1, 1, 1);
    info.gold = 1;
    info.extraLife = 3;
    info.characterIndex = 1;
    info.backgroundIndex = 1;
    // Three clocks are used: the links' clock for registration, the device's for the start of
    // play, and the counted server time for the last play date.
    info.registedDate = DateTimeText::Format(IStorageLinks::Instance().CurrentTime());
    info.startPlayDate = DateTimeText::Format(GameInfo::GetNowTime());
    info.lastPlayDate = DateTimeText::Format(GameInfo::GetServerTime());
    info.accTime = 0;
    info.gdpr = 0;
    // "none" marks a player without a test group, and it is the one value for which
    // UpdateConfigData draws a group.
    info.configidentifier = "none";
    info.continueDay = 1;
    info.countryCode = GameInfo::countryCode;
    // Has to contain characterIndex, set to 1 above, so that the selected cannon is an owned one.
    info.cannons = {1};
    info.skins = {1};
    info.selectedSkins = {1};
    return info;
}

void LocalDataStorage::OnCreateNewUserDate() {
    PlayerInfo info = GetNewPlayerData();
    const std::string json = info.ToJson();
    EncryptedStore().SetString(kPlayerDataKey, json);
    // The uid is taken from GameInfo::account, not from LoadPlayerData's argument, so it must be
    // set before the load starts.
    WriteProfile(GameInfo::account.uid, json);
    GameInfo::account.playerInfo = std::move(info);
    GameInfo::isNewUser = true;
}

void LocalDataStorage::SavePlayerData(const std::string& uid) {
    Account& account = GameInfo::account;
    PlayerInfo& profile = account.playerInfo;

    // Plain local clock time, so time spent paused counts too. A timer never started (or a
    // clock set back) adds nothing instead of decades or a negative amount.
    const DateTime now = GameInfo::GetNowTime();
    double increment = 0;
    if (account.gameAcctimer != DateTime{} && now > account.gameAcctimer)
        increment = std::chrono::duration<double>(now - account.gameAcctimer).count();
    // Restarting the timer at each save keeps the intervals from overlapping: started at 10:00:00
    // and saved at 10:05:00 and 10:07:00, it adds 300 seconds, then 120.
    account.gameAcctimer = now;

    // Copied before Set, which rewrites the profile; the original text would otherwise be gone
    // when it has to be put back below.
    const std::string registedText = profile.registedDate;
    const std::optional<DateTime> registed = DateTimeText::Parse(registedText);
    const UpgradeInfo stored = profile.upgradeInfo;
    // Upgrade levels come from the guard, while level, gold, lives and scores go through the
    // account's accessors. Passing currentConfigIndex is how a group drawn by UpdateConfigData
    // gets into the profile.
    profile.Set(
        account.level(), GuardedLevel(UpgradeInfo::kBpsKey, stored.bps),
        GuardedLevel(UpgradeInfo::kPowerKey, stored.power),
        GuardedLevel(UpgradeInfo::kGoldUpgradeKey, stored.goldUpgrade), account.gold(),
        account.extraLife(), GuardedLevel(UpgradeInfo::kOfflineEarningsKey, stored.offlineEarnings),
        profile.characterIndex, profile.backgroundIndex, account.bestScore(), account.dailyScore(),
        registed.value_or(DateTime{}), account.startDateTime, GameInfo::GetServerTime(), increment,
        profile.gamePlayInfo.playCount, profile.gamePlayInfo.ballDestroyCount, profile.gdpr,
        GameInfo::configInfo.currentConfigIndex, profile.gamePlayInfo.dropCoinAccumulated,
        profile.gamePlayInfo.accumulatedCoins, profile.continueDay, GameInfo::countryCode,
        profile.cannons, profile.skins, profile.selectedSkins);
    // A registration date that doesn't parse is kept as it was, not replaced by the epoch.
    if (!registed) profile.registedDate = registedText;

    // One text goes to both the device and the cloud, so the two copies agree when the next load
    // compares them.
    const std::string json = profile.ToJson();
    // A failed device write is logged but doesn't stop the save, so the cloud can still receive
    // the progress.
    if (!EncryptedStore().SetString(kPlayerDataKey, json))
        MnDebug::LogError("[LocalDataStorage] The profile could not be stored on the device.");
    WriteProfile(uid, json);
    MnDebug::Log("Save Completed. PlayerData : " + json);
}

void LocalDataStorage::SaveAppsFlyerData(const std::string& uid, const AppsFlyerData& data) {
    if (uid.empty()) return;
    IStorageLinks& links = IStorageLinks::Instance();
    // Writes only the child path, leaving the rest of the user's node alone. Unlike WriteProfile,
    // it passes over a missing uid or cloud without logging.
    if (links.HasCloud()) links.Write(kUsersPath + uid + kAppsFlyerChild, JsonHelper::ToJson(data));
}

// --- Configuration ---

namespace {
// The configuration the game ships, for a cloud that has none; none when it can't be read.
std::optional<std::string> ShippedConfig() {
    std::string root = engine::AssetStore::Instance().Root();
    if (root.empty()) root = engine::AssetStore::DefaultRoot();
    // Binary mode hands the bytes to the parser unchanged, without line-end translation on
    // platforms that do it.
    std::ifstream in(root + "/" + LocalDataStorage::kShippedConfigAsset, std::ios::binary);
    if (!in) {
        MnDebug::LogError("[LocalDataStorage] No configuration in the cloud, and none shipped.");
        return std::nullopt;
    }
    MnDebug::LogWarning(
        "[LocalDataStorage] No configuration in the cloud; the shipped one is used.");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

// OnCompleted runs only after a configuration has been parsed and put in force; a missing cloud, a
// fault or an unreadable text ends the load without it.
void LocalDataStorage::LoadConfigData(std::function<void()> OnCompleted) {
    IStorageLinks& links = IStorageLinks::Instance();
    if (!links.HasCloud()) {
        MnDebug::LogError("[LocalDataStorage] LoadConfigData: the backend has not started.");
        return;
    }
    links.ReadKeptSynced(
        kConfigPath, [OnCompleted = std::move(OnCompleted)](const std::optional<std::string>& json,
                                                            IStorageLinks::ReadStatus status) {
            // Read when the answer arrives, so the events carry the uid the account has then, not
            // the one it had at the request.
            const std::string& uid = GameInfo::account.uid;
            if (status == IStorageLinks::ReadStatus::Fault) {
                IStorageLinks::Instance().AccountPermission(uid, false);
                return;
            }
            // A backend that holds no configuration must not leave the player on the loading
            // screen: the game goes on with the configuration it ships.
            const bool fromCloud = !IsNoData(json);
            const std::optional<std::string> text = fromCloud ? json : ShippedConfig();
            if (!text) return;
            // Only the cloud's text is kept on the device; the shipped one can be read from the
            // assets again.
            if (fromCloud) EncryptedStore().SetString(kConfigDataKey, *text);
            // Parsed into a separate object, so a text that can't be read leaves the configuration
            // in force untouched.
            std::optional<ConfigInfo> config = ConfigInfo::FromJson(*text);
            if (!config) {
                MnDebug::LogError("[LocalDataStorage] The cloud configuration can't be read.");
                return;
            }
            GameInfo::configInfo = std::move(*config);
            IStorageLinks::Instance().AccountPermission(uid, true);
            if (OnCompleted) OnCompleted();
        });
}

// Advertisement and balance switch together, so a player never gets a mix of two groups from here.
// An unknown letter leaves the current selection as it is.
void LocalDataStorage::SelectTestConfig(char group) {
    ConfigInfo& config = GameInfo::configInfo;
    switch (group) {
        case 'A':
            config.advertisement.selectedConfig = config.advertisement.testA;
            config.balance.selectedConfig = config.balance.testA;
            break;
        case 'B':
            config.advertisement.selectedConfig = config.advertisement.testB;
            config.balance.selectedConfig = config.balance.testB;
            break;
        case 'C':
            config.advertisement.selectedConfig = config.advertisement.testC;
            config.balance.selectedConfig = config.balance.testC;
            break;
        default:
            break;
    }
}

// Call this after both LoadPlayerData and LoadConfigData: the identifier comes from the profile,
// the weights and group settings from the configuration.
void LocalDataStorage::UpdateConfigData() {
    ConfigInfo& config = GameInfo::configInfo;
    const std::string& identifier = GameInfo::account.playerInfo.configidentifier;
    if (identifier == "none") {
        const int rateA = config.advertisement.testA.rate;
        const int rateB = config.advertisement.testB.rate;
        const int rateC = config.advertisement.testC.rate;
        // 1 to the sum, both included, so every group with a weight can be drawn.
        const int r = Kel_Utils::RandomRange(1, rateA + rateB + rateC + 1);
        // With weights 50, 30 and 20, r runs from 1 to 100: up to 50 gives A, 51 to 80 gives B and
        // 81 to 100 gives C.
        const char group = r <= rateA ? 'A' : (r > rateA + rateB ? 'C' : 'B');
        config.currentConfigIndex = std::string("group_") + group;
        SelectTestConfig(group);
    }
    // The stored group only: a group drawn just now reaches the profile with the next save.
    if (identifier == "group_A" || identifier == "group_B" || identifier == "group_C") {
        IStorageLinks::Instance().UserGroup(GameInfo::account.uid, identifier);
        // Set again from the profile because SavePlayerData writes this field back; the player
        // thus stays in the same group across saves.
        config.currentConfigIndex = identifier;
        // The last letter names the group, so "group_B" selects B. The comparison above guarantees
        // that the text isn't empty and ends in A, B or C.
        SelectTestConfig(identifier.back());
    }
}

// Goes by the configuration's own index and ignores the player's stored group. If UpdateConfigData
// runs too, whichever selects a group last wins.
void LocalDataStorage::InitializeConfigData() {
    switch (GameInfo::configInfo.configIndex) {
        case 1:
            SelectTestConfig('A');
            break;
        case 2:
            SelectTestConfig('B');
            break;
        case 3:
            SelectTestConfig('C');
            break;
        default:
            break;
    }
}

// --- Options ---

void LocalDataStorage::SaveOptionData() {
    OptionData data;
    data.Set(OptionInfo::Sound, OptionInfo::Vibration, OptionInfo::Language);
    const std::string json = data.ToJson();
    // Options go to the plain store only and are not sent to the cloud.
    PlainStore().SetString(kOptionDataKey, json);
    MnDebug::Log("Save Completed. OptionData : " + json);
}

OptionData LocalDataStorage::LoadOptionData(bool isNewUser) {
    // A new player's options are not read even if the key exists. Readable stored options are
    // copied into OptionInfo and returned; in the other cases the caller gets defaults and
    // OptionInfo keeps its values.
    if (PlainStore().HasKey(kOptionDataKey) && !isNewUser) {
        if (std::optional<OptionData> stored =
                OptionData::FromJson(PlainStore().GetString(kOptionDataKey))) {
            OptionInfo::Sound = stored->sound;
            OptionInfo::Vibration = stored->vibration;
            OptionInfo::Language = stored->language;
            return *stored;
        }
        MnDebug::LogError("Error. Load OptionData.");
    }
    OptionData defaults;
    // The language starts from the device's, so a player who has saved no options is not tied to
    // one fixed language.
    defaults.Set(0, 0, SystemLanguage::Current());
    return defaults;
}
