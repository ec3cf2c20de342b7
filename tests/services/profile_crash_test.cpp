// A game process killed with SIGKILL at random moments of a save loop: on the next start the
// load finds a complete profile every time, on the device and in the cloud, no older than the
// last save the process finished.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "OnlineFixture.h"

namespace online_test {
namespace {

// Every field a version writes is derived from it, so a mix of two saves is detected.
void ApplyVersion(int v) {
    Account& account = GameInfo::account;
    account.set_gold(v);
    account.set_level(v);
    account.set_bestScore(std::int64_t{v} * 10);
    account.set_bps(v % 150 + 1);
    account.playerInfo.gamePlayInfo.playCount = v;
    account.playerInfo.cannons.assign(v % 7 + 1, v);
}

// The version of a whole profile; −1 when its fields disagree.
int VersionOf(const PlayerInfo& p) {
    const int v = static_cast<int>(p.gold);
    const bool whole = p.level == v && p.scoreInfo.bestScore == std::int64_t{v} * 10 &&
                       p.upgradeInfo.bps == v % 150 + 1 && p.gamePlayInfo.playCount == v &&
                       p.cannons == std::vector<int>(v % 7 + 1, v);
    return whole ? v : -1;
}

class ProfileCrashTest : public OnlineTest {
protected:
    // The child: a launch of the game that saves version after version, telling the parent
    // when each save starts and when it has returned.
    [[noreturn]] void RunSaver(int doneFd, int firstVersion) {
        engine::Trace::SetTap(nullptr);
        MakeEngine();
        const std::string uid = StartSignedIn();
        if (uid.empty() || !LoadProfile(uid)) _exit(2);
        for (int v = firstVersion;; ++v) {
            const char start = 's', done = 'd';
            if (write(doneFd, &start, 1) != 1) _exit(3);
            ApplyVersion(v);
            LocalDataStorage::SavePlayerData(uid);
            if (write(doneFd, &done, 1) != 1) _exit(3);
            engine->RunSimulatedFrame();  // lets the cloud write go out now and then
        }
    }
};

TEST_F(ProfileCrashTest, AKilledSaveNeverLeavesAPartOfAProfile) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    int firstVersion = 2;  // the new profile has gold 1
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Nothing of the parent's (engine, backend, stores) is open across the fork.
        engine.reset();
        LocalDataStorage::Close();
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            close(fds[0]);
            RunSaver(fds[1], firstVersion);
        }
        close(fds[1]);
        // The kill lands after a save has started or returned, then a little later still, so
        // it falls at any step of a save: before, between and after its two writes.
        const int marks = std::uniform_int_distribution<int>(3, 24)(rng);
        int finished = 0;
        bool heard = true;
        for (int i = 0; i < marks && heard; ++i) {
            char mark = 0;
            heard = read(fds[0], &mark, 1) == 1;
            if (mark == 'd') ++finished;
        }
        const int spin = std::uniform_int_distribution<int>(0, 3000000)(rng);
        volatile int sink = 0;
        for (int i = 0; i < spin; ++i) sink = sink + 1;
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(fds[0]);
        ASSERT_TRUE(heard) << "the saver stopped early, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        const int lastFinished = firstVersion + finished - 1;

        ResetGameState();
        MakeEngine();
        const std::string uid = StartSignedIn();
        ASSERT_FALSE(uid.empty());
        ASSERT_TRUE(LoadProfile(uid)) << "the load completes";
        EXPECT_FALSE(GameInfo::isNewUser) << "the saved profile was found";

        const auto local = PlayerInfo::FromJson(
            LocalDataStorage::EncryptedStore().GetString(LocalDataStorage::kPlayerDataKey));
        ASSERT_TRUE(local) << "the device's copy is whole";
        const int localVersion = VersionOf(*local);
        // Saves may have finished after the last mark read, never fewer than it told.
        EXPECT_GE(localVersion, lastFinished);

        const int installed = VersionOf(GameInfo::account.playerInfo);
        EXPECT_NE(installed, -1) << GameInfo::account.playerInfo.ToJson();
        // The cloud write follows the device's; a kill between them leaves it one behind,
        // which the load reports as two profiles to choose from.
        EXPECT_TRUE(installed == localVersion || installed == localVersion - 1) << installed;
        EXPECT_EQ(GameInfo::isDifferentAccount, installed != localVersion);
        if (GameInfo::isDifferentAccount) {
            ASSERT_TRUE(GameInfo::account.PlayerInfoInLocal);
            EXPECT_EQ(VersionOf(*GameInfo::account.PlayerInfoInLocal), localVersion);
        }
        Flush();
        const auto cloud = PlayerInfo::FromJson(OpenAdmin()->GetValue("app/users/" + uid).dump());
        ASSERT_TRUE(cloud);
        EXPECT_EQ(VersionOf(*cloud), installed) << "every queued write reached the cloud";
        firstVersion = localVersion + 1;
    }
}

}  // namespace
}  // namespace online_test
