// What a burst pays in coins, how the pieces fly, land and are picked up, and what the pick-up
// pays.
#include "battle/Coin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "BattleFixture.h"
#include "battle/BattleInfo.h"
#include "battle/BattleLayers.h"
#include "battle/CoinSpawnManager.h"
#include "battle/CoinText.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Rigidbody2D.h"
#include "engine/Time.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/render/Camera.h"
#include "engine/render/TextMesh.h"
#include "flow/presentation/BackGround.h"
#include "framework/Kel_Utils.h"
#include "framework/ObjectPoolManager.h"
#include "framework/ResourcesLoader.h"

using namespace battle_test;

namespace {

// Drives the coin manager through bursts and battle messages and checks what is thrown, how the
// pieces move and what a pick-up adds to the account. SetUp fills the coin and popup pools; a test
// then pins the manager's level counters and carried value, has it throw, and reads the result
// from the manager's coin list. Tests that need a floor place a background first, and pick-up
// tests add a tagged trigger box. The manager, the account and the engine's random generator are
// shared state, so the values a throw depends on are set just before it.
class CoinTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        engine::GameObject* camera = engine->GetScene().CreateGameObject("Main Camera");
        camera->SetTag("MainCamera");
        camera->transform().SetPosition({0.0f, 0.0f, -10.0f});
        camera->AddComponent<engine::Camera>();

        ObjectPoolManager& pools = *ObjectPoolManager::Instance();
        // The index range is inclusive at both ends, and each row gets a pool under its own
        // resource name.
        for (int index = TableManager::GetTblCoinMinIndex();
             index <= TableManager::GetTblCoinMaxIndex(); ++index) {
            const TblCoin* row = TableManager::GetTblCoin(index);
            ASSERT_NE(row, nullptr);
            pools.CreatePrefabsLoadAsync("Prefabs/" + row->resourcesPath, row->resourcesName, 6);
        }
        // The popup tests count against this six: five free means one popup is out, six means it
        // has come back.
        pools.CreatePrefabsLoadAsync("Prefabs/Coins", "coinText", 6);
        // The calls above start asynchronous loads, so they have to finish before a test takes
        // anything out of a pool.
        Settle();
        ASSERT_TRUE(ResourcesLoader::Instance()->isDone()) << log.Problems();
        manager = CoinSpawnManager::Instance();
        // Drops what loading logged, so that a later check for an empty problem log speaks for the
        // test's own actions.
        log.Clear();
    }
    void TearDown() override {
        // The battle info was given a raw pointer to a background that lives in the scene, so it
        // is let go before the base class tears down.
        GameInfo::battleInfo.reset();
        BattleTest::TearDown();
    }

    // The shipped first background as the one in play.
    BackGround* PlaceBackground() {
        const engine::AssetResult loaded = engine::AssetStore::Instance().LoadNow(
            "Prefabs/BackGrounds/BackGround_1", engine::AssetKind::Template);
        if (!loaded.ok || !loaded.objectTemplate) return nullptr;
        engine::GameObject* object = loaded.objectTemplate->Instantiate(engine->GetScene());
        BackGround* background = object->AddComponent<BackGround>();
        // This replaces any earlier battle info, so a test that presets stage totals does so after
        // placing the background.
        GameInfo::battleInfo = std::make_shared<BattleInfo>(background, nullptr);
        return background;
    }

    // A stand-in for the cannon: the tag and a trigger box, as the cannon's template has them.
    engine::GameObject* PlaceCannon(engine::Vector2 at, engine::Vector2 size = {1.7f, 1.0f},
                                    int layer = 0) {
        engine::GameObject* cannon = engine->GetScene().CreateGameObject("Cannon");
        cannon->SetTag("Player");
        cannon->SetLayer(layer);
        cannon->transform().SetPosition(engine::Vector3(at));
        auto* box = cannon->AddComponent<engine::BoxCollider2D>();
        box->SetIsTrigger(true);
        box->SetSize(size);
        return cannon;
    }

    // Moves the engine's generator on until the next throw decision comes out as asked; the
    // decision is RandomRate(80), the first draw of a throw.
    void ArrangeNextDecision(bool throws) {
        for (int tries = 0; tries < 1000; ++tries) {
            // Peeks at the decision: the generator is copied, the draw is made for real, and the
            // copy is put back, so the throw will repeat the same draw. Nothing else may draw
            // between this helper and the throw, or the arranged result is lost.
            const std::mt19937 saved = engine->Rng();
            const bool drawn = Kel_Utils::RandomRate(80);
            engine->Rng() = saved;
            if (drawn == throws) return;
            // Moves on by one raw output, so the next try starts from a different point of the
            // sequence.
            engine->Rng().discard(1);
        }
        // A fatal failure leaves this helper, not the test that called it, but the test is still
        // marked as failed.
        FAIL() << "no draw found";
    }

    // A burst worth exactly 1 at coin-value level 1: a = 1 before any burst of the level.
    void FirstBurstOfLevel() {
        // The growth factor is 1 plus the coin variable times the share of small bursts done: 1 +
        // 2 × 0 / 10 = 1 here, and 2 after five of the ten. The carried value is left alone on
        // purpose, since several tests build it up over repeated calls.
        manager->_currentLevelMaxSmallBall = 10;
        manager->_currentLevelSmallBall = 0;
        manager->_currentCoinVariable = 2.0f;
    }

    // Values of the pieces thrown from position `from` of the manager's list on.
    std::vector<int> Thrown(std::size_t from = 0) const {
        std::vector<int> values;
        for (std::size_t i = from; i < manager->coins.size(); ++i)
            values.push_back(manager->coins[i]->GetMyCoin());
        return values;
    }
    static int Sum(const std::vector<int>& values) {
        return std::accumulate(values.begin(), values.end(), 0);
    }

    // Throws a single piece worth `coins`, which should be a denomination: for 10, 9 is carried
    // and the burst adds 1, so one 10 uses up the total. Another amount would give the largest
    // piece that fits and carry the rest. It counts on the base coin value of 1, overwrites the
    // carried value, and forces the throw, so no draw has to be arranged.
    Coin* ThrowOne(int coins, engine::Vector2 from) {
        FirstBurstOfLevel();
        manager->_accumulatedCoins = static_cast<float>(coins - 1);
        manager->_coinPosition = from;
        // The list also keeps earlier coins, so a new piece is recognised by growth of the list
        // rather than by its being non-empty.
        const std::size_t before = manager->coins.size();
        manager->CreateCoin(1, true);
        return manager->coins.size() > before ? manager->coins.back().Get() : nullptr;
    }

    static bool InPool(const Coin* coin) { return !coin->gameObject()->activeSelf(); }

    CoinSpawnManager* manager = nullptr;
};

TEST_F(CoinTest, ThrowIsGreedyByDenominationAndCarriesTheRest) {
    struct Case {
        float carried;  // before the burst, which adds 1
        int coinMaxCount;
        std::vector<int> thrown;
        float carriedAfter;
    };
    // First case: 16 + 1 = 17 pays 10, 5 and 1, and the limit of three pieces leaves 1 carried.
    // Third case: 599 + 1 = 600 is used up by two pieces, so the limit is never reached.
    const Case cases[] = {
        {16.0f, 3, {10, 5, 1}, 1.0f},
        {17.0f, 5, {10, 5, 1, 1, 1}, 0.0f},
        {599.0f, 3, {500, 100}, 0.0f},
        {-0.5f, 3, {}, 0.5f},  // below the smallest piece: nothing thrown, all carried
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.carried);
        // Empties the coin list, so Thrown() sees this case's pieces alone.
        manager->Reset();
        FirstBurstOfLevel();
        manager->_accumulatedCoins = c.carried;
        manager->CreateCoin(c.coinMaxCount, true);
        EXPECT_EQ(Thrown(), c.thrown);
        EXPECT_FLOAT_EQ(manager->_accumulatedCoins, c.carriedAfter);
        // Holds for the case without pieces too: the counter is about throws lost to the draw, not
        // about throws too small to pay.
        EXPECT_EQ(manager->_accmulatedNotCoinCount, 0);
    }
    EXPECT_EQ(log.Problems(), "");
}

TEST_F(CoinTest, BurstValueGrowsWithTheLevelTheUpgradeAndTheCannonBonuses) {
    struct Case {
        const char* name;
        int goldUpgrade;
        int characterIndex;
        int cashCoinReward;
        int smallBursts;  // of 10 in the level, growth factor 2
        float value;
    };
    // The percentages are added first and the level growth multiplies their sum: the last case is
    // 160 % × 3 = 4.8.
    const Case cases[] = {
        {"base", 1, 1, 0, 0, 1.0f},
        {"level 2 upgrade", 2, 1, 0, 0, 1.1f},
        {"cannon coin 3", 1, 5, 0, 0, 1.3f},
        {"cash cannon +20", 1, 1, 20, 0, 1.2f},
        {"half the level", 1, 1, 0, 5, 2.0f},
        {"whole level", 1, 1, 0, 10, 3.0f},
        {"everything", 2, 5, 20, 10, (110 + 30 + 20) * 0.01f * 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->Reset();
        GameInfo::account.set_goldUpgrade(c.goldUpgrade);
        GameInfo::SetCharacterIndex(c.characterIndex);
        GameInfo::configInfo.cashCannonRewarded.cashCannonCoinReward = c.cashCoinReward;
        FirstBurstOfLevel();
        // Has to follow FirstBurstOfLevel, which sets this counter to zero.
        manager->_currentLevelSmallBall = c.smallBursts;
        manager->CreateCoin(5, true);
        // Pieces plus carried value give the burst's full worth however it was split: 4.8 becomes
        // four 1s and 0.8 carried.
        EXPECT_NEAR(Sum(Thrown()) + manager->_accumulatedCoins, c.value, 1e-5f);
    }
}

TEST_F(CoinTest, FractionsOfABurstAddUpThroughTheCarriedValue) {
    GameInfo::account.set_goldUpgrade(2);  // 1.1 a burst
    int paid = 0;
    for (int burst = 1; burst <= 20; ++burst) {
        FirstBurstOfLevel();
        ArrangeNextDecision(true);
        const std::size_t before = manager->coins.size();
        manager->CreateCoin(3, false);
        paid += Sum(Thrown(before));
        // Checked after every burst, so a loss shows where it happens. After nine bursts 9 is paid
        // and 0.9 carried; the tenth makes that 2.0 and pays two pieces.
        EXPECT_NEAR(paid + manager->_accumulatedCoins, 1.1f * burst, 1e-4f) << burst;
    }
    // Twenty bursts are worth 22, but float rounding may leave the last whole coin a hair short
    // and still carried, so 21 is accepted.
    EXPECT_GE(paid, 21) << "the fractions were paid as whole coins";
}

TEST_F(CoinTest, ThreeMissedThrowsForceTheFourthWhichPaysThemAll) {
    GameInfo::account.set_goldUpgrade(41);  // 5 a burst
    for (int burst = 1; burst <= 3; ++burst) {
        FirstBurstOfLevel();
        ArrangeNextDecision(false);
        manager->CreateCoin(3, false);
        EXPECT_TRUE(manager->coins.empty());
        EXPECT_EQ(manager->_accmulatedNotCoinCount, burst);
        EXPECT_FLOAT_EQ(manager->_accumulatedCoins, 5.0f * burst);
    }
    FirstBurstOfLevel();
    // The draw is arranged to miss once more, so it is the count of three misses that makes this
    // throw happen. It pays 15 carried + 5 = 20, as two 10s.
    ArrangeNextDecision(false);
    manager->CreateCoin(3, false);
    EXPECT_EQ(Thrown(), (std::vector<int>{10, 10}));
    EXPECT_FLOAT_EQ(manager->_accumulatedCoins, 0.0f);
    EXPECT_EQ(manager->_accmulatedNotCoinCount, 0);

    // The level's clear throws whatever the draw says, and pays what was carried.
    manager->Reset();
    GameInfo::account.set_goldUpgrade(1);
    FirstBurstOfLevel();
    ArrangeNextDecision(false);
    manager->CreateCoin(3, false);
    ASSERT_TRUE(manager->coins.empty());
    ArrangeNextDecision(false);
    // The missed burst left 1 carried and this one adds 1, hence two 1s.
    manager->CreateCoin(5, true);
    EXPECT_EQ(Thrown(), (std::vector<int>{1, 1}));
}

TEST_F(CoinTest, MessagesThrowFromTheBurstPointAndPlayerDieHaltsEveryCoin) {
    FirstBurstOfLevel();
    ArrangeNextDecision(true);
    manager->ReceviedMessage(Message::BallDestroy, engine::Vector3(1.5f, 2.0f, 0.0f));
    EXPECT_EQ(manager->_currentLevelSmallBall, 1);
    ASSERT_EQ(manager->coins.size(), 1u);
    Coin* first = manager->coins[0].Get();
    EXPECT_EQ(first->GetCurrentState(), StateValue(CoinState::CoinMove));
    EXPECT_NEAR(first->transform().position().x, 1.5f, 1e-5f);
    EXPECT_NEAR(first->transform().position().y, 2.0f, 1e-5f);

    // The clear always throws, does not count as a small burst, and may throw up to five.
    manager->_accumulatedCoins = 4.0f;
    ArrangeNextDecision(false);
    // One small burst of ten is counted by now, so the clear is worth 1 + 2 × 1 / 10 = 1.2. With 4
    // carried that makes 5.2: one 5, and 0.2 stays. The next clear has 3 + 1.2 = 4.2 and pays four
    // 1s.
    manager->ReceviedMessage(Message::LevelClear, engine::Vector3(-1.0f, 3.0f, 0.0f));
    EXPECT_EQ(manager->_currentLevelSmallBall, 1);
    EXPECT_EQ(Thrown(1), (std::vector<int>{5}));
    manager->_accumulatedCoins = 3.0f;
    manager->ReceviedMessage(Message::LevelClear, engine::Vector3(-1.0f, 3.0f, 0.0f));
    EXPECT_EQ(Thrown(2), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(manager->coins.size(), 6u);
    EXPECT_EQ(manager->coins.back()->transform().position().x, -1.0f);

    // Other messages change nothing.
    manager->ReceviedMessage(Message::PlayerInvincibility, {});
    EXPECT_EQ(manager->coins.size(), 6u);

    // One coin is already back in its pool: it is given the state all the same.
    manager->coins[1]->Push();
    manager->ReceviedMessage(Message::PlayerDie, {});
    for (const auto& coin : manager->coins)
        EXPECT_EQ(coin->GetCurrentState(), StateValue(CoinState::CoinStop));
    EXPECT_EQ(log.Problems(), "");
}

TEST_F(CoinTest, ThrownCoinPopsUpFallsWithItsRowGravityAndRestsOnTheFloor) {
    BackGround* background = PlaceBackground();
    ASSERT_NE(background, nullptr) << log.Problems();
    Coin* coin = ThrowOne(10, {0.0f, 2.0f});
    ASSERT_NE(coin, nullptr);
    // Row 3 is the row of the 10 piece thrown above; another value would need another row.
    const TblCoin& row = *TableManager::GetTblCoin(3);
    EXPECT_EQ(coin->_rigidbody2D->gravityScale(), row.gravity);
    EXPECT_TRUE(coin->_rigidbody2D->simulated());
    EXPECT_FALSE(coin->_circleCollider2D->Enabled()) << "still in the upper half";

    // One physics step of the throw's force: sideways by the width force, up by both.
    engine->RunFrames(3);
    const float step = engine::Time::fixedDeltaTime();
    // Gravity does not act sideways, so this speed still shows the single push after several
    // steps. The absolute value is taken because the coin may go to either side.
    EXPECT_NEAR(std::abs(coin->_rigidbody2D->velocity().x), 100.0f * row.spreadWidthForce * step,
                1e-4f);

    float highest = coin->transform().position().y;
    for (int frame = 0; frame < 120; ++frame) {
        engine->RunFrames(1);
        highest = std::max(highest, coin->transform().position().y);
    }
    EXPECT_GT(highest, 2.0f);
    EXPECT_TRUE(coin->_circleCollider2D->Enabled()) << "down in the lower half";
    // The resting point is the coin's centre, one scaled radius above the floor line.
    const float rest = background->GetFloorPosition().y +
                       coin->_circleCollider2D->radius() * coin->transform().lossyScale().y;
    EXPECT_NEAR(coin->transform().position().y, rest, 1e-4f);
    EXPECT_NEAR(coin->transform().position().x, 0.0f, 1.0f) << "a small spread";
    EXPECT_FALSE(InPool(coin));
    engine->RunFrames(60);
    EXPECT_NEAR(coin->transform().position().y, rest, 1e-4f) << "stays put";
    EXPECT_EQ(log.Problems(), "");
}

TEST_F(CoinTest, WithoutAFloorACoinFallsOutOfTheScreenBackToItsPool) {
    Coin* coin = ThrowOne(5, {0.0f, 0.0f});
    ASSERT_NE(coin, nullptr);
    const float bottom = -Kel_Utils::GetScreenSize().y;
    // Stops at the first frame the coin is pooled, so its position is still the one at which it
    // left the screen; the frame limit keeps a coin that never returns from looping forever.
    for (int frame = 0; frame < 240 && !InPool(coin); ++frame) engine->RunFrames(1);
    EXPECT_TRUE(InPool(coin));
    EXPECT_LE(coin->transform().position().y, bottom);
}

TEST_F(CoinTest, CannonPicksUpACoinOncePaysItAndTheCoinFliesBackToItsPool) {
    ASSERT_NE(PlaceBackground(), nullptr) << log.Problems();
    GameInfo::account.set_gold(100);
    GameInfo::account.set_dropCoinAccumulated(7);
    BattleInfo::Current().set_totalCoinsObtainedFromTheStage(3);
    // Parked out of reach: the box is 1.7 wide, so it starts at x = 2.15, while the coin comes
    // down within about one unit of x = 0.
    engine::GameObject* cannon = PlaceCannon({3.0f, -3.8f});
    Coin* coin = ThrowOne(10, {0.0f, 1.0f});
    ASSERT_NE(coin, nullptr);
    engine->RunFrames(150);
    ASSERT_EQ(coin->GetCurrentState(), StateValue(CoinState::CoinMove)) << "not reached yet";

    // The cannon drives onto the coin lying on the floor.
    cannon->transform().SetPosition(engine::Vector3(coin->transform().position().x, -3.8f, 0));
    engine->RunFrames(2);
    ASSERT_EQ(coin->GetCurrentState(), StateValue(CoinState::CoinAfterPlayerAte));
    EXPECT_EQ(GameInfo::account.gold(), 110);
    // This total counts pieces, so it rises by 1, while the wallet and the stage total rise by the
    // coin's value of 10.
    EXPECT_EQ(GameInfo::account.dropCoinAccumulated(), 8);
    EXPECT_EQ(BattleInfo::Current().totalCoinsObtainedFromTheStage(), 13);
    EXPECT_TRUE(coin->_marking);
    // Held by reference, so the later check of six free popups reads the same list after it has
    // changed.
    const auto& freeTexts = ObjectPoolManager::Instance()->GetDeactiveObject("coinText");
    ASSERT_EQ(freeTexts.size(), 5u) << "one popup out";

    // A second touch pays nothing.
    coin->OnTriggerEnter2D(*cannon->GetComponent<engine::BoxCollider2D>());
    EXPECT_EQ(GameInfo::account.gold(), 110);

    // It shrinks on its way up and goes back to its pool at its own size when it arrives.
    engine->RunFrames(30);
    EXPECT_FALSE(InPool(coin));
    EXPECT_LT(coin->transform().localScale().x, 1.0f);
    EXPECT_GT(coin->transform().position().y, -3.0f);
    engine->RunFrames(30);
    EXPECT_TRUE(InPool(coin));
    // The flight shrinks the coin, so its scale must be restored or the next throw from the pool
    // would start small.
    EXPECT_EQ(coin->transform().localScale(), engine::Vector3::one());
    EXPECT_EQ(GameInfo::account.gold(), 110);
    EXPECT_EQ(freeTexts.size(), 6u) << "the popup went back too";
    EXPECT_EQ(log.Count("no backend: currency_inout"), 1) << "the gain is logged once";
}

TEST_F(CoinTest, PayoutPopupShowsTheAmountAndTheWalletKeepsItsCap) {
    GameInfo::account.set_gold(9999999995);
    Coin* coin = ThrowOne(10, {0.0f, 0.0f});
    ASSERT_EQ(ObjectPoolManager::Instance()->GetDeactiveObject("coinText").size(), 6u);
    ASSERT_NE(coin, nullptr);
    // 9999999995 + 10 would pass the cap, so the wallet stops at 9999999999, while the popup still
    // shows the full 10. The z of 5 passed in must come out as 0 on the popup.
    manager->AfterPlayerAteCoin(coin, engine::Vector3(1.0f, -2.0f, 5.0f));
    EXPECT_EQ(GameInfo::account.gold(), 9999999999);
    const auto& free = ObjectPoolManager::Instance()->GetDeactiveObject("coinText");
    ASSERT_EQ(free.size(), 5u);
    CoinText* text = nullptr;
    // The search may also return popups waiting in the pool, so the active one is picked out.
    for (CoinText* candidate : engine->GetScene().FindObjectsOfType<CoinText>())
        if (candidate->gameObject()->activeInHierarchy()) text = candidate;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->_txtCoinText->text, "$10");
    EXPECT_EQ(text->transform().position(), engine::Vector3(1.0f, -2.0f, 0.0f));
    engine->RunFrames(60);
    EXPECT_EQ(free.size(), 6u);
}

TEST_F(CoinTest, CoinInTheUpperHalfOrTouchedByABallOrBulletIsNotPickedUp) {
    IgnoreBattleLayerCollisions();
    // Tagged like the cannon, so any contact the layers let through would count as a pick-up.
    PlaceCannon({0.0f, 1.5f}, {3.0f, 3.0f});
    // This box and the next lie wholly in the lower half, from y = -3.5 to -0.5, where a coin's
    // collider is on, so the layer rules alone must prevent the pick-up.
    PlaceCannon({4.0f, -2.0f}, {3.0f, 3.0f}, BattleLayers::kBall);
    PlaceCannon({-4.0f, -2.0f}, {3.0f, 3.0f}, BattleLayers::kBullet);
    Coin* high = ThrowOne(10, {0.0f, 1.5f});
    Coin* nearBall = ThrowOne(10, {4.0f, -2.0f});
    Coin* nearBullet = ThrowOne(10, {-4.0f, -2.0f});
    ASSERT_TRUE(high && nearBall && nearBullet);
    engine->RunFrames(10);
    for (Coin* coin : {high, nearBall, nearBullet})
        EXPECT_EQ(coin->GetCurrentState(), StateValue(CoinState::CoinMove));
    // Shows that the coin by the ball could have been touched, so its unchanged state is not due
    // to a collider that was off.
    EXPECT_TRUE(nearBall->_circleCollider2D->Enabled());
    EXPECT_EQ(GameInfo::account.gold(), 0);
}

TEST_F(CoinTest, StopHaltsCoinsWhereTheyArePlayResumesThemAndResetEmptiesTheField) {
    Coin* coin = ThrowOne(10, {0.0f, 3.0f});
    ASSERT_NE(coin, nullptr);
    engine->RunFrames(20);
    // Position and velocity are noted before the stop, as the values that the halt and the resume
    // are compared with.
    const engine::Vector3 halted = coin->transform().position();
    const engine::Vector2 velocity = coin->_rigidbody2D->velocity();
    manager->StopToAll();
    engine->RunFrames(30);
    EXPECT_EQ(coin->transform().position(), halted);

    manager->PlayToAll();
    EXPECT_EQ(coin->GetCurrentState(), StateValue(CoinState::CoinMove));
    EXPECT_NEAR(coin->_rigidbody2D->velocity().x, velocity.x, 1e-5f);
    EXPECT_NEAR(coin->_rigidbody2D->velocity().y, velocity.y, 1e-5f);
    engine->RunFrames(5);
    EXPECT_LT(coin->transform().position().y, halted.y);

    // A coin halted and pooled starts its next throw from rest, not with the old velocity.
    manager->StopToAll();
    manager->Reset();
    EXPECT_TRUE(manager->coins.empty());
    EXPECT_TRUE(InPool(coin));
    EXPECT_FLOAT_EQ(manager->_accumulatedCoins, 0.0f);
    Coin* again = ThrowOne(10, {0.0f, 3.0f});
    // The check needs the very same coin back from the pool; a different one would have no old
    // velocity to carry over.
    ASSERT_EQ(again, coin);
    engine->RunFrames(3);
    // The sideways speed must equal one throw's push exactly; any leftover velocity would add to
    // it or take from it.
    EXPECT_NEAR(std::abs(coin->_rigidbody2D->velocity().x),
                100.0f * coin->_spreadWidthForce * engine::Time::fixedDeltaTime(), 1e-4f);
    EXPECT_EQ(log.Problems(), "");
}

}  // namespace
