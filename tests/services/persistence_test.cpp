// Local and cloud persistence: the load decision between the cloud profile and the device's
// copy, the configuration load and the choice of the configuration in force, saving, options
// and the keys of both preference stores.
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "OnlineFixture.h"
#include "data/SystemLanguage.h"

namespace online_test {
namespace {

using XLib::XEncryptionDividedNumberManager;

// Builds a profile whose level, gold and upgrades come from the caller while the other fields are
// fixed or left at their defaults, so two such profiles differ only in what a case is about.
PlayerInfo Profile(int level, std::int64_t gold, UpgradeInfo upgrades) {
    PlayerInfo p;
    p.level = level;
    p.gold = gold;
    p.upgradeInfo = upgrades;
    p.configidentifier = "group_B";
    p.registedDate = "2024-03-01 10:00:00";
    return p;
}

// The device's copy, and cloud copies that do and don't count as the same account.
const PlayerInfo kLocal = Profile(3, 50, {3, 2, 1, 1});
// The upgrades 2+3+1+1 and the device's 3+2+1+1 both sum to 7 and the gold is 50 in both, so the
// load takes them for one account. Level 9 against 3 and bps 2 against 3 still tell which copy was
// installed.
const PlayerInfo kCloudSame = Profile(9, 50, {2, 3, 1, 1});  // other level, same gold and sum
// The upgrades equal the device's, so the sums match at 7 and gold 80 against 50 is alone enough
// to make this a different account.
const PlayerInfo kCloudOther = Profile(5, 80, {3, 2, 1, 1});

// None writes nothing and relies on the reinstall before each case to leave the node empty.
// Garbage is stored as a valid JSON string that is not a profile, so it reaches the load and fails
// only when it is read as one.
enum class Cloud { None, Same, Other, Garbage };
enum class Local { None, Copy, Garbage };
// The profile expected in GameInfo::account once the load has ended. Nothing stands for a failed
// load, after which the level must still be 0.
enum class Installed { New, Local, CloudSame, CloudOther, Nothing };

// One row of the decision table: the two stored copies going in, then what the load must return,
// install, report and clear.
struct LoadCase {
    const char* name;
    Cloud cloud;
    Local local;
    // What LoadProfile returns. It is true even when the load ends in an open choice between two
    // profiles, and false where neither side holds a readable one.
    bool completed;
    Installed installed;
    // Expected for isDifferentAccount and also for whether PlayerInfoInLocal is filled, because
    // the device's copy is set aside only when the player has to choose.
    bool different;
    // Empty for the open choice: the load reports no account check or permission while two
    // profiles are waiting.
    std::vector<std::string> events;  // analytics, in order
    const char* userType;             // of "account_check"; "" when not sent
    const char* permission;           // of "account_permission"; "" when not sent
    bool firstOpen;
    // Whether the load cleared both preference stores, which only the row for a new profile
    // expects. A restored or cloud profile must leave the device's other keys alone.
    bool wiped;
};

class PersistenceTest : public OnlineTest {
protected:
    // Plants the cloud copy under the user's own path through the admin handle instead of the
    // game's own save, so even a node the game would not write can be set up.
    void SetCloud(const std::string& uid, Cloud cloud) {
        auto admin = OpenAdmin();
        const std::string path = std::string(LocalDataStorage::kUsersPath) + uid;
        if (cloud == Cloud::Same) admin->SetValue(path, nlohmann::json::parse(kCloudSame.ToJson()));
        if (cloud == Cloud::Other)
            admin->SetValue(path, nlohmann::json::parse(kCloudOther.ToJson()));
        if (cloud == Cloud::Garbage) admin->SetValue(path, "not a profile");
        Frames(2);
    }
    // Plants the device's copy under the key the load reads. "{broken" is not valid JSON, so
    // parsing it yields no profile and the load has to go on as if the key were absent.
    void SetLocal(Local local) {
        if (local == Local::Copy)
            LocalDataStorage::EncryptedStore().SetString(LocalDataStorage::kPlayerDataKey,
                                                         kLocal.ToJson());
        if (local == Local::Garbage)
            LocalDataStorage::EncryptedStore().SetString(LocalDataStorage::kPlayerDataKey,
                                                         "{broken");
    }
    // The cloud keeps no empty lists; profiles are compared as the game reads them back.
    static std::string AsProfile(const nlohmann::json& json) {
        // Parsing and writing again brings both sides of a comparison to the same form. A node
        // that is no profile becomes a marked text that matches no profile, and the failure
        // message then shows the raw node.
        const auto p = PlayerInfo::FromJson(json.dump());
        return p ? p->ToJson() : "not a profile: " + json.dump();
    }
    nlohmann::json CloudProfile(const std::string& uid) {
        // Writes may still be queued when a save returns, so they are flushed before a separate
        // admin handle reads the node.
        Flush();
        return OpenAdmin()->GetValue(std::string(LocalDataStorage::kUsersPath) + uid);
    }
    // Fills the configuration in force from the shipped seed.
    void LoadSeedConfig() {
        // Replaces the whole configuration, so changes made by an earlier loop pass are gone. The
        // value() call ends the test if the seed cannot be read.
        std::ifstream in(ConfigSeed());
        std::stringstream text;
        text << in.rdbuf();
        GameInfo::configInfo = ConfigInfo::FromJson(text.str()).value();
    }
};

// Runs each row from a fresh install: plant the copies, set markers, load, then compare the
// events, the flags, the stores and the installed profile with the row.
TEST_F(PersistenceTest, TheLoadDecidesBetweenCloudAndDevice) {
    const std::vector<LoadCase> cases = {
        {"no profile anywhere: a new one",
         Cloud::None,
         Local::None,
         true,
         Installed::New,
         false,
         {"sign_up", "account_check", "account_permission"},
         "New",
         "TRUE",
         true,
         true},
        {"same gold and upgrade sum: the cloud wins",
         Cloud::Same,
         Local::Copy,
         true,
         Installed::CloudSame,
         false,
         {"account_check", "account_permission"},
         "Existing",
         "TRUE",
         false,
         false},
        {"different account: both kept for the choice",
         Cloud::Other,
         Local::Copy,
         true,
         Installed::CloudOther,
         true,
         {},
         "",
         "",
         false,
         false},
        {"no local copy: the cloud profile",
         Cloud::Same,
         Local::None,
         true,
         Installed::CloudSame,
         false,
         {"account_check", "account_permission"},
         "Existing",
         "TRUE",
         false,
         false},
        {"unreadable local copy counts as none",
         Cloud::Other,
         Local::Garbage,
         true,
         Installed::CloudOther,
         false,
         {"account_check", "account_permission"},
         "Existing",
         "TRUE",
         false,
         false},
        {"no cloud profile but a device copy: restored",
         Cloud::None,
         Local::Copy,
         true,
         Installed::Local,
         false,
         {"account_check", "account_permission"},
         "Existing",
         "TRUE",
         false,
         false},
        {"unreadable cloud profile, device copy: restored",
         Cloud::Garbage,
         Local::Copy,
         true,
         Installed::Local,
         false,
         {"account_check", "account_permission"},
         "Existing",
         "TRUE",
         false,
         false},
        {"unreadable cloud profile, no copy: a failure",
         Cloud::Garbage,
         Local::None,
         false,
         Installed::Nothing,
         false,
         {"account_permission"},
         "",
         "FALSE",
         false,
         false},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the sign-in and the planting, otherwise a profile or preference left by
        // the row before would decide this one.
        Reinstall();
        const std::string uid = StartSignedIn();
        SetCloud(uid, c.cloud);
        SetLocal(c.local);
        // CannonRandomUse defaults to 1, so a stored 0 turns back into 1 only if the plain store
        // is wiped. The presetLogin key does the same job for the encrypted store.
        LocalDataStorage::set_CannonRandomUse(0);
        LocalDataStorage::EncryptedStore().SetString("presetLogin", "kept unless wiped");
        // Drops the events of the sign-in, so the list compared below holds only what the load
        // sent.
        trace.clear();

        EXPECT_EQ(LoadProfile(uid), c.completed);
        EXPECT_EQ(EventNames(), c.events);
        // Tests the first character: an empty text means the event is not expected, and the
        // comparison of the whole list above has already shown that it is absent.
        if (*c.userType) {
            EXPECT_EQ(LastEvent("account_check")["params"]["User_type"], c.userType);
        }
        if (*c.permission) {
            EXPECT_EQ(LastEvent("account_permission")["params"]["event"], c.permission);
        }
        // First_open is counted by its attribution kind, since the list from EventNames does not
        // include it: the row for a new profile expects it here but not there.
        EXPECT_EQ(CountEvents("First_open", "attribution"), c.firstOpen ? 1 : 0);
        EXPECT_EQ(GameInfo::isDifferentAccount, c.different);
        EXPECT_EQ(GameInfo::isNewUser, c.installed == Installed::New);
        EXPECT_EQ(GameInfo::account.PlayerInfoInLocal.has_value(), c.different);
        EXPECT_EQ(LocalDataStorage::CannonRandomUse(), c.wiped ? 1 : 0);
        EXPECT_EQ(LocalDataStorage::EncryptedStore().HasKey("presetLogin"), !c.wiped);

        const PlayerInfo& p = GameInfo::account.playerInfo;
        switch (c.installed) {
            case Installed::New:
                EXPECT_EQ(p.level, 1);
                EXPECT_EQ(p.gold, 1);
                // "none" marks a player whose test group has not been drawn yet; the draw is left
                // to UpdateConfigData.
                EXPECT_EQ(p.configidentifier, "none");
                EXPECT_EQ(GameInfo::account.bps(), 1);
                EXPECT_EQ(AsProfile(CloudProfile(uid)), p.ToJson());
                // The attribution record went to the cloud on its own; the device's copy
                // catches up at the next save.
                EXPECT_EQ(PlayerInfo::FromJson(LocalDataStorage::EncryptedStore().GetString(
                                                   LocalDataStorage::kPlayerDataKey))
                              ->registedDate,
                          p.registedDate);
                break;
            case Installed::Local:
                EXPECT_EQ(p.level, kLocal.level);
                EXPECT_EQ(GameInfo::account.bps(), kLocal.upgradeInfo.bps);
                EXPECT_EQ(AsProfile(CloudProfile(uid)), kLocal.ToJson())
                    << "the device's copy is put back in the cloud";
                break;
            // The bps of 2 can only be the cloud's, as the device's copy has 3. It is read through
            // the account, so the guarded numbers must have been replaced along with the profile.
            case Installed::CloudSame:
                EXPECT_EQ(p.level, kCloudSame.level);
                EXPECT_EQ(GameInfo::account.bps(), kCloudSame.upgradeInfo.bps)
                    << "the guard holds the cloud profile's levels";
                break;
            case Installed::CloudOther:
                EXPECT_EQ(p.gold, kCloudOther.gold);
                // Two rows end here. With a readable device copy of gold 50 both profiles are
                // kept; with an unreadable one there is nothing to choose and only the cloud's
                // gold of 80 is checked.
                if (c.different) {
                    EXPECT_EQ(GameInfo::account.PlayerInfoInLocal->gold, kLocal.gold);
                }
                break;
            case Installed::Nothing:
                EXPECT_EQ(p.level, 0) << "nothing was installed";
                EXPECT_EQ(CloudProfile(uid), "not a profile") << "an unreadable node is left alone";
                break;
        }
    }
}

// Signs in as one user and asks for the profile of another. The refusal must give one FALSE report
// naming the requested user and no save, because a new profile written here would hide a failed
// read.
TEST_F(PersistenceTest, AFailedProfileReadReportsAndStops) {
    StartSignedIn();
    trace.clear();
    EXPECT_FALSE(LoadProfile("someone-else")) << "another user's profile is refused";
    EXPECT_EQ(EventNames(), std::vector<std::string>{"account_permission"});
    EXPECT_EQ(LastEvent("account_permission")["params"]["event"], "FALSE");
    EXPECT_EQ(LastEvent("account_permission")["params"]["userID"], "someone-else");
    EXPECT_EQ(TraceOf("save").size(), 0u);
}

// Gives the preferences values other than their defaults first, so that a default found after the
// load can only come from the wipe.
TEST_F(PersistenceTest, AFirstStartWipesBothStoresBeforeTheNewProfile) {
    const std::string uid = StartSignedIn();
    // The default of this flag is 1, unlike the flags below, so 0 is the value that shows a wipe.
    LocalDataStorage::set_CannonRandomUse(0);
    LocalDataStorage::set_BackgroundRandomUse(1);
    LocalDataStorage::set_Tutorials(1);
    LocalDataStorage::set_ReviewOpen(1);
    LocalDataStorage::SaveUpdateSelectedCannons(7);
    OptionInfo::Sound = 1;
    OptionInfo::Language = 23;
    LocalDataStorage::SaveOptionData();
    LocalDataStorage::EncryptedStore().SetString(LocalDataStorage::kConfigDataKey, "{}");

    ASSERT_TRUE(LoadProfile(uid));
    EXPECT_EQ(LocalDataStorage::CannonRandomUse(), 1);
    EXPECT_EQ(LocalDataStorage::BackgroundRandomUse(), 0);
    EXPECT_EQ(LocalDataStorage::Tutorials(), 0);
    EXPECT_EQ(LocalDataStorage::ReviewOpen(), 0);
    EXPECT_EQ(LocalDataStorage::GetUpdateSelectedCannons(7), 0);
    // The defaults are only put in force in memory; the wipe leaves no options key behind until
    // options are saved.
    EXPECT_FALSE(LocalDataStorage::PlainStore().HasKey(LocalDataStorage::kOptionDataKey));
    EXPECT_FALSE(LocalDataStorage::EncryptedStore().HasKey(LocalDataStorage::kConfigDataKey));
    EXPECT_EQ(OptionInfo::Sound, 0) << "default options are in force";
    EXPECT_EQ(OptionInfo::Language, SystemLanguage::Current());

    const PlayerInfo& p = GameInfo::account.playerInfo;
    EXPECT_EQ(p.extraLife, 3);
    EXPECT_EQ(p.characterIndex, 1);
    EXPECT_EQ(p.backgroundIndex, 1);
    EXPECT_EQ(p.continueDay, 1);
    EXPECT_EQ(p.cannons, std::vector<int>{1});
    EXPECT_EQ(p.skins, std::vector<int>{1});
    EXPECT_EQ(p.selectedSkins, std::vector<int>{1});
    EXPECT_TRUE(DateTimeText::Parse(p.registedDate).has_value());
    // The upgrade levels are read from the number guard under their own keys, because a save takes
    // them from there and not from the profile's fields.
    for (auto key : {UpgradeInfo::kBpsKey, UpgradeInfo::kPowerKey, UpgradeInfo::kGoldUpgradeKey,
                     UpgradeInfo::kOfflineEarningsKey})
        EXPECT_EQ(XEncryptionDividedNumberManager::Get(key), 1) << key;
    const auto saves = TraceOf("save");
    // The wipe and the new profile together make a single save, under the signed-in user.
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]["uid"], uid);
}

// Goes through three loads in order: from the cloud, from the shipped file when the cloud has no
// configuration, and refused when nobody is signed in.
TEST_F(PersistenceTest, TheConfigurationLoadsFromTheCloudOrElseTheShippedOne) {
    StartSignedIn();
    trace.clear();
    ASSERT_TRUE(LoadConfig());
    EXPECT_EQ(GameInfo::configInfo.balance.testB.asr, 35.0f);
    EXPECT_EQ(GameInfo::configInfo.advertisement.testC.identifier, 3);
    // The cloud's and the shipped configuration give the same numbers in this test, so the cached
    // copy is what tells them apart: present after a cloud load, absent after the fallback.
    EXPECT_TRUE(LocalDataStorage::EncryptedStore().HasKey(LocalDataStorage::kConfigDataKey));
    EXPECT_EQ(LastEvent("account_permission")["params"]["event"], "TRUE");

    // A backend whose "app/config" was never written: the game goes on with the configuration
    // it ships, and keeps no cloud copy of it.
    std::filesystem::remove_all(std::filesystem::path(dataDir) / "backend");
    // Has to be set before the restart, so that the new backend store comes up without a
    // configuration.
    UseConfigSeed(false);
    Restart();
    StartSignedIn();
    trace.clear();
    // The first load left a cached copy and a filled configuration. Both are cleared, or the
    // checks below could pass on leftovers.
    LocalDataStorage::EncryptedStore().DeleteKey(LocalDataStorage::kConfigDataKey);
    GameInfo::configInfo = ConfigInfo{};
    EXPECT_TRUE(LoadConfig());
    EXPECT_EQ(GameInfo::configInfo.balance.testB.asr, 35.0f);
    EXPECT_EQ(GameInfo::configInfo.advertisement.testC.identifier, 3);
    EXPECT_FALSE(LocalDataStorage::EncryptedStore().HasKey(LocalDataStorage::kConfigDataKey));
    EXPECT_EQ(LastEvent("account_permission")["params"]["event"], "TRUE");

    Auth().SignOut();
    // Signing out takes effect over later frames, so the load waits until there is no current
    // user. The shipped configuration does not stand in for a missing sign-in: the load returns
    // false.
    RunUntil([&] { return Auth().CurrentUser() == nullptr; });
    trace.clear();
    EXPECT_FALSE(LoadConfig());
    EXPECT_EQ(EventNames(), std::vector<std::string>{"account_permission"});
    EXPECT_EQ(LastEvent("account_permission")["params"]["event"], "FALSE");
}

// One row of the group decision: the stored group, the override and the draw weights going in,
// then the group name, the configuration in force and whether the group is reported.
struct GroupCase {
    const char* name;
    const char* identifier;  // the profile's stored group
    // 0 leaves the choice to the group, 2 puts B and 3 puts C in force whatever the group is, and
    // 4 is out of range and ignored.
    int configIndex;
    // Weights of the draw, which count only while the stored group is "none". With 0, 0, 1 the
    // result must be C, which makes the random draw predictable.
    int rateA, rateB, rateC;
    const char* current;  // currentConfigIndex afterwards
    char selected;        // the test configuration in force; 'S' the server's own selection
    bool groupEvent;
};

// Runs the two configuration steps in their order and checks that the group's name and the
// configuration in force are decided separately: an override changes the second but not the first.
TEST_F(PersistenceTest, TheGroupAndTheConfigurationInForce) {
    const std::vector<GroupCase> cases = {
        {"a new player drawn into A", "none", 0, 1, 0, 0, "group_A", 'A', false},
        {"a new player where only C has weight", "none", 0, 0, 0, 1, "group_C", 'C', false},
        {"a stored group", "group_B", 0, 1, 1, 1, "group_B", 'B', true},
        {"configIndex 2 overrides the group, not its name", "group_A", 2, 1, 1, 1, "group_A", 'B',
         true},
        {"configIndex 3 over a drawn group", "none", 3, 1, 0, 0, "group_A", 'C', false},
        {"configIndex out of range leaves the group", "group_C", 4, 1, 1, 1, "group_C", 'C', true},
        {"any other identifier changes nothing", "", 0, 1, 1, 1, "server", 'S', false},
    };
    const std::string uid = StartSignedIn();
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoadSeedConfig();
        ConfigInfo& config = GameInfo::configInfo;
        // "server" and the 99s below are markers that no test group uses. If they survive, nothing
        // was selected, which is what the row with the empty identifier expects.
        config.currentConfigIndex = "server";
        config.configIndex = c.configIndex;
        config.advertisement.testA.rate = c.rateA;
        config.advertisement.testB.rate = c.rateB;
        config.advertisement.testC.rate = c.rateC;
        config.balance.selectedConfig.asr = 99;
        config.advertisement.selectedConfig.identifier = 99;
        GameInfo::account.playerInfo.configidentifier = c.identifier;
        trace.clear();

        LocalDataStorage::UpdateConfigData();
        LocalDataStorage::InitializeConfigData();

        EXPECT_EQ(config.currentConfigIndex, c.current);
        // Pairs the balance value with the advertisement identifier of the same group, so
        // selecting one part from A and the other from B fails.
        const std::map<char, std::pair<float, int>> expected = {
            {'A', {config.balance.testA.asr, 1}},
            {'B', {config.balance.testB.asr, 2}},
            {'C', {config.balance.testC.asr, 3}},
            {'S', {99.0f, 99}}};
        EXPECT_EQ(config.balance.selectedConfig.asr, expected.at(c.selected).first);
        EXPECT_EQ(config.advertisement.selectedConfig.identifier, expected.at(c.selected).second);
        EXPECT_EQ(CountEvents("User_group"), c.groupEvent ? 1 : 0);
        // The event is sent for a stored group, not for one just drawn, and carries the stored
        // name: with configIndex 2 over "group_A" it reports group_A although B is in force.
        if (c.groupEvent) {
            const auto params = LastEvent("User_group")["params"];
            EXPECT_EQ(params, nlohmann::ordered_json({{"user_id", uid}, {"group", c.identifier}}));
        }
    }
}

// Draws repeatedly with equal weights, then checks that the drawn group is written to the profile
// by a save and not by the draw itself.
TEST_F(PersistenceTest, EveryWeightedGroupCanBeDrawnAndReachesTheProfileAtTheNextSave) {
    const std::string uid = StartSignedIn();
    ASSERT_TRUE(LoadProfile(uid));
    std::map<std::string, int> drawn;
    for (int i = 0; i < 300; ++i) {
        // Each pass starts from the seed again. The profile's identifier stays "none" throughout,
        // so each pass makes a new draw instead of following the one before.
        LoadSeedConfig();
        GameInfo::configInfo.advertisement.testA.rate = 1;
        GameInfo::configInfo.advertisement.testB.rate = 1;
        GameInfo::configInfo.advertisement.testC.rate = 1;
        LocalDataStorage::UpdateConfigData();
        ++drawn[GameInfo::configInfo.currentConfigIndex];
    }
    ASSERT_EQ(drawn.size(), 3u);
    // Equal weights give about 100 of the 300 draws to each group with a standard deviation near
    // 8. A limit of 60 lies almost five deviations below, so chance hardly ever fails the test.
    for (const auto& [group, n] : drawn) EXPECT_GT(n, 60) << group;

    EXPECT_EQ(GameInfo::account.playerInfo.configidentifier, "none");
    LocalDataStorage::SavePlayerData(uid);
    EXPECT_EQ(GameInfo::account.playerInfo.configidentifier,
              GameInfo::configInfo.currentConfigIndex);
    EXPECT_EQ(CloudProfile(uid)["configidentifier"], GameInfo::configInfo.currentConfigIndex);
}

// Changes the account through its setters and its fields, saves once, and expects the same
// complete profile on the device and in the cloud.
TEST_F(PersistenceTest, ASaveWritesTheDeviceAndTheCloudWithTheAccountsValues) {
    const std::string uid = StartSignedIn();
    ASSERT_TRUE(LoadProfile(uid));
    Account& account = GameInfo::account;
    const std::string registered = account.playerInfo.registedDate;
    account.set_level(12);
    account.set_gold(5000);
    account.set_bps(7);
    account.set_extraLife(2);
    account.set_bestScore(123456);
    account.playerInfo.gamePlayInfo.playCount = 44;
    account.startDateTime = GameInfo::GetNowTime() - std::chrono::hours(1);
    // A timer started 10 seconds ago makes the save add about 10 seconds to a play time of 0. The
    // upper limit of 12 leaves room for a slow run.
    account.gameAcctimer = GameInfo::GetNowTime() - std::chrono::seconds(10);
    GameInfo::configInfo.currentConfigIndex = "group_C";
    GameInfo::countryCode = "KR";
    trace.clear();

    LocalDataStorage::SavePlayerData(uid);
    const auto local = PlayerInfo::FromJson(
        LocalDataStorage::EncryptedStore().GetString(LocalDataStorage::kPlayerDataKey));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->level, 12);
    EXPECT_EQ(local->gold, 5000);
    EXPECT_EQ(local->upgradeInfo.bps, 7) << "levels come from the number guard";
    EXPECT_EQ(local->upgradeInfo.power, 1);
    EXPECT_EQ(local->extraLife, 2);
    EXPECT_EQ(local->scoreInfo.bestScore, 123456);
    EXPECT_EQ(local->gamePlayInfo.playCount, 44);
    EXPECT_EQ(local->configidentifier, "group_C");
    EXPECT_EQ(local->countryCode, "KR");
    EXPECT_EQ(local->registedDate, registered);
    EXPECT_EQ(local->startPlayDate, DateTimeText::Format(account.startDateTime));
    EXPECT_GE(local->accTime, 10.0);
    EXPECT_LT(local->accTime, 12.0);
    ASSERT_EQ(TraceOf("save").size(), 1u);
    EXPECT_EQ(TraceOf("save")[0]["uid"], uid);
    EXPECT_EQ(AsProfile(CloudProfile(uid)), local->ToJson());

    // The save must also restart the play timer. If it did not, this second save would count the
    // first 10 seconds again and the difference would be 10 or more instead of under 1.
    LocalDataStorage::SavePlayerData(uid);
    EXPECT_LT(account.playerInfo.accTime - local->accTime, 1.0)
        << "a second save at once adds almost no play time";
}

TEST_F(PersistenceTest, ASaveBeforeThePlayTimerStartsAddsNoTime) {
    const std::string uid = StartSignedIn();
    ASSERT_TRUE(LoadProfile(uid));
    // A default time stands for a timer that has not started. Taken as a real start it would add
    // the whole span since the clock's epoch to the play time.
    GameInfo::account.gameAcctimer = DateTime{};
    // A registration date that cannot be parsed must pass through a save unchanged, neither
    // replaced nor stopping the save.
    GameInfo::account.playerInfo.registedDate = "not a date";
    LocalDataStorage::SavePlayerData(uid);
    EXPECT_EQ(GameInfo::account.playerInfo.accTime, 0.0);
    EXPECT_EQ(GameInfo::account.playerInfo.registedDate, "not a date");
    // A start two hours ahead gives an elapsed time of minus 7200 seconds, which must count as 0
    // and not reduce the total.
    GameInfo::account.gameAcctimer = GameInfo::GetNowTime() + std::chrono::hours(2);
    LocalDataStorage::SavePlayerData(uid);
    EXPECT_EQ(GameInfo::account.playerInfo.accTime, 0.0) << "a clock set back adds nothing";
}

TEST_F(PersistenceTest, AProfileChosenLaterKeepsItsLevelsUntilThen) {
    // While the player has not chosen between two profiles, a save writes the levels of the
    // profile in force, never zeros.
    const std::string uid = StartSignedIn();
    SetCloud(uid, Cloud::Other);
    SetLocal(Local::Copy);
    // The load has to fill the number guard with the cloud profile's levels even though the choice
    // is still open, because the save below takes the levels from the guard.
    ASSERT_TRUE(LoadProfile(uid));
    ASSERT_TRUE(GameInfo::isDifferentAccount);
    LocalDataStorage::SavePlayerData(uid);
    EXPECT_EQ(CloudProfile(uid)["upgradeInfo"],
              nlohmann::json::parse(kCloudOther.ToJson())["upgradeInfo"]);
}

// Each load both returns the options and puts them in force in OptionInfo, so the two results are
// checked side by side.
TEST_F(PersistenceTest, OptionsRoundTripAndFallBackToDefaults) {
    OptionInfo::Sound = 1;
    OptionInfo::Vibration = 1;
    OptionInfo::Language = 23;
    LocalDataStorage::SaveOptionData();
    // After the restart the values can only come from the store, not from memory.
    Restart();
    const OptionData loaded = LocalDataStorage::LoadOptionData(false);
    EXPECT_EQ(loaded.sound, 1);
    EXPECT_EQ(loaded.vibration, 1);
    EXPECT_EQ(loaded.language, 23);
    EXPECT_EQ(OptionInfo::Language, 23);

    // With true the load ignores the stored options: sound 1 and language 23 are still saved at
    // this point, yet the defaults must come back.
    const OptionData fresh = LocalDataStorage::LoadOptionData(true);
    EXPECT_EQ(fresh.sound, 0);
    EXPECT_EQ(fresh.vibration, 0);
    EXPECT_EQ(fresh.language, SystemLanguage::Current());
    EXPECT_EQ(OptionInfo::Sound, 0);

    // An array cut off before its end is not valid JSON. The load must log the error and fall back
    // to the defaults, and the log capture has to exist before that load.
    LocalDataStorage::PlainStore().SetString(LocalDataStorage::kOptionDataKey, "[1,2");
    LogCapture log;
    const OptionData broken = LocalDataStorage::LoadOptionData(false);
    EXPECT_EQ(broken.sound, 0);
    EXPECT_EQ(broken.language, SystemLanguage::Current());
    EXPECT_TRUE(log.Contains("Error. Load OptionData."));
}

TEST_F(PersistenceTest, EveryFlagHasItsKeyAndDefaultAndLastsAcrossRuns) {
    // Ties a literal storage key to its accessors. The key is spelled out because a renamed one
    // would lose the values players have already saved.
    struct Flag {
        const char* key;
        int defaultValue;
        int (*get)();
        void (*set)(int);
    };
    const std::vector<Flag> flags = {
        {"tapkey", 0, &LocalDataStorage::UpgradeTapKey, &LocalDataStorage::set_UpgradeTapKey},
        {"upads", 0, &LocalDataStorage::UpgradeAdsCurrentLevel,
         &LocalDataStorage::set_UpgradeAdsCurrentLevel},
        {"review", 0, &LocalDataStorage::ReviewOpen, &LocalDataStorage::set_ReviewOpen},
        {"cru", 1, &LocalDataStorage::CannonRandomUse, &LocalDataStorage::set_CannonRandomUse},
        {"bru", 0, &LocalDataStorage::BackgroundRandomUse,
         &LocalDataStorage::set_BackgroundRandomUse},
        {"tuto", 0, &LocalDataStorage::Tutorials, &LocalDataStorage::set_Tutorials},
    };
    // Reads each default before anything is stored, then stores the opposite value, so after the
    // restart a lost flag shows up as its default. For "cru" that means storing 0 over a default
    // of 1.
    for (const Flag& f : flags) {
        EXPECT_EQ(f.get(), f.defaultValue) << f.key;
        f.set(f.defaultValue == 1 ? 0 : 1);
    }
    LocalDataStorage::SaveUpdateSelectedCannons(7);
    Restart();
    for (const Flag& f : flags) {
        EXPECT_EQ(f.get(), f.defaultValue == 1 ? 0 : 1) << f.key;
        // Reads the store directly with -1 as the fallback, which tells a missing key from a
        // stored 0.
        EXPECT_EQ(LocalDataStorage::PlainStore().GetInt(f.key, -1), f.get()) << f.key;
    }
    EXPECT_EQ(LocalDataStorage::GetUpdateSelectedCannons(7), 7);
    // The number serves as both key and value: 7 is stored under "7". A number never saved, such
    // as 8, reads as 0.
    EXPECT_EQ(LocalDataStorage::PlainStore().GetInt("7"), 7);
    EXPECT_EQ(LocalDataStorage::GetUpdateSelectedCannons(8), 0);
}

}  // namespace
}  // namespace online_test
