// The battle's shipped templates and the pools the intro makes of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BattleFixture.h"
#include "battle/Ball.h"
#include "battle/BallShadow.h"
#include "battle/Bullet.h"
#include "battle/Coin.h"
#include "battle/CoinText.h"
#include "battle/GuidedMissile.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Rigidbody2D.h"
#include "engine/Scene.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/fx/Animation.h"
#include "framework/AnimationCustom.h"
#include "framework/ObjectPoolManager.h"
#include "framework/ResourcesLoader.h"

using namespace battle_test;

namespace {

namespace fs = std::filesystem;

// The template keys of a prefab folder, from the files shipped in it.
std::vector<std::string> KeysIn(const std::string& folder) {
    // Only the folder itself is searched, not its subfolders, and the order is whatever the file
    // system gives. Ball_Shadow.json in Prefabs/Ball becomes the key "Prefabs/Ball/Ball_Shadow",
    // without the leading "assets" and the extension. A missing folder throws.
    std::vector<std::string> keys;
    for (const auto& entry : fs::directory_iterator(fs::path(GAME_SOURCE_DIR) / "assets" / folder))
        if (entry.path().extension() == ".json")
            keys.push_back(folder + "/" + entry.path().stem().string());
    return keys;
}

std::size_t PoolComponentsBelow(const engine::GameObject& object) {
    // The object passed in is not counted, only what hangs below it at any depth. Together with
    // the count at the root this shows that a copy has exactly one pooled component, so there is
    // no doubt which one the pool gets.
    std::size_t n = 0;
    for (const engine::GameObject* child : object.children())
        n += child->GetComponents<MnIPools>().size() + PoolComponentsBelow(*child);
    return n;
}

// What the pooled component of a template must have found on its object at creation.
void ExpectPartsFound(const engine::GameObject& root, const std::string& key) {
    SCOPED_TRACE(key);
    // The first component found at the root picks the branch, and a template with none of them
    // fails at the end.
    if (auto* bullet = root.GetComponent<Bullet>()) {
        EXPECT_EQ(root.tag(), "Bullet");
        EXPECT_EQ(root.layer(), 13);
        // An ASSERT here leaves only this function, not the test, which goes on with the same
        // template and then the next. It guards the pointer read on the following line.
        ASSERT_NE(bullet->boxCollider, nullptr);
        EXPECT_TRUE(bullet->boxCollider->isTrigger());
        ASSERT_NE(bullet->_rigidbody2D, nullptr);
        // With no gravity on it, a bullet keeps its course instead of sinking.
        EXPECT_EQ(bullet->_rigidbody2D->gravityScale(), 0.0f);
        EXPECT_NE(bullet->_bulletSpriteRenderer, nullptr);
        EXPECT_NE(bullet->_bandSpriteRenderer, nullptr);
    } else if (auto* missile = root.GetComponent<GuidedMissile>()) {
        EXPECT_EQ(root.tag(), "GuidedBullet");
        EXPECT_EQ(root.layer(), 14);
        ASSERT_NE(missile->boxCollider, nullptr);
        EXPECT_TRUE(missile->boxCollider->isTrigger());
        ASSERT_NE(missile->_rigidbody2D, nullptr);
        EXPECT_EQ(missile->_rigidbody2D->gravityScale(), 0.0f);
        EXPECT_NE(missile->_bulletSpriteRenderer, nullptr);
        EXPECT_NE(missile->_bandSpriteRenderer, nullptr);
    } else if (auto* ball = root.GetComponent<Ball>()) {
        EXPECT_EQ(root.tag(), "Ball");
        EXPECT_NE(ball->_rigidbody2D, nullptr);
        ASSERT_NE(ball->_circleCollider2D, nullptr);
        EXPECT_TRUE(ball->_circleCollider2D->isTrigger()) << "solid only once it drops";
        EXPECT_NE(ball->scaleAnimation, nullptr);
        EXPECT_NE(ball->_ballFront, nullptr);
        EXPECT_NE(ball->_ballBack, nullptr);
        EXPECT_NE(ball->textMesh, nullptr);
        EXPECT_TRUE(ball->tblBackGround.has_value()) << "the tables are in";
    } else if (auto* shadow = root.GetComponent<BallShadow>()) {
        EXPECT_NE(shadow->_spriteRenderer, nullptr);
    } else if (auto* coin = root.GetComponent<Coin>()) {
        EXPECT_EQ(root.tag(), "Coin");
        EXPECT_NE(coin->_rigidbody2D, nullptr);
        ASSERT_NE(coin->_circleCollider2D, nullptr);
        EXPECT_TRUE(coin->_circleCollider2D->isTrigger());
        EXPECT_FALSE(coin->_circleCollider2D->Enabled()) << "picked up only in the lower half";
        ASSERT_NE(coin->_animCoin, nullptr);
        // The clip sits two steps down, in the engine animation held by the wrapper, so both
        // pointers are checked before it is looked up.
        ASSERT_NE(coin->_animCoin->_animation, nullptr);
        EXPECT_NE(coin->_animCoin->_animation->GetClip("Coin"), nullptr);
    } else if (auto* text = root.GetComponent<CoinText>()) {
        EXPECT_NE(text->_txtCoinText, nullptr);
        ASSERT_NE(text->_animation, nullptr);
        ASSERT_NE(text->_animation->_animation, nullptr);
        EXPECT_NE(text->_animation->_animation->GetClip("CoinText"), nullptr);
    } else {
        ADD_FAILURE() << "no battle component at the root";
    }
}

TEST_F(BattleTest, EveryShippedTemplateInstantiatesWithOnePoolComponentAtItsRoot) {
    std::vector<std::string> keys;
    for (const char* folder : {"Prefabs/Bullet", "Prefabs/Ball", "Prefabs/Coins"})
        for (const std::string& key : KeysIn(folder)) keys.push_back(key);
    // Two bullets, five files for the balls and their shadow, seven for the coins and their text.
    // Without this count an empty folder would let the loop below pass with nothing tested.
    ASSERT_EQ(keys.size(), 2u + 5u + 7u);

    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        const engine::AssetResult loaded =
            engine::AssetStore::Instance().LoadNow(key, engine::AssetKind::Template);
        // A failed load ends the test here, with the logged problems as the message, since there
        // is no template to copy.
        ASSERT_TRUE(loaded.ok && loaded.objectTemplate) << log.Problems();
        engine::GameObject* copy = loaded.objectTemplate->Instantiate(engine->GetScene());
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->activeSelf()) << "copies wake when the pool makes them";
        EXPECT_EQ(copy->GetComponents<MnIPools>().size(), 1u);
        EXPECT_EQ(PoolComponentsBelow(*copy), 0u);
        ExpectPartsFound(*copy, key);
        // One frame lets the new copy go through its first update, so that errors which appear
        // only then are logged as well.
        engine->RunSimulatedFrame();
        EXPECT_EQ(log.Problems(), "");
        // Emptied so that one template's problems are not reported again under the next key.
        log.Clear();
    }
}

// One pool as the loader is asked for it: the folder and the template name, which together form
// the key, and the number of copies made in advance.
struct IntroPool {
    std::string path;
    std::string name;
    int size;
    // The pooled class the pool hands out.
    std::function<bool(MnIPools*)> isExpected;
};

// Turns a type into a check that can be stored in the list. A null pointer gives false, and a
// class derived from T passes too.
template <class T>
std::function<bool(MnIPools*)> Is() {
    return [](MnIPools* p) { return dynamic_cast<T*>(p) != nullptr; };
}

// The battle's pools as the intro makes them, from the ball and coin tables.
std::vector<IntroPool> BattleIntroPools() {
    std::vector<IntroPool> pools = {{"Prefabs/Bullet", "TankBullet", 200, Is<Bullet>()},
                                    {"Prefabs/Bullet", "GuidedBullet", 100, Is<GuidedMissile>()}};
    // Rows count from 1. A missing row is skipped here rather than read through null, and the
    // caller's check of the number of pools then brings it to light.
    for (int index = 1; index <= TableManager::GetTblBallCount(); ++index)
        if (const TblBall* row = TableManager::GetTblBall(index))
            pools.push_back({"Prefabs/" + row->resourcesPath, row->resourcesName, 30, Is<Ball>()});
    pools.push_back({"Prefabs/Ball", "Ball_Shadow", 15, Is<BallShadow>()});
    // Coins have no fixed first index, so the range comes from the table, and gaps in it are
    // skipped.
    for (int index = TableManager::GetTblCoinMinIndex();
         index <= TableManager::GetTblCoinMaxIndex(); ++index)
        if (const TblCoin* row = TableManager::GetTblCoin(index))
            pools.push_back({"Prefabs/" + row->resourcesPath, row->resourcesName, 35, Is<Coin>()});
    pools.push_back({"Prefabs/Coins", "coinText", 100, Is<CoinText>()});
    return pools;
}

TEST_F(BattleTest, IntroPoolsFillFromTheShippedTemplatesAndPopAndPush) {
    const std::vector<IntroPool> pools = BattleIntroPools();
    // Two shots, four balls, the shadow, six coins and the coin text: 14 pools, the same number as
    // the shipped templates.
    ASSERT_EQ(pools.size(), 2u + 4u + 1u + 6u + 1u) << "every ball and coin row has its pool";

    ResourcesLoader& loader = *ResourcesLoader::Instance();
    ObjectPoolManager& manager = *ObjectPoolManager::Instance();
    // The loader is shared and its total may already hold earlier requests, so only the increase
    // is compared.
    const int requestedBefore = loader.resourcesTotalCount;
    int units = 0;
    for (const IntroPool& pool : pools) {
        manager.CreatePrefabsLoadAsync(pool.path, pool.name, pool.size);
        // Each pool counts one unit per copy and one more, so TankBullet adds 201. All 14 pools
        // with their 745 copies come to 759.
        units += pool.size + 1;
    }
    EXPECT_EQ(loader.resourcesTotalCount - requestedBefore, units);
    // WaitIdle lets the store finish its loading before each frame, so the result does not hang on
    // the speed of the disk. The limit of 30 frames ends the loop if the loader never gets done.
    for (int frame = 0; frame < 30 && !loader.isDone(); ++frame) {
        engine::AssetStore::Instance().WaitIdle();
        engine->RunSimulatedFrame();
    }
    ASSERT_TRUE(loader.isDone()) << log.Problems();
    EXPECT_EQ(log.Problems(), "");

    for (const IntroPool& pool : pools) {
        SCOPED_TRACE(pool.name);
        ASSERT_TRUE(manager.CanPoolLoad(pool.name));
        // A reference to the pool's own list, so the sizes read further down follow each Pop and
        // Push.
        const auto& free = manager.GetDeactiveObject(pool.name);
        ASSERT_EQ(free.size(), static_cast<std::size_t>(pool.size));
        for (MnIPools* p : free) {
            EXPECT_TRUE(pool.isExpected(p));
            EXPECT_FALSE(p->PoolObject()->activeSelf());
        }

        // Taking every copy grows the pool by 5 at the last one; all come back.
        std::set<MnIPools*> taken;
        // For TankBullet the 200th Pop takes the last free copy and the pool adds 5, so 5 are free
        // at the end and 205 once all are back.
        for (int i = 0; i < pool.size; ++i) {
            MnIPools* p = manager.Pop<MnIPools>(pool.name);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(p->PoolObject()->activeSelf());
            taken.insert(p);
        }
        // A set keeps a copy only once, so the full size proves that none was handed out twice.
        EXPECT_EQ(taken.size(), static_cast<std::size_t>(pool.size));
        EXPECT_EQ(free.size(), 5u);
        // Goes through the test's own set, because the free list grows with each Push and must not
        // be walked meanwhile.
        for (MnIPools* p : taken) p->Push();
        EXPECT_EQ(free.size(), static_cast<std::size_t>(pool.size) + 5u);
        // Checked again, since the list now also holds the 5 copies made while the pool was in
        // use; they must be of the same class and asleep like the rest.
        for (MnIPools* p : free) {
            EXPECT_TRUE(pool.isExpected(p));
            EXPECT_FALSE(p->PoolObject()->activeSelf());
        }
    }
    // A few frames with everything back in the pools, so that trouble which shows only in a later
    // update still reaches the log.
    engine->RunFrames(3);
    EXPECT_EQ(log.Problems(), "") << "handed out and back without a diagnostic";
}

}  // namespace
