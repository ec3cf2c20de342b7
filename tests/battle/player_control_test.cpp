// Steering the cannon, its wandering in the lobby, and its state machine on real input.
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "BattleFixture.h"
#include "battle/BattleInfo.h"
#include "battle/CharacterManager.h"
#include "battle/Player.h"
#include "battle/PlayerStateManager.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Trace.h"
#include "engine/fx/Animator.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "flow/DesktopGame.h"
#include "framework/ResourcesLoader.h"
#include "screens/UIBase.h"
#include "screens/UIManager.h"

using namespace battle_test;

namespace {

// Screen pixels of a world x on the middle line: 1080 pixels show 10 units centred on 0.
engine::Vector2 ScreenAt(float worldX) {
    // World x 3 gives 540 + 3 × 108 = 864, and x −2 gives 324. The y of 960 stays the same for
    // every x, so a test that needs another height changes it afterwards.
    return {540.0f + worldX * 108.0f, 960.0f};
}

// Runs cannon 1 in a live engine with a main camera. Pointer events go through the engine's input
// phase instead of straight to the cannon, so the tests cover the route from input to state
// machine to movement.
class PlayerControlTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        engine::GameObject* camera = engine->GetScene().CreateGameObject("Main Camera");
        camera->SetTag("MainCamera");
        camera->transform().SetPosition({0.0f, 0.0f, -10.0f});
        camera->AddComponent<engine::Camera>();
        // The exchange empties `feed` before calling it, so one stored event reaches the input
        // exactly once, in the next frame that runs. Storing a second event before a frame has run
        // replaces the first, which is why the tests run frames between Down and Up.
        engine->AddHook(engine::Engine::Phase::Input, [this](float) {
            if (auto f = std::exchange(feed, nullptr)) f(engine->GetInput());
        });
        // Vibrations are counted from the trace lines whose kind is "vibrate"; a line without a
        // kind falls back to the empty string and is not counted.
        engine::Trace::SetTap([this](const nlohmann::ordered_json& line) {
            if (line.value("kind", "") == "vibrate") ++vibrations;
        });

        characters = CharacterManager::Instance();
        characters->LoadCharacterAsync(1);
        ResourcesLoader* loader = ResourcesLoader::Instance();
        // Loading is asynchronous: each round lets the asset store finish its work, then runs a
        // frame so the loader can move on. The limit of 30 frames keeps a stuck load from hanging
        // the test; the cannon is then missing and the assertion below prints the logged problems.
        for (int frame = 0; frame < 30 && !loader->isDone(); ++frame) {
            engine::AssetStore::Instance().WaitIdle();
            engine->RunSimulatedFrame();
        }
        cannon = characters->FindPlayer(1);
        ASSERT_NE(cannon, nullptr) << log.Problems();
        // The tests rely on this starting point: x 0 is what "has not moved" is compared with, and
        // y −3 is the height that must stay unchanged.
        cannon->SetPlayerPosition({0.0f, -3.0f, 0.0f});
        cannon->gameObject()->SetActive(true);
        BattleInfo::Current().SetPlayer(cannon);
        states = PlayerStateManager::Instance();
    }
    void TearDown() override {
        // The tap captures this fixture, so it is removed before anything else is torn down; a
        // later trace line would otherwise call into a destroyed object.
        engine::Trace::SetTap(nullptr);
        GameInfo::battleInfo.reset();
        BattleTest::TearDown();
    }

    void Frames(int n) { engine->RunFrames(n); }
    void Down(engine::Vector2 at) {
        // Only stores the press; nothing happens until a frame runs. The position is captured by
        // value because the lambda outlives this call.
        feed = [at](engine::InputState& input) { input.PointerDown(at); };
    }
    void Up() {
        // The release happens wherever the pointer is when the hook runs, so a finger lifts from
        // the place it was pressed.
        feed = [](engine::InputState& input) { input.PointerUp(input.PointerPosition()); };
    }
    PlayerState State() const { return states->GetPlayerState(); }
    float X() const { return cannon->transform().position().x; }

    // An interface panel over the bottom half of the screen.
    void AddPanelOverBottomHalf() {
        engine::GameObject* canvas = engine->GetScene().CreateGameObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        engine::GameObject* panel = engine->GetScene().CreateGameObject("Panel", canvas);
        auto* rect = panel->AddComponent<engine::RectTransform>();
        // Anchors from 0 to 0.5 in height with no extra size make the panel follow the lower half
        // of the screen at any canvas size.
        rect->SetAnchorMin({0.0f, 0.0f});
        rect->SetAnchorMax({1.0f, 0.5f});
        rect->SetSizeDelta({0.0f, 0.0f});
        panel->AddComponent<engine::Image>();
    }
    // A pause screen that is showing, as far as the cannon can tell.
    void ShowPauseScreen() {
        engine::GameObject* screen = engine->GetScene().CreateGameObject("UI_Pause");
        UIManager::Instance()->Pause.uiBase = screen->AddComponent<UIBase>();
    }

    CharacterManager* characters = nullptr;
    PlayerStateManager* states = nullptr;
    Player* cannon = nullptr;
    std::function<void(engine::InputState&)> feed;
    int vibrations = 0;
};

TEST_F(PlayerControlTest, SteeringBlendsTowardsTheTargetAndStopsHalfAUnitInsideTheEdges) {
    // The camera shows x from -5 to 5.
    struct Case {
        float start;
        float target;
        float step;  // seconds; moveSpeed is 30
        float expected;
    };
    // The blend is moveSpeed × step, limited to 1. In the first case 30 × 1/60 = 0.5 moves 0 to 1;
    // at 0.1 s the blend would be 3 and lands on the target. In the last case half-way from 4.4 to
    // 4.9 is 4.65, which is held at 5 − 0.5 = 4.5.
    const Case cases[] = {
        {0.0f, 2.0f, 1.0f / 60.0f, 1.0f},  // half-way at 30 × 1/60
        {0.0f, 2.0f, 0.1f, 2.0f},          // a blend of 1 or more reaches the target
        {0.0f, 9.0f, 0.1f, 4.5f},          // beyond the right edge
        {0.0f, -9.0f, 0.1f, -4.5f},        // beyond the left edge
        {4.4f, 4.9f, 1.0f / 60.0f, 4.5f},  // a blend that would cross the margin
    };
    for (const Case& c : cases) {
        cannon->SetPlayerPosition({c.start, -3.0f, 0.0f});
        // The target's y of 7 differs from the cannon's −3 on purpose, so that following it
        // vertically would show.
        cannon->Move({c.target, 7.0f}, c.step);
        EXPECT_NEAR(X(), c.expected, 1e-5f) << c.start << " → " << c.target;
        EXPECT_EQ(cannon->transform().position().y, -3.0f) << "never vertically";
    }

    // The wheels roll by (new x − target) × gain × step × 100 degrees.
    cannon->SetPlayerPosition({0.0f, -3.0f, 0.0f});
    // The moves above have already rolled the wheels, so the change is measured, not the angle
    // itself. Here it is (1 − 2) × 0.5 × 100 = −50 degrees.
    const float before = cannon->wheel_C->localRotation();
    cannon->Move({2.0f, 0.0f}, 1.0f / 60.0f);
    EXPECT_NEAR(cannon->wheel_C->localRotation() - before, (1.0f - 2.0f) * 30.0f / 60.0f * 100.0f,
                1e-3f);
    EXPECT_EQ(cannon->wheel_L->localRotation(), cannon->wheel_C->localRotation());
}

TEST_F(PlayerControlTest, TheDesktopFingerGoesDownWhereTheCannonIsOnTheScreen) {
    cannon->SetPlayerPosition({2.0f, -3.0f, 0.0f});
    ASSERT_TRUE(DesktopGame::CannonScreenX());
    EXPECT_NEAR(*DesktopGame::CannonScreenX(), ScreenAt(2.0f).x, 0.5f);
    // In the lobby there is no battle yet: the account's cannon.
    GameInfo::battleInfo.reset();
    // Must match the cannon loaded in SetUp, since with no battle the cannon is looked up through
    // this index.
    GameInfo::account.playerInfo.characterIndex = 1;
    ASSERT_TRUE(DesktopGame::CannonScreenX());
    EXPECT_NEAR(*DesktopGame::CannonScreenX(), ScreenAt(2.0f).x, 0.5f);
}

TEST_F(PlayerControlTest, InTheLobbyTheCannonWandersBothWaysOnlyWhileLobbyIdle) {
    Frames(240);
    EXPECT_EQ(X(), 0.0f) << "isLobbyIdle is off";

    states->SetState(PlayerState::PlayerStateLobbyIdle);
    EXPECT_TRUE(cannon->isLobbyIdle);
    // Both extremes start at the cannon's own x of 0, so each of the two lower limits below is met
    // only if it really went to that side.
    float lowest = 0.0f;
    float highest = 0.0f;
    for (int frame = 0; frame < 600; ++frame) {
        Frames(1);
        lowest = std::min(lowest, X());
        highest = std::max(highest, X());
        ASSERT_EQ(cannon->transform().position().y, -3.0f);
    }
    EXPECT_GT(highest, 0.05f);
    EXPECT_LT(lowest, -0.05f);
    EXPECT_LE(highest, 1.0f);
    EXPECT_GE(lowest, -1.0f);
    EXPECT_FALSE(cannon->animator->GetBool("Shoot"));

    states->SetState(PlayerState::PlayerStateIdle);
    EXPECT_FALSE(cannon->isLobbyIdle);
    // The cannon stays where its wandering ended instead of returning to 0, so it is compared with
    // that place.
    const float stopped = X();
    Frames(60);
    EXPECT_EQ(X(), stopped);
}

TEST_F(PlayerControlTest, AFingerOnThePlayFieldMovesTheCannonAndLiftingItSlowsTheGame) {
    states->SetState(PlayerState::PlayerStateIdle);
    EXPECT_EQ(engine::Time::timeScale(), 0.8f);
    // The physics step shrinks with the time scale, 0.02 × 0.8 = 0.016, which keeps the number of
    // steps per real second the same in slow motion.
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f * 0.8f);

    Down(ScreenAt(3.0f));
    Frames(2);
    EXPECT_EQ(State(), PlayerState::PlayerStateMoveAction);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(cannon->animator->GetBool("Shoot"));
    Frames(20);
    EXPECT_NEAR(X(), 3.0f, 1e-3f);

    Up();
    Frames(2);
    EXPECT_EQ(State(), PlayerState::PlayerStateIdle);
    EXPECT_EQ(engine::Time::timeScale(), 0.8f);
    EXPECT_FALSE(cannon->animator->GetBool("Shoot"));
}

TEST_F(PlayerControlTest, AFingerHeldOnTheInterfaceNeitherMovesTheCannonNorRestoresSpeed) {
    AddPanelOverBottomHalf();
    states->SetState(PlayerState::PlayerStateIdle);
    engine::Vector2 onPanel = ScreenAt(3.0f);
    // ScreenAt gives the middle line, right at the panel's upper edge; 200 lies well inside it.
    onPanel.y = 200.0f;
    Down(onPanel);
    Frames(30);
    EXPECT_EQ(State(), PlayerState::PlayerStateIdle);
    EXPECT_EQ(X(), 0.0f);
    EXPECT_EQ(engine::Time::timeScale(), 0.8f);

    // Play started by the scene flow ends at the first step with the finger there.
    states->SetState(PlayerState::PlayerStateMoveAction);
    Frames(2);
    EXPECT_EQ(State(), PlayerState::PlayerStateIdle);
    EXPECT_EQ(X(), 0.0f);
}

TEST_F(PlayerControlTest, UnderThePauseScreenIdleLeavesTheTimeScaleAlone) {
    // The case without a pause screen has to come first, because ShowPauseScreen is not undone
    // between rounds.
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "pause screen showing" : "no pause screen");
        if (paused) ShowPauseScreen();
        // Each round starts from a scale that the idle state would change: without the pause
        // screen 1 becomes 0.8 and the lobby state brings it back to 1, while under it the 0 must
        // survive both.
        engine::Time::SetTimeScale(paused ? 0.0f : 1.0f);
        states->SetState(PlayerState::PlayerStateIdle);
        EXPECT_EQ(engine::Time::timeScale(), paused ? 0.0f : 0.8f);
        states->SetState(PlayerState::PlayerStateLobbyIdle);
        EXPECT_EQ(engine::Time::timeScale(), paused ? 0.0f : 1.0f);
    }
}

TEST_F(PlayerControlTest, ASecondHitOnADeadCannonChangesNothing) {
    states->SetState(PlayerState::PlayerStateMoveAction);
    states->ReceviedMessage(Message::LevelClear, {});
    // The message carries a position as its data, so a payload is shown not to matter either.
    states->ReceviedMessage(Message::BallDestroy, std::any(engine::Vector3{1, 2, 0}));
    EXPECT_EQ(State(), PlayerState::PlayerStateMoveAction) << "other messages are ignored";

    states->ReceviedMessage(Message::PlayerDie, {});
    EXPECT_EQ(State(), PlayerState::PlayerStateDie);
    EXPECT_TRUE(cannon->animator->GetBool("Death"));
    EXPECT_EQ(vibrations, 1);
    // Clearing the flag by hand makes a second death visible: had the state been entered again,
    // "Death" would be true at the end and the vibration count 2.
    cannon->PlayToCannonAnimation("Death", false);  // would be set again by a replay

    states->ReceviedMessage(Message::PlayerDie, {});
    EXPECT_EQ(State(), PlayerState::PlayerStateDie);
    EXPECT_EQ(vibrations, 1);
    EXPECT_FALSE(cannon->animator->GetBool("Death"));
}

TEST_F(PlayerControlTest, InvincibleStatesFollowThePointerAndKeepTheSpeed) {
    states->SetState(PlayerState::PlayerStateInvincibilityIdle);
    // Unlike the ordinary idle state, which slows the game to 0.8, this one runs at full speed,
    // and lifting the finger below must not change that.
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    Down(ScreenAt(-2.0f));
    Frames(20);
    EXPECT_EQ(State(), PlayerState::PlayerStateInvincibilityMoveAction);
    EXPECT_TRUE(cannon->animator->GetBool("Shoot"));
    EXPECT_NEAR(X(), -2.0f, 1e-3f);
    Up();
    Frames(2);
    EXPECT_EQ(State(), PlayerState::PlayerStateInvincibilityIdle);
    EXPECT_FALSE(cannon->animator->GetBool("Shoot"));
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(PlayerControlTest, ObserversHearTheMessageWithoutItsData) {
    struct Listener : IObserver {
        std::vector<std::pair<Message, bool>> heard;  // message, had data
        void ReceviedMessage(Message message, const std::any& data) override {
            heard.emplace_back(message, data.has_value());
        }
    } listener;
    states->RegisterObserver(&listener);
    // Registering twice must still deliver each message once, and the single entry expected at the
    // end proves it.
    states->RegisterObserver(&listener);
    states->NofityObserver(Message::PlayerInvincibility, std::any(42));
    states->RemoveObserver(&listener);
    // Removing an observer that is already gone must do nothing. The listener is a local object,
    // so it also has to be unregistered before the test returns.
    states->RemoveObserver(&listener);
    states->NofityObserver(Message::PlayerNotInvincibility);
    EXPECT_EQ(listener.heard,
              (std::vector<std::pair<Message, bool>>{{Message::PlayerInvincibility, false}}));
}

}  // namespace
