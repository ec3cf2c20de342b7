// The online part of start-up, run twice against one data folder as two launches of the app:
// backend start, anonymous sign-in, then the profile and the configuration loaded side by side
// and joined by a two-completion gate, then the choice of configuration.
#include <string>
#include <vector>

#include "OnlineFixture.h"

namespace online_test {
namespace {

class StartupScenarioTest : public OnlineTest {
protected:
    // What start-up does from the backend check to the configuration choice; true once the
    // gate has seen both loads.
    bool RunStartUp() {
        trace.clear();
        loadCount = 0;
        configured = 0;
        LocalDataStorage::set_UpgradeAdsCurrentLevel(1);
        Firebase().Initialized([this](int status) {
            if (status != FirebaseManager::kAvailable) return;
            Auth().OnStateChanged.Add([this](const Platform::AuthArgs& args) {
                if (!args.IsSigIn) return;
                auto gate = [this] {
                    if (++loadCount < 2) return;
                    LocalDataStorage::UpdateConfigData();
                    LocalDataStorage::InitializeConfigData();
                    ++configured;
                };
                LocalDataStorage::LoadPlayerData(GameInfo::account.uid, gate);
                LocalDataStorage::LoadConfigData(gate);
            });
            Auth().SignInAnonymously();
        });
        const bool done = RunUntil([this] { return configured > 0; }, 120);
        Frames(5);
        return done;
    }

    int loadCount = 0;
    int configured = 0;
};

TEST_F(StartupScenarioTest, TheSecondLaunchFindsTheSameUserAndProfile) {
    ASSERT_TRUE(RunStartUp());
    EXPECT_EQ(configured, 1) << "the gate passes once";
    const std::string uid = GameInfo::account.uid;
    ASSERT_FALSE(uid.empty());
    ASSERT_TRUE(GameInfo::isNewUser);
    EXPECT_EQ(CountEvents("sign_up"), 1);
    EXPECT_EQ(CountEvents("User_group"), 0) << "a group drawn now is logged from the next start";
    EXPECT_EQ(LastEvent("sign_up")["params"]["user_id"], uid);
    EXPECT_EQ(LastEvent("account_check")["params"]["User_type"], "New");
    EXPECT_EQ(CountEvents("First_open", "attribution"), 1);
    const std::string group = GameInfo::configInfo.currentConfigIndex;
    EXPECT_TRUE(group == "group_A" || group == "group_B" || group == "group_C") << group;
    const std::string registered = GameInfo::account.playerInfo.registedDate;
    // A level later the profile is saved, carrying the drawn group.
    GameInfo::account.set_gold(321);
    LocalDataStorage::SavePlayerData(uid);
    Flush();

    Restart();
    ASSERT_TRUE(RunStartUp());
    EXPECT_EQ(GameInfo::account.uid, uid) << "the same backend user";
    EXPECT_FALSE(GameInfo::isNewUser);
    EXPECT_FALSE(GameInfo::isDifferentAccount);
    EXPECT_EQ(GameInfo::account.playerInfo.registedDate, registered) << "the same profile";
    EXPECT_EQ(GameInfo::account.gold(), 321);
    EXPECT_EQ(GameInfo::account.bps(), 1);
    EXPECT_EQ(CountEvents("sign_up"), 0);
    EXPECT_EQ(CountEvents("First_open", "attribution"), 0);
    EXPECT_EQ(LastEvent("account_check")["params"]["User_type"], "Existing");
    EXPECT_EQ(CountEvents("account_permission"), 2);
    EXPECT_EQ(LastEvent("User_group")["params"]["group"], group);
    EXPECT_EQ(GameInfo::configInfo.currentConfigIndex, group);
    EXPECT_TRUE(TraceOf("save").empty()) << "loading an existing profile writes nothing";
    EXPECT_EQ(LocalDataStorage::UpgradeAdsCurrentLevel(), 1);
}

}  // namespace
}  // namespace online_test
