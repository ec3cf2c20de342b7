// The battle record, and the loading and switching of cannons.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BattleFixture.h"
#include "battle/BattleInfo.h"
#include "battle/CharacterManager.h"
#include "battle/Player.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Trace.h"
#include "engine/fx/Animator.h"
#include "framework/FrameworkComponents.h"
#include "framework/ResourcesLoader.h"

using namespace battle_test;

namespace {

// Runs cannon tests on top of the battle fixture, with a count of save lines and the character
// manager at hand. The usual path is StartWith to put one cannon in play, a request to the
// manager, then LoadAll to run frames until the loads are through.
class PlayerRecordTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        GameInfo::account.uid = "player-record-test";
        engine::Trace::SetTap([this](const nlohmann::ordered_json& line) {
            // value() falls back to an empty string, so a trace line without a kind is passed over
            // instead of throwing.
            if (line.value("kind", "") == "save") ++saves;
        });
        characters = CharacterManager::Instance();
    }
    void TearDown() override {
        // The tap holds this fixture's address, so it goes first; a line traced later in the
        // teardown would still reach the counter.
        engine::Trace::SetTap(nullptr);
        GameInfo::battleInfo.reset();
        BattleTest::TearDown();
    }

    // Frames until every requested asset has arrived.
    void LoadAll() {
        ResourcesLoader* loader = ResourcesLoader::Instance();
        // Each pass waits for the asset store, then runs a frame in which the loader can take the
        // results. The limit of 30 frames turns a load that never finishes into a failure below
        // instead of an endless loop.
        for (int frame = 0; frame < 30 && !loader->isDone(); ++frame) {
            engine::AssetStore::Instance().WaitIdle();
            engine->RunSimulatedFrame();
        }
        // A failed ASSERT leaves only this helper, not the test that called it, so callers still
        // check the pointers they get.
        ASSERT_TRUE(loader->isDone()) << log.Problems();
    }

    // The game cannons under "Characters" that are not being destroyed.
    std::vector<Player*> GameCannons() const {
        std::vector<Player*> out;
        // Shop displays have no Player component, so they drop out here. A cannon due for
        // destruction can still be listed as a child, hence the extra check.
        for (engine::GameObject* child : characters->GetParent()->children())
            if (auto* player = child->GetComponent<Player>())
                if (!child->IsDestroyRequested()) out.push_back(player);
        return out;
    }

    // The start-up load of cannon `index`, made the cannon in play as the intro does.
    Player* StartWith(int index) {
        GameInfo::SetCharacterIndex(index);
        characters->LoadCharacterAsync(index);
        LoadAll();
        Player* player = characters->FindPlayer(index);
        BattleInfo::Current().SetPlayer(player);
        return player;
    }

    CharacterManager* characters = nullptr;
    int saves = 0;
};

TEST(BattleInfoGolds, KeepsTheLastTwoClearedLevels) {
    struct Case {
        std::vector<int> added;
        int total;
    };
    // A third amount pushes out the oldest: 5, 7, 9 gives 7 + 9 = 16, and adding 1 then gives 9 +
    // 1 = 10.
    const Case cases[] = {{{}, 0}, {{5}, 5}, {{5, 7}, 12}, {{5, 7, 9}, 16}, {{5, 7, 9, 1}, 10}};
    for (const Case& c : cases) {
        BattleInfo battle;
        for (int gold : c.added) battle.AddTotalGoldsAfterGameStart(gold);
        EXPECT_EQ(battle.GetTotalGoldsAfterGameStart(), c.total) << c.added.size() << " added";
        battle.ResetToTotalGoldAfterGameStart();
        EXPECT_EQ(battle.GetTotalGoldsAfterGameStart(), 0);
    }
}

TEST_F(PlayerRecordTest, ResetRestartsTheVolleysAndTheLevelCoinsButKeepsTheScore) {
    Player* player = StartWith(1);
    ASSERT_NE(player, nullptr);
    // Both counters get values unlike those a reset leaves, so the checks below can't pass by
    // accident.
    player->_progressionVariable = 7.0;
    player->_previousProgressionVariable = 6.0;
    BattleInfo& battle = BattleInfo::Current();
    battle.SetCurrentLevelScore(1200);
    battle.IncreaseCurrentLevelScore(34);
    battle.SetCurrentLevelGauge(0.75f);
    battle.set_totalCoinsObtainedFromTheStage(40);
    battle.AddTotalGoldsAfterGameStart(9);
    battle.IsUseRetry = true;

    battle.Reset();

    EXPECT_EQ(player->_progressionVariable, 1.0);
    EXPECT_EQ(player->_previousProgressionVariable, 0.0);
    EXPECT_EQ(battle.totalCoinsObtainedFromTheStage(), 0);
    // 1200 set plus 34 added; the reset leaves the sum alone.
    EXPECT_EQ(battle.GetCurrentLevelScore(), 1234);
    EXPECT_EQ(battle.GetCurrentLevelGauge(), 0.75f);
    EXPECT_EQ(battle.GetTotalGoldsAfterGameStart(), 9);
    EXPECT_TRUE(battle.IsUseRetry);
}

TEST_F(PlayerRecordTest, StartUpLoadMakesOneSwitchedOffCannonFromItsRow) {
    Player* player = StartWith(2);
    ASSERT_NE(player, nullptr) << log.Problems();
    const TblCharacter& row = *TableManager::GetTblCharacter(2);
    engine::GameObject* object = player->gameObject();
    EXPECT_FALSE(object->activeSelf()) << "the flow switches it on where it belongs";
    EXPECT_EQ(object->parent(), characters->GetParent());
    EXPECT_EQ(characters->GetParent()->name(), "Characters");
    EXPECT_EQ(object->tag(), "Player");
    EXPECT_EQ(player->playerData.moveSpeed, row.moveSpeed);
    EXPECT_EQ(player->_fireCooltimeSeconds, row.fireCooltimeSeconds);
    EXPECT_EQ(player->_bulletPadding, row.bulletPadding);
    EXPECT_EQ(player->_startbulletPadding, row.startBulletPadding);
    EXPECT_EQ(player->_startHeightInterval, row.startHeightInterval);
    EXPECT_EQ(player->_bulletStartSpeed, row.bulletStartSpeed);
    EXPECT_EQ(player->_bulletSpeed, row.bulletSpeed);
    ASSERT_NE(player->bulletSpawnPosition, nullptr);
    EXPECT_FLOAT_EQ(player->bulletSpawnPosition->position().y, row.respawn_game);
    EXPECT_NE(characters->GetBulletImage(), nullptr);
    EXPECT_NE(characters->GetBandImage(), nullptr);

    // Its own creation runs when first switched on.
    object->SetActive(true);
    ASSERT_NE(player->boxCollider, nullptr);
    EXPECT_TRUE(player->boxCollider->isTrigger());
    ASSERT_NE(player->animator, nullptr);
    for (const char* parameter : {"Shoot", "Death", "ExtraLife"})
        EXPECT_TRUE(player->animator->HasParameter(parameter)) << parameter;
    EXPECT_NE(player->wheel_L, nullptr);
    EXPECT_NE(player->wheel_C, nullptr);
    EXPECT_NE(player->wheel_R, nullptr);
    EXPECT_NE(player->guidedMissile1, nullptr);
    EXPECT_NE(player->guidedMissile2, nullptr);
    ASSERT_NE(player->shield, nullptr);
    // The shield is found but off; SetInvincibility then turns it on together with isPlayerRetry.
    EXPECT_FALSE(player->shield->activeSelf());
    player->SetInvincibility(true);
    EXPECT_TRUE(player->isPlayerRetry);
    EXPECT_TRUE(player->shield->activeSelf());
    // Checked before the next loads, because those are meant to write messages to the log.
    EXPECT_EQ(log.Problems(), "");

    // Loading it again, or a cannon without a row, changes nothing.
    characters->LoadCharacterAsync(2);
    characters->LoadCharacterAsync(99);
    LoadAll();
    // Same pointer and nothing beside it: the repeated load neither replaced the cannon nor added
    // a second one.
    EXPECT_EQ(GameCannons(), std::vector<Player*>{player});
    EXPECT_EQ(log.Count("[CharacterManager] characterIndex : 2 is already exists. "), 1);
    EXPECT_EQ(log.Count("[CharacterManager] Can't find a character. characterIndex : 99"), 1);
}

TEST_F(PlayerRecordTest, ChoosingTheCannonInPlayCompletesOnceAndSaves) {
    Player* player = StartWith(1);
    ASSERT_NE(player, nullptr);
    int completed = 0;
    // Cannon 1 is already loaded and in play, so there is nothing to swap; the change must still
    // run its callback and leave the same object switched on.
    characters->ChangeToCannon(1, [&] { ++completed; });
    LoadAll();
    EXPECT_EQ(completed, 1);
    EXPECT_GE(saves, 1);
    EXPECT_EQ(BattleInfo::Current().player.Get(), player);
    EXPECT_TRUE(player->gameObject()->activeSelf());
    EXPECT_EQ(GameCannons(), std::vector<Player*>{player});
}

TEST_F(PlayerRecordTest, EachOfTwoQuickChangesCompletesOnceAndTheLastOneStays) {
    Player* first = StartWith(1);
    ASSERT_NE(first, nullptr);
    std::map<int, int> completed;  // cannon → completions
    characters->ChangeToCannon(2, [&] { ++completed[2]; });
    characters->ChangeToCannon(3, [&] { ++completed[3]; });
    EXPECT_TRUE(completed.empty()) << "both wait for their loads";
    LoadAll();

    // Comparing the whole map catches a missing, a repeated and a stray completion in one go.
    EXPECT_EQ(completed, (std::map<int, int>{{2, 1}, {3, 1}}));
    Player* inPlay = BattleInfo::Current().player.Get();
    ASSERT_NE(inPlay, nullptr);
    EXPECT_EQ(inPlay, characters->FindPlayer(3));
    EXPECT_EQ(GameInfo::GetCharacterIndex(), 3);
    EXPECT_TRUE(inPlay->gameObject()->activeSelf());
    EXPECT_EQ(GameCannons(), std::vector<Player*>{inPlay}) << "one game cannon at a time";
    // Cannon 2 did complete, yet it is gone again and the manager no longer finds it.
    EXPECT_EQ(characters->FindPlayer(2), nullptr);
    EXPECT_GE(saves, 1);

    // A later change completes on its own loads only.
    characters->ChangeToCannon(4, [&] { ++completed[4]; });
    LoadAll();
    // The counts for 2 and 3 stay at 1, so callbacks of finished changes are not run again.
    EXPECT_EQ(completed, (std::map<int, int>{{2, 1}, {3, 1}, {4, 1}}));
    EXPECT_EQ(BattleInfo::Current().player.Get(), characters->FindPlayer(4));
}

TEST_F(PlayerRecordTest, ShopDisplaysLoadOnceForEveryCannon) {
    RegisterFrameworkComponents();  // the displays carry the framework's animation component
    int completed = 0;
    characters->LoadUICharacterAsync([&] { ++completed; });
    characters->LoadUICharacterAsync([&] { ++completed; });  // while the first is loading
    LoadAll();
    // The second request got its callback too, and the object count below shows that it made no
    // second set.
    EXPECT_EQ(completed, 2);
    const std::size_t objects = characters->GetParent()->children().size();
    for (const TblCharacter& row : TableManager::GetAllTblCharacters()) {
        engine::GameObject* display = characters->GetUIPlayer(row.index);
        ASSERT_NE(display, nullptr) << row.index;
        EXPECT_FALSE(display->activeSelf());
        EXPECT_EQ(display->GetComponent<Player>(), nullptr);
    }
    // No game cannon is loaded in this test, so the children are displays alone, one for each row.
    EXPECT_EQ(objects, TableManager::GetAllTblCharacters().size());

    // Once they are in, asking again answers at once and makes nothing new.
    characters->LoadUICharacterAsync([&] { ++completed; });
    // No frame has run since the call, so the callback ran inside LoadUICharacterAsync itself.
    EXPECT_EQ(completed, 3);
    EXPECT_EQ(characters->GetParent()->children().size(), objects);
    EXPECT_EQ(log.Problems(), "");
}

}  // namespace
