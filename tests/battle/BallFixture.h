#pragma once
// A play field for the balls: the game camera, the first background (walls, floor, spawn
// points), the ball spawner made before the pools as at start-up, the pools of balls, shadows,
// effects and shots, the sounds, and recorders for the sounds played and the spawner's
// messages. The balance in force is the shipped configuration's.
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "BattleFixture.h"
#include "battle/Ball.h"
#include "battle/BallShadow.h"
#include "battle/BallSpawnManager.h"
#include "battle/BattleInfo.h"
#include "data/GameInfo.h"
#include "engine/GameObject.h"
#include "engine/Trace.h"
#include "engine/render/Camera.h"
#include "flow/presentation/BackGround.h"
#include "flow/presentation/BackGroundManager.h"
#include "flow/presentation/Effect.h"
#include "flow/presentation/MainCamera.h"
#include "flow/presentation/SoundManager.h"
#include "framework/IObserver.h"
#include "framework/Kel_Utils.h"
#include "framework/ObjectPoolManager.h"
#include "framework/ResourcesLoader.h"

namespace battle_test {

// Every message it hears, with its data.
class MessageRecorder : public IObserver {
public:
    void ReceviedMessage(Message message, const std::any& customData) override {
        messages.push_back(message);
        data.push_back(customData);
    }
    int Count(Message message) const {
        int n = 0;
        for (Message m : messages) n += m == message;
        return n;
    }
    std::vector<Message> messages;
    std::vector<std::any> data;
};

class BallFieldTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Effect::RegisterTemplateType();
        // The game's physics step at normal speed.
        Kel_Utils::SetTimeScale(1.0f);
        ConfigInfo::BalanceConfig& balance = GameInfo::configInfo.balance.selectedConfig;
        balance.bcb_S_A = 100;
        balance.bcb_M_A = 150;
        balance.bcb_B_A = 200;
        balance.bcb_BB_A = 300;
        balance.asr = 30;
        balance.hpv1 = 60;
        balance.hpv2 = 40;
        balance.hpv3 = 5;

        engine::GameObject* camera = engine->GetScene().CreateGameObject("Main Camera");
        camera->SetTag("MainCamera");
        camera->transform().SetPosition({0.0f, 0.0f, -10.0f});
        camera->AddComponent<engine::Camera>();
        camera->AddComponent<MainCamera>();

        spawner = BallSpawnManager::Instance();
        ObjectPoolManager& pools = *ObjectPoolManager::Instance();
        for (const char* ball : {"Ball_S", "Ball_M", "Ball_L", "Ball_X", "Ball_Shadow"})
            pools.CreatePrefabsLoadAsync("Prefabs/Ball", ball, 6);
        for (const char* effect : {"FX_Hit_1", "FX_Burst_1", "FX_FloorHit"})
            pools.CreatePrefabsLoadAsync("Prefabs/Effects", effect, 4);
        pools.CreatePrefabsLoadAsync("Prefabs/Bullet", "TankBullet", 4);
        pools.CreatePrefabsLoadAsync("Prefabs/Bullet", "GuidedBullet", 2);
        SoundManager::Instance()->LoadSoundAsync();
        BackGroundManager::Instance()->LoadBackgroundAsync(1, nullptr);
        for (int i = 0; i < 60 && !ResourcesLoader::Instance()->isDone(); ++i) Settle();
        ASSERT_TRUE(ResourcesLoader::Instance()->isDone()) << log.Problems();
        background = BackGroundManager::Instance()->GetBackGround();
        ASSERT_NE(background, nullptr);
        ASSERT_EQ(background->ballSpawnPosition.size(), 6u);
        background->gameObject()->SetActive(true);
        BattleInfo::Current().SetBackground(background);
        // The intro's switch to the account's background: ball images and burst sounds.
        bool switched = false;
        spawner->ChangeToBallResources(1, 1, [&] { switched = true; });
        for (int i = 0; i < 20 && !switched; ++i) Settle();
        ASSERT_TRUE(switched) << log.Problems();

        engine::Trace::SetTap([this](const nlohmann::ordered_json& line) {
            if (line.value("kind", "") == "sound") sounds.push_back(line.value("name", ""));
        });
        log.Clear();
    }
    void TearDown() override {
        engine::Trace::SetTap(nullptr);
        GameInfo::battleInfo.reset();
        BattleTest::TearDown();
    }

    template <class T>
    T* Pop(const std::string& name) {
        return ObjectPoolManager::Instance()->Pop<T>(name);
    }
    // Objects of the pool handed out and not yet back.
    std::size_t InUse(const std::string& name) {
        return ObjectPoolManager::Instance()->objectPoolsDictionary.at(name)->activeList.size();
    }
    // A ball of size `index` as the spawner prepares one, at `at`, with that health.
    Ball* TakeBall(int index, engine::Vector2 at, int health, std::any customData = {}) {
        const TblBall& row = *TableManager::GetTblBall(index);
        Ball* ball = Pop<Ball>(row.resourcesName);
        if (!ball) return nullptr;
        ball->Initialize(BallData::Make(row, at, std::move(customData)),
                         [this](Ball* burst) { bursts.push_back(burst); });
        ball->transform().SetPosition(engine::Vector3(at));
        ball->SetHealth(health);
        return ball;
    }
    void Frames(int n) { engine->RunFrames(n); }
    float ScreenRight() const { return 5.0f; }  // the camera shows x from -5 to 5

    BallSpawnManager* spawner = nullptr;
    BackGround* background = nullptr;
    std::vector<std::string> sounds;
    std::vector<Ball*> bursts;
};

}  // namespace battle_test
