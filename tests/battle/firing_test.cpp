// The cannon's volleys: the fire rate over time, the volley sizes and their fan-out, bullet
// power and colours, the flight and the return to the pool, and the layers shots ignore.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ShotFixture.h"
#include "battle/Ball.h"
#include "data/OptionInfo.h"
#include "engine/Collider2D.h"
#include "engine/Rigidbody2D.h"
#include "engine/Trace.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "flow/presentation/SoundManager.h"

using namespace battle_test;

namespace {

class FiringTest : public ShotTest {
protected:
    // The bullets one volley hands out, in the order they were set (left to right).
    std::vector<Bullet*> Volley() {
        const std::size_t before = Handed(kBulletPool).size();
        cannon->FireTypeA();
        std::vector<Bullet*> all = HandedAs<Bullet>(kBulletPool);
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }
    engine::Vector3 Muzzle() const { return cannon->bulletSpawnPosition->position(); }
};

TEST_F(FiringTest, OverWholeSecondsExactlyBpsBulletsLeaveAtTheVolleyPeriod) {
    struct Case {
        int cannon;
        int accountBps;  // the cannon adds its row's bps
        float timeScale;
        int seconds;
        int bps;  // expected fire rate
    };
    const Case cases[] = {
        {1, 25, 1.0f, 2, 25},     // 0.08 s volleys of exactly 2
        {1, 37, 0.8f, 2, 37},     // 0.08 s volleys of 2 or 3, in the slow motion
        {2, 8, 1.0f, 7, 10},      // 0.07 s: 14.29 volleys a second, 0 or 1 bullet each
        {10, 200, 1.0f, 1, 210},  // the top rate: 0.05 s volleys of 10 or 11
        {10, 200, 0.8f, 1, 210},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("cannon " + std::to_string(c.cannon) + ", bps " +
                     std::to_string(c.accountBps) + ", time scale " + std::to_string(c.timeScale));
        LoadCannon(c.cannon);
        GameInfo::SetBallBps(c.accountBps);
        ASSERT_EQ(cannon->GetBulletBps(), c.bps);
        Kel_Utils::SetTimeScale(c.timeScale);
        const float step = engine::Time::fixedDeltaTime();
        const float cooltime = cannon->_fireCooltimeSeconds;
        const int steps = static_cast<int>(std::lround(c.seconds / step));
        RestartTimers();
        trigger->holding = true;
        Steps(steps + 1);  // the step that ends the last second may land a hair late
        trigger->holding = false;

        EXPECT_EQ(trigger->Bullets(), c.bps * c.seconds);
        const int perVolley = static_cast<int>(std::floor(c.bps * cooltime));
        ASSERT_EQ(trigger->volleys.size(),
                  static_cast<std::size_t>(std::lround(c.seconds / cooltime)));
        for (std::size_t k = 0; k < trigger->volleys.size(); ++k) {
            const Trigger::Volley& v = trigger->volleys[k];
            // Volley k+1 leaves with the first step at or past (k+1) cooltimes of holding.
            const float due = static_cast<float>(k + 1) * cooltime;
            EXPECT_GE(v.step * step, due - 1e-4f) << "volley " << k + 1;
            EXPECT_LT(v.step * step, due + step + 1e-4f) << "volley " << k + 1;
            EXPECT_TRUE(v.bullets == perVolley || v.bullets == perVolley + 1)
                << "volley " << k + 1 << " holds " << v.bullets;
        }
        Kel_Utils::SetTimeScale(1.0f);
        for (MnIPools* p : std::vector<MnIPools*>(Handed(kBulletPool))) p->Push();
        for (MnIPools* p : std::vector<MnIPools*>(Handed(kMissilePool))) p->Push();
    }
}

TEST_F(FiringTest, LiftingTheFingerStoresNoVolleys) {
    GameInfo::SetBallBps(25);  // cannon 1: volleys of 2 every 0.08 s
    trigger->holding = true;
    Steps(30);
    trigger->holding = false;
    Steps(120);  // two seconds with the finger up add at most 0.02 s
    trigger->holding = true;
    Steps(30);
    // 59 steps of 1/60 s and one of 0.02 s: 1.003 s of firing, 12 volleys, one a step at most.
    ASSERT_EQ(trigger->volleys.size(), 12u);
    for (std::size_t k = 1; k < trigger->volleys.size(); ++k)
        EXPECT_GT(trigger->volleys[k].step, trigger->volleys[k - 1].step);
    EXPECT_EQ(trigger->Bullets(), 24);
}

TEST_F(FiringTest, VolleySizesSpreadTheRateAndRestartWithTheLevel) {
    cannon->_fireCooltimeSeconds = 0.1f;
    struct Case {
        int bps;
        std::vector<int> sizes;
    };
    const Case cases[] = {
        {25, {2, 3, 3, 2, 2, 3, 3, 2}},
        {5, {0, 1, 1, 0, 0, 1}},
        {1, {0, 0, 0, 0, 0, 1}},  // the first bullet leaves with the sixth volley
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bps);
        GameInfo::SetBallBps(c.bps);
        for (int round = 0; round < 2; ++round) {
            // A new level restarts the counters, so the pattern starts over.
            BattleInfo::Current().Reset();
            std::vector<int> sizes;
            for (std::size_t k = 0; k < c.sizes.size(); ++k)
                sizes.push_back(static_cast<int>(Volley().size()));
            EXPECT_EQ(sizes, c.sizes);
        }
    }
}

TEST_F(FiringTest, AVolleyFansOutFromANarrowRowIntoItsFinalRowAndFliesStraightUp) {
    cannon->_fireCooltimeSeconds = 0.1f;
    cannon->_bulletPadding = 0.3f;
    cannon->SetPlayerPosition({1.0f, -3.0f, 0.0f});
    ASSERT_EQ(cannon->_startbulletPadding, 3.0f);
    struct Case {
        int bps;
        std::vector<float> finalX;  // from the muzzle
        std::vector<float> firstX;  // the final spacing ÷ 3, the even row's shift kept
    };
    const Case cases[] = {
        {30, {-0.3f, 0.0f, 0.3f}, {-0.1f, 0.0f, 0.1f}},
        {20, {-0.15f, 0.15f}, {0.05f, 0.15f}},
        {40, {-0.45f, -0.15f, 0.15f, 0.45f}, {-0.05f, 0.05f, 0.15f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bps);
        GameInfo::SetBallBps(c.bps);
        cannon->Reset();
        const engine::Vector3 muzzle = Muzzle();
        EXPECT_NEAR(muzzle.x, 1.0f, 1e-6f);
        EXPECT_NEAR(muzzle.y, -3.0f + 1.4f, 1e-5f) << "respawn_game above the cannon";
        const std::vector<Bullet*> volley = Volley();
        ASSERT_EQ(volley.size(), c.finalX.size());
        for (std::size_t i = 0; i < volley.size(); ++i) {
            const Bullet& b = *volley[i];
            EXPECT_EQ(b.transform().position(), muzzle);
            EXPECT_NEAR(b.endMovePos.x - muzzle.x, c.finalX[i], 1e-5f) << i;
            EXPECT_NEAR(b.startEndMovePos.x - muzzle.x, c.firstX[i], 1e-5f) << i;
            EXPECT_NEAR(b.endMovePos.y, muzzle.y + 0.4f, 1e-5f);
            EXPECT_EQ(b.startEndMovePos.y, b.endMovePos.y);
        }

        // 1/20 s from the muzzle to the first row (bulletStartSpeed 20): a third of the way
        // after one step.
        Steps(1);
        const Bullet& left = *volley.front();
        const engine::Vector3 third = muzzle + (left.startEndMovePos - muzzle) * (20.0f / 60.0f);
        EXPECT_NEAR(left.transform().position().x, third.x, 1e-4f);
        EXPECT_NEAR(left.transform().position().y, third.y, 1e-4f);
        // Then the jump to the final row and straight up at 15 × 100 × 1/60 = 25 units a second.
        Steps(3);
        const float y = left.transform().position().y;
        for (Bullet* b : volley) {
            EXPECT_TRUE(b->isEndPosition);
            EXPECT_NEAR(b->transform().position().x, b->endMovePos.x, 1e-4f);
            EXPECT_NEAR(b->GetComponent<engine::Rigidbody2D>()->velocity().y, 25.0f, 1e-3f);
        }
        Steps(6);
        for (Bullet* b : volley) EXPECT_NEAR(b->transform().position().x, b->endMovePos.x, 1e-4f);
        EXPECT_NEAR(left.transform().position().y - y, 6 * 25.0f / 60.0f, 1e-3f);

        // Past the top of the screen (8.89) every bullet is back in its pool.
        Steps(45);
        for (Bullet* b : volley) EXPECT_TRUE(IsFree(kBulletPool, b));
        EXPECT_TRUE(Handed(kBulletPool).empty());
    }
}

TEST_F(FiringTest, PowerCarriesItsRemainderFromBulletToBulletAcrossVolleys) {
    cannon->_fireCooltimeSeconds = 0.1f;
    GameInfo::SetBallBps(30);  // volleys of 3
    GameInfo::configInfo.update.maxPower = 200;
    GameInfo::SetBallPower(2);  // (2 × 10 + 90) % = 1.1 damage a bullet
    std::vector<int> powers;
    for (int k = 0; k < 14; ++k) {
        const std::vector<Bullet*> volley = Volley();
        ASSERT_EQ(volley.size(), 3u);
        for (Bullet* b : volley) {
            powers.push_back(b->GetPower());
            // The band's colour cycles with the damage.
            const TblCharacter& row = *TableManager::GetTblCharacter(1);
            const std::string& band =
                b->GetPower() % 3 == 1 ? row.bullet_Up_Color1 : row.bullet_Up_Color2;
            EXPECT_EQ(b->_bandSpriteRenderer->color, Kel_Utils::HexToRGBColor(band));
        }
        EXPECT_EQ(cannon->playerData.currentPower, volley.back()->GetPower());
    }
    std::vector<std::size_t> twos;
    for (std::size_t i = 0; i < powers.size(); ++i) {
        EXPECT_TRUE(powers[i] == 1 || powers[i] == 2) << i;
        if (powers[i] == 2) twos.push_back(i);
    }
    ASSERT_EQ(twos.size(), 4u) << "every tenth of 42 bullets";
    for (std::size_t k = 1; k < twos.size(); ++k) EXPECT_EQ(twos[k] - twos[k - 1], 10u);
}

TEST_F(FiringTest, TheShotIsHeardPerBulletUpToFireRateTenAndOncePerVolleyAbove) {
    SoundManager::Instance()->LoadSoundAsync();
    Settle();
    int sounds = 0;
    engine::Trace::SetTap([&](const nlohmann::ordered_json& line) {
        if (line.value("kind", "") == "sound") ++sounds;
    });
    LoadCannon(2);                         // adds 2 to the fire rate
    cannon->_fireCooltimeSeconds = 0.25f;  // 12 or 13 bullets a second: volleys of 3 or 4
    struct Case {
        int accountBps;
        int option;  // OptionInfo::Sound, 1 is off
        bool perBullet;
    };
    const Case cases[] = {{10, 0, true}, {11, 0, false}, {10, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accountBps);
        GameInfo::SetBallBps(c.accountBps);
        OptionInfo::Sound = c.option;
        cannon->Reset();
        sounds = 0;
        std::size_t bullets = 0;
        for (int k = 0; k < 4; ++k) bullets += Volley().size();
        if (c.option == 1)
            EXPECT_EQ(sounds, 0);
        else
            EXPECT_EQ(sounds, c.perBullet ? static_cast<int>(bullets) : 4);
    }
    OptionInfo::Sound = 0;
    engine::Trace::SetTap(nullptr);
}

TEST_F(FiringTest, BodyColourFollowsTheCannonRowAndTheBackgroundsBrightness) {
    const TblCharacter& row = *TableManager::GetTblCharacter(2);
    ASSERT_EQ(TableManager::GetTblBackGround(1)->bulletBrightness, 1);
    ASSERT_EQ(TableManager::GetTblBackGround(3)->bulletBrightness, 2);
    const engine::Color green{0.0f, 1.0f, 0.0f, 1.0f};
    struct Case {
        int background;
        bool isUIBullet;
        int power;
        engine::Color body;
        engine::Color band;
    };
    const Case cases[] = {
        {1, false, 3, Kel_Utils::HexToRGBColor(row.bullet_main_Color_false),
         Kel_Utils::HexToRGBColor(row.bullet_Up_Color)},
        {3, false, 4, Kel_Utils::HexToRGBColor(row.bullet_main_Color_true),
         Kel_Utils::HexToRGBColor(row.bullet_Up_Color1)},
        {3, true, 5, Kel_Utils::HexToRGBColor(row.bullet_main_Color_false),
         Kel_Utils::HexToRGBColor(row.bullet_Up_Color2)},
        {99, false, -1, green, green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background);
        GameInfo::SetBackgroundIndex(c.background);
        Bullet* b = ObjectPoolManager::Instance()->Pop<Bullet>(kBulletPool);
        ASSERT_NE(b, nullptr);
        b->Set({}, {}, {}, false, 20.0f, 15.0f, c.power, c.isUIBullet, 2);
        EXPECT_EQ(b->_bulletSpriteRenderer->color, c.body);
        EXPECT_EQ(b->_bandSpriteRenderer->color, c.band);
        // The cannon's images, loaded with it, replace the template's.
        EXPECT_EQ(b->_bulletSpriteRenderer->sprite, CharacterManager::Instance()->GetBulletImage());
        EXPECT_EQ(b->_bandSpriteRenderer->sprite, CharacterManager::Instance()->GetBandImage());
        b->Push();
    }
    EXPECT_EQ(log.Count("[BulletData] Can't load tblBackground. backgroundIndex : 99"), 1);
}

TEST_F(FiringTest, ABulletReturnsToItsPoolOnceItLeavesTheField) {
    const engine::Vector3 c = Corner();
    ASSERT_NEAR(c.x, 5.0f, 1e-4f);
    struct Case {
        engine::Vector3 at;
        bool removed;
    };
    const Case cases[] = {
        {{-c.x - 0.21f, 0.0f}, true}, {{-c.x - 0.19f, 0.0f}, false}, {{c.x + 0.21f, 0.0f}, true},
        {{c.x + 0.19f, 0.0f}, false}, {{0.0f, c.y + 0.31f}, true},   {{0.0f, c.y + 0.29f}, false},
        {{0.0f, -c.y - 0.31f}, true}, {{0.0f, -c.y - 0.29f}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.at.x) + ", " + std::to_string(k.at.y));
        Bullet* b = StillBullet(k.at);
        ASSERT_NE(b, nullptr);
        b->Move(1.0f / 60.0f);
        EXPECT_EQ(IsFree(kBulletPool, b), k.removed);
        if (!k.removed) b->Push();
    }

    // A preview bullet goes by its local height: above the shop's end marker or below top − 12.
    {
        Bullet* b = StillBullet({0.0f, 2.0f}, true);
        ASSERT_NE(b, nullptr);
        b->SetBulletAllLayerChange(true, 3.0f);
        EXPECT_EQ(b->gameObject()->layer(), BattleLayers::kPreview);
        EXPECT_EQ(b->gameObject()->children()[1]->layer(), BattleLayers::kPreview);
        EXPECT_FALSE(b->ConditionForPush());
        b->transform().SetPosition({0.0f, 3.1f, 0.0f});
        EXPECT_TRUE(b->ConditionForPush());
        EXPECT_TRUE(IsFree(kBulletPool, b));
        b->SetBulletAllLayerChange(false);
        EXPECT_EQ(b->gameObject()->children()[0]->layer(), BattleLayers::kBullet);
    }
}

TEST_F(FiringTest, OnlySlowBulletsAreDrivenAgainEveryStep) {
    struct Case {
        float bulletSpeed;
        float launch;  // × 100 × 1/60
        bool redriven;
    };
    const Case cases[] = {{0.3f, 0.5f, true}, {15.0f, 25.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bulletSpeed);
        Bullet* b = ObjectPoolManager::Instance()->Pop<Bullet>(kBulletPool);
        ASSERT_NE(b, nullptr);
        b->Set({}, {}, {}, false, 100.0f, c.bulletSpeed, 1, false, 1);
        auto* body = b->GetComponent<engine::Rigidbody2D>();
        b->Move(1.0f / 60.0f);  // reaches its row at once and is launched
        EXPECT_NEAR(body->velocity().y, c.launch, 1e-4f);
        body->SetVelocity({0.0f, 3.0f});
        b->Move(1.0f / 60.0f);
        EXPECT_NEAR(body->velocity().y, c.redriven ? c.launch : 3.0f, 1e-4f);
        b->Push();
        // Taken out again, it stands still until its next launch.
        b = ObjectPoolManager::Instance()->Pop<Bullet>(kBulletPool);
        b->Set({}, {}, {}, false, 20.0f, 15.0f, 1, false, 1);
        EXPECT_EQ(b->GetComponent<engine::Rigidbody2D>()->velocity(), engine::Vector2(0.0f, 0.0f));
        b->Push();
    }
}

// Records the tags of the objects whose colliders start touching its own.
class ContactProbe : public engine::Component {
public:
    std::vector<std::string> tags;
    void OnTriggerEnter2D(engine::Collider2D& other) override {
        tags.push_back(other.gameObject()->tag());
    }
};

TEST_F(FiringTest, ShotsTouchNeitherEachOtherNorCoinsButDoTouchBalls) {
    ObjectPoolManager::Instance()->CreatePrefabsLoadAsync("Prefabs/Coins", "Coin_3", 2);
    Settle();
    const engine::Vector3 at{0.0f, 2.0f, 0.0f};
    Bullet* first = StillBullet(at);
    Bullet* second = StillBullet(at);
    ASSERT_TRUE(first && second);
    auto* missile = ObjectPoolManager::Instance()->Pop<GuidedMissile>(kMissilePool);
    ASSERT_NE(missile, nullptr);
    missile->Set(4, false);
    missile->transform().SetPosition(at);
    missile->guidedTimeInterval = 0.0f;  // stays where it is
    auto* coin = ObjectPoolManager::Instance()->Pop<MnIPools>("Coin_3");
    ASSERT_NE(coin, nullptr);
    // Switched on as a thrown coin has it, held in place.
    engine::GameObject* coinObject = coin->PoolObject();
    coinObject->transform().SetPosition(at);
    auto* coinBody = coinObject->GetComponent<engine::Rigidbody2D>();
    coinBody->SetSimulated(true);
    coinBody->SetGravityScale(0.0f);
    coinObject->GetComponent<engine::CircleCollider2D>()->SetEnabled(true);
    // A stand-in for a ball: a body on the balls' layer.
    engine::GameObject* ball = scene().CreateGameObject("Ball");
    ball->SetTag("Ball");
    ball->SetLayer(BattleLayers::kBall);
    ball->transform().SetPosition(at);
    ball->AddComponent<engine::Rigidbody2D>()->SetGravityScale(0.0f);
    ball->AddComponent<engine::CircleCollider2D>();

    std::vector<ContactProbe*> probes;
    for (engine::GameObject* shot :
         {first->gameObject(), second->gameObject(), missile->gameObject()})
        probes.push_back(shot->AddComponent<ContactProbe>());
    Steps(2);
    for (ContactProbe* probe : probes) {
        EXPECT_EQ(probe->tags, std::vector<std::string>{"Ball"}) << probe->gameObject()->name();
    }
}

TEST_F(FiringTest, ABulletDamagesABallOnceAndIsSpentUnlessItsCannonKeepsAHitHistory) {
    ObjectPoolManager::Instance()->CreatePrefabsLoadAsync("Prefabs/Ball", "Ball_M", 2);
    Settle();
    struct Case {
        int cannon;
        bool history;  // bulletColision of its row
        int lowerHp;   // after a bullet of power 40 has gone through both balls twice
        int upperHp;
    };
    const Case cases[] = {
        {3, true, 60, 97},    // 40 to the first ball, then 40 ÷ 20 + 1 to the next
        {1, false, 60, 100},  // spent on the first ball
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cannon);
        GameInfo::SetCharacterIndex(c.cannon);
        ASSERT_EQ(TableManager::GetTblCharacter(c.cannon)->bulletColision == 1, c.history);
        std::vector<Ball*> balls;
        for (float y : {1.0f, 3.5f}) {
            Ball* ball = ObjectPoolManager::Instance()->Pop<Ball>("Ball_M");
            ASSERT_NE(ball, nullptr);
            ball->Initialize(BallData::Make(*TableManager::GetTblBall(2), {0.0f, y}), nullptr);
            ball->transform().SetPosition({0.0f, y, 0.0f});
            ball->identifier = static_cast<int>(y * 10);
            ball->SetHealth(100);
            ball->SetState(BallState::BallStateMove);
            balls.push_back(ball);
        }
        const engine::Vector3 start{0.0f, -1.0f, 0.0f};
        Bullet* bullet = ObjectPoolManager::Instance()->Pop<Bullet>(kBulletPool);
        ASSERT_NE(bullet, nullptr);
        bullet->Set(start, start, start, false, 100.0f, 15.0f, 40, false, c.cannon);
        for (int pass = 0; pass < 2; ++pass) {
            Steps(24);  // 25 units a second: through both balls
            if (!c.history) break;
            EXPECT_FALSE(IsFree(kBulletPool, bullet)) << "flies on";
            bullet->transform().SetPosition(start);  // and through them once more
        }
        EXPECT_EQ(balls[0]->GetHealth(), c.lowerHp);
        EXPECT_EQ(balls[1]->GetHealth(), c.upperHp);
        EXPECT_EQ(IsFree(kBulletPool, bullet), !c.history);
        if (!IsFree(kBulletPool, bullet)) bullet->Push();
        for (Ball* ball : balls) ball->Push();
    }
}

// A picture of the cannon firing in the play field, written next to the test binary
// (screenshots/battle/firing_volley.png) to be looked at, with checks that every bullet in the
// air shows in its cannon's colour.
TEST_F(FiringTest, ScreenshotOfTheCannonFiringVolleysUpThePlayField) {
    std::string error;
    auto renderer = engine::Renderer::CreateOffscreen(1080, 1920, &error);
    ASSERT_TRUE(renderer) << error;
    const engine::AssetResult field = engine::AssetStore::Instance().LoadNow(
        "Prefabs/BackGrounds/BackGround_1", engine::AssetKind::Template);
    ASSERT_TRUE(field.ok && field.objectTemplate);
    engine::GameObject* background = field.objectTemplate->Instantiate(scene());
    LoadCannon(2);
    cannon->SetPlayerPosition(background->Find("charSpawnPosition")->transform().position());
    GameInfo::SetBallBps(40);  // 42 a second with the cannon's bonus: rows of 3 every 0.07 s
    trigger->target = {0.0f, 0.0f};
    trigger->holding = true;
    Steps(24);
    ASSERT_GE(trigger->volleys.size(), 5u);

    renderer->RenderFrame();
    const std::filesystem::path dir =
        std::filesystem::path(GAME_BINARY).parent_path() / "screenshots" / "battle";
    ASSERT_TRUE(renderer->SaveScreenshot((dir / "firing_volley.png").string(), &error)) << error;
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> shot(renderer->Capture(&error),
                                                              SDL_FreeSurface);
    ASSERT_TRUE(shot) << error;

    // 108 pixels a unit, the camera at the origin. The middle of a bullet is its image's light
    // core (#FFFBE0) under the row's body colour.
    const engine::Color tint =
        Kel_Utils::HexToRGBColor(TableManager::GetTblCharacter(2)->bullet_main_Color_false);
    int seen = 0;
    for (Bullet* b : HandedAs<Bullet>(kBulletPool)) {
        if (!b->isEndPosition) continue;
        const engine::Vector3 p = b->transform().position();
        const int x = static_cast<int>(540.0f + p.x * 108.0f);
        const int y = static_cast<int>(960.0f - p.y * 108.0f);
        const auto* row = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch;
        SDL_Color c;
        SDL_GetRGBA(reinterpret_cast<const Uint32*>(row)[x], shot->format, &c.r, &c.g, &c.b, &c.a);
        EXPECT_NEAR(c.r, tint.r * 255.0f, 12.0f) << "bullet at " << p.x << ", " << p.y;
        EXPECT_NEAR(c.g, tint.g * 251.0f, 12.0f) << "bullet at " << p.x << ", " << p.y;
        EXPECT_NEAR(c.b, tint.b * 224.0f, 12.0f) << "bullet at " << p.x << ", " << p.y;
        ++seen;
    }
    EXPECT_GE(seen, 12);
}

}  // namespace
