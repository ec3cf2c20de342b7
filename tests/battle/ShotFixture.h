#pragma once
// A play field for the cannon's shots: a main camera showing x from −5 to 5 (the screen's
// top-right corner at (5, 8.89)), the battle's layer rules, the "TankBullet" and "GuidedBullet"
// pools from the shipped templates, and a loaded cannon standing at (0, −3), switched on.
//
// A Trigger component on its own object stands in for the moving state: every physics step
// it calls the cannon's MoveAction while `holding`, and writes down each volley.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleFixture.h"
#include "battle/BattleInfo.h"
#include "battle/BattleLayers.h"
#include "battle/Bullet.h"
#include "battle/CharacterManager.h"
#include "battle/GuidedMissile.h"
#include "battle/Player.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "framework/Kel_Utils.h"
#include "framework/ObjectPoolManager.h"
#include "framework/ResourcesLoader.h"

namespace battle_test {

inline constexpr const char* kBulletPool = "TankBullet";
inline constexpr const char* kMissilePool = "GuidedBullet";

inline std::vector<MnIPools*>& Handed(const std::string& pool) {
    return ObjectPoolManager::Instance()->objectPoolsDictionary.at(pool)->activeList;
}
inline bool IsFree(const std::string& pool, const MnIPools* shot) {
    for (const MnIPools* p : ObjectPoolManager::Instance()->GetDeactiveObject(pool))
        if (p == shot) return true;
    return false;
}
// The handed-out shots of a pool, oldest first.
template <class T>
std::vector<T*> HandedAs(const std::string& pool) {
    std::vector<T*> shots;
    for (MnIPools* p : Handed(pool)) shots.push_back(dynamic_cast<T*>(p));
    return shots;
}

class Trigger : public engine::Component {
public:
    struct Volley {
        int step = 0;  // physics steps since the finger went down, counting this one
        int bullets = 0;
    };
    struct Launch {
        int step = 0;
        std::vector<float> x;  // where each missile of the launch left, in launch order
    };
    BasePlayer* cannon = nullptr;
    engine::Vector2 target;
    bool holding = false;
    int steps = 0;
    std::vector<Volley> volleys;
    std::vector<Launch> launches;

    void FixedUpdate(float step) override {
        if (!holding || !cannon) return;
        ++steps;
        const double before = cannon->_progressionVariable;
        const std::size_t handed = Handed(kBulletPool).size();
        const std::size_t missiles = Handed(kMissilePool).size();
        cannon->MoveAction(target, step);
        if (cannon->_progressionVariable != before)
            volleys.push_back({steps, static_cast<int>(Handed(kBulletPool).size() - handed)});
        const std::vector<MnIPools*>& flying = Handed(kMissilePool);
        if (flying.size() == missiles) return;
        Launch launch{steps, {}};
        for (std::size_t i = missiles; i < flying.size(); ++i)
            launch.x.push_back(flying[i]->PoolObject()->transform().position().x);
        launches.push_back(launch);
    }
    int Bullets() const {
        int n = 0;
        for (const Volley& v : volleys) n += v.bullets;
        return n;
    }
};

class ShotTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        if (HasFatalFailure()) return;
        engine::GameObject* camera = scene().CreateGameObject("Main Camera");
        camera->SetTag("MainCamera");
        camera->transform().SetPosition({0.0f, 0.0f, -10.0f});
        camera->AddComponent<engine::Camera>();
        IgnoreBattleLayerCollisions();
        Kel_Utils::SetTimeScale(1.0f);
        ObjectPoolManager::Instance()->CreatePrefabsLoadAsync("Prefabs/Bullet", kBulletPool, 40);
        ObjectPoolManager::Instance()->CreatePrefabsLoadAsync("Prefabs/Bullet", kMissilePool, 10);
        trigger = scene().CreateGameObject("Trigger")->AddComponent<Trigger>();
        LoadCannon(1);
    }
    void TearDown() override {
        GameInfo::battleInfo.reset();
        BattleTest::TearDown();
    }

    engine::Scene& scene() { return engine->GetScene(); }

    // Makes cannon `index` the account's and the one in play, at (0, −3), its timers fresh.
    void LoadCannon(int index) {
        GameInfo::SetCharacterIndex(index);
        CharacterManager* characters = CharacterManager::Instance();
        if (!characters->FindPlayer(index)) characters->LoadCharacterAsync(index, [] {});
        ResourcesLoader* loader = ResourcesLoader::Instance();
        for (int frame = 0; frame < 30 && (!loader->isDone() || !characters->FindPlayer(index));
             ++frame) {
            engine::AssetStore::Instance().WaitIdle();
            engine->RunSimulatedFrame();
        }
        cannon = characters->FindPlayer(index);
        ASSERT_NE(cannon, nullptr) << log.Problems();
        cannon->SetPlayerPosition({0.0f, -3.0f, 0.0f});
        cannon->gameObject()->SetActive(true);
        BattleInfo::Current().SetPlayer(cannon);
        RestartTimers();
        trigger->cannon = cannon;
        trigger->target = {0.0f, 0.0f};
    }
    // The fire timer and the volley counters as a fresh cannon has them, from now.
    void RestartTimers() {
        cannon->_currentTime = engine::Time::fixedTime();
        cannon->_accumulatedTime = 0.0f;
        cannon->_accumulatedLerp = 0.0f;
        cannon->_accumulatedGuidedTime = 0.0f;
        cannon->Reset();
        trigger->steps = 0;
        trigger->volleys.clear();
        trigger->launches.clear();
    }
    // Runs frames until `count` more physics steps have been taken.
    void Steps(int count) {
        for (int done = 0; done < count;) {
            const double before = engine::Time::fixedTime();
            engine->RunSimulatedFrame();
            const float step = engine::Time::fixedDeltaTime();
            done += static_cast<int>((engine::Time::fixedTime() - before) / step + 0.5);
        }
    }
    // A bullet from the pool, set to sit still at `at` (its way to the first row never ends).
    Bullet* StillBullet(engine::Vector3 at, bool isUIBullet = false) {
        Bullet* bullet = ObjectPoolManager::Instance()->Pop<Bullet>(kBulletPool);
        if (bullet) bullet->Set(at, at, at, false, 0.0f, 15.0f, 1, isUIBullet, 1);
        return bullet;
    }
    // The shots' top-right corner of the screen.
    static engine::Vector3 Corner() { return Kel_Utils::GetScreenSize(); }

    Trigger* trigger = nullptr;
    Player* cannon = nullptr;
};

}  // namespace battle_test
