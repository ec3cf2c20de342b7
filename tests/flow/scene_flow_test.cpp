// The scene flow in process: its reactions to the battle's messages, the lobby's touch rule,
// its music rule, the intro's consecutive-day count and the start-up's data-load gate.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "data/DateTime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "flow/MainFrame.h"
#include "flow/ScenePlayStateIntro.h"
#include "flow/ScenePlayStateLobby.h"
#include "flow/ScenePlayStateReadyToNextLevel.h"
#include "flow/presentation/SoundManager.h"
#include "framework/ResourcesLoader.h"
#include "screens/UIBase.h"
#include "screens/UIManager.h"
#include "screens/UISwipe.h"

namespace {

using flowtest::FlowTest;

DateTime LocalTime(int year, int month, int day, int hour, int minute) {
    return DateTimes::FromLocalFields(year, month, day, hour, minute, 0).value();
}

TEST_F(FlowTest, BattleMessagesMoveTheFlowToFailOrSuccess) {
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStateNone);
    EXPECT_EQ(UIHooks::CurrentScenePlayState(), ScenePlayState::ScenePlayStateNone);
    flow->SetState(ScenePlayState::ScenePlayStatePlay);

    // Messages meant for the spawner and the coins leave the flow where it is.
    for (Message ignored :
         {Message::BallDestroy, Message::PlayerInvincibility, Message::PlayerNotInvincibility}) {
        flow->ReceviedMessage(ignored, {});
        EXPECT_EQ(State(), ScenePlayState::ScenePlayStatePlay);
    }
    flow->ReceviedMessage(Message::PlayerDie, {});
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStateFail);
    EXPECT_EQ(UIHooks::CurrentScenePlayState(), ScenePlayState::ScenePlayStateFail);
    // Sent while the flow is in Fail, so the move to Success does not need Play as the state
    // before it.
    flow->ReceviedMessage(Message::LevelClear, {});
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStateSuccess);

    // The trace must hold exactly three changes: the ignored messages may not add an entry, not
    // even one that enters Play again.
    std::vector<std::string> states;
    for (const auto& line : TraceOf("state")) {
        EXPECT_EQ(line.value("owner", ""), "ScenePlayState");
        states.push_back(line.value("state", ""));
    }
    EXPECT_EQ(states, (std::vector<std::string>{"ScenePlayStatePlay", "ScenePlayStateFail",
                                                "ScenePlayStateSuccess"}));

    // A dropped machine answers "none" and ignores what it is told.
    flow->Reset();
    flow->ReceviedMessage(Message::PlayerDie, {});
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStateNone);
}

TEST_F(FlowTest, HoldingTheTouchStartsTheLevelOnceTheDelayHasPassed) {
    flow->SetState(ScenePlayState::ScenePlayStateLobby);
    ExpectHeldTouchPlaysAfterTheDelay();
}

TEST_F(FlowTest, TouchWaitsForTheBallArtOfTheBackground) {
    std::function<void()> ballsReady;
    ScenePlayStateManager::BattleHooks hooks;
    // Keeps the completion callback instead of calling it, so the ball art counts as still loading
    // until the test says otherwise.
    hooks.ChangeToBallResources = [&](int, int, std::function<void()> done) {
        ballsReady = std::move(done);
    };
    ScenePlayStateManager::SetBattleHooks(hooks);
    flow->SetState(ScenePlayState::ScenePlayStateLobby);
    HoldPointer();
    // Five times the twelve-frame delay, so only the missing art can be holding the lobby.
    Frames(60);
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStateLobby);
    // Calling an empty std::function throws, so the test stops here if the lobby never asked for
    // the art.
    ASSERT_TRUE(ballsReady);
    ballsReady();
    // One frame is far less than the delay, so the time held while the art was loading must have
    // counted.
    Frames(1);
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStatePlay);
}

TEST_F(FlowTest, TouchOnTheInterfaceNeverStartsTheLevel) {
    // A button-like picture under the finger: the held touch neither counts nor plays.
    engine::GameObject* button = scene().CreateGameObject("Button", canvasObject);
    button->SetLayer(engine::Camera::kUILayer);
    auto* rect = button->AddComponent<engine::RectTransform>();
    rect->SetSizeDelta({400, 400});
    button->AddComponent<engine::Image>();
    flow->SetState(ScenePlayState::ScenePlayStateLobby);
    HoldPointer();
    Frames(60);
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStateLobby);
    // Gone from under the finger, the delay starts from nothing.
    button->SetActive(false);
    // Had the 60 frames over the button counted, the level would start within these six. Ten more
    // make sixteen, past the twelve needed.
    Frames(6);
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStateLobby);
    Frames(10);
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStatePlay);
}

TEST_F(FlowTest, TheStartAreaKeepsTheTouchRuleOfTheLobbyAndOfTheNextLevel) {
    // The lobby's full-screen start area, as its template makes it.
    engine::GameObject* area = scene().CreateGameObject("UI_Swipe", canvasObject);
    area->SetLayer(engine::Camera::kUILayer);
    area->AddComponent<engine::RectTransform>()->SetSizeDelta({1080, 1920});
    area->AddComponent<engine::Image>();
    area->AddComponent<engine::Button>();
    UIEntity& swipe = UIManager::Instance()->Swipe;
    swipe.uiBase = area->AddComponent<UISwipe>();
    auto tap = [&] {
        feed = [](engine::InputState& input) { input.PointerDown({540, 960}); };
        Frames(1);
        feed = [](engine::InputState& input) { input.PointerUp({540, 960}); };
        Frames(1);
    };

    // A tap 0.1 s after the lobby appears is too early; one at 0.3 s plays.
    flow->SetState(ScenePlayState::ScenePlayStateLobby);
    Frames(5);
    tap();
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStateLobby);
    Frames(10);
    tap();
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStatePlay);

    // A touch held on the area from the start plays once the delay has passed.
    flow->SetState(ScenePlayState::ScenePlayStateLobby);
    ExpectHeldTouchPlaysAfterTheDelay();
    feed = [](engine::InputState& input) { input.PointerUp({540, 960}); };
    Frames(1);

    // Under the options screen a late tap on the area still does nothing.
    engine::GameObject* options = scene().CreateGameObject("Option");
    UIManager::Instance()->Option.uiBase = options->AddComponent<UIBase>();
    flow->SetState(ScenePlayState::ScenePlayStateLobby);
    Frames(30);
    tap();
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStateLobby);
    UIManager::Instance()->Option.uiBase = nullptr;

    // The ready next level's rule holds on the area too: the area shows once the level is
    // ready, a tap 0.1 s later or under the options screen does nothing, then a tap plays.
    flow->SetState(ScenePlayState::ScenePlayStateReadyToNextLevel);
    ASSERT_TRUE(swipe.IsShow());
    Frames(4);
    tap();
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStateReadyToNextLevel);
    UIManager::Instance()->Option.uiBase = options->GetComponent<UIBase>();
    Frames(30);
    tap();
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStateReadyToNextLevel);
    UIManager::Instance()->Option.uiBase = nullptr;
    tap();
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStatePlay);
    swipe.uiBase = nullptr;
}

TEST_F(FlowTest, TouchNeverStartsTheLevelUnderTheShopOrTheOptions) {
    for (const char* screenName : {"Skin", "Cannon", "Option"}) {
        SCOPED_TRACE(screenName);
        UIManager* ui = UIManager::Instance();
        // A reference, so setting uiBase below changes the manager's own entry. The names are
        // compared as std::string because == on two char pointers compares addresses.
        UIEntity& entity = std::string(screenName) == "Skin"     ? ui->Skin
                           : std::string(screenName) == "Cannon" ? ui->Cannon
                                                                 : ui->Option;
        engine::GameObject* object = scene().CreateGameObject(screenName);
        entity.uiBase = object->AddComponent<UIBase>();
        flow->SetState(ScenePlayState::ScenePlayStateLobby);
        HoldPointer();
        Frames(60);
        EXPECT_EQ(State(), ScenePlayState::ScenePlayStateLobby);
        // Closed, the held touch plays.
        object->SetActive(false);
        // Unlike the touch over a button, the time held under an open screen counts, so a single
        // frame after closing is enough.
        Frames(1);
        EXPECT_EQ(State(), ScenePlayState::ScenePlayStatePlay);
        flow->SetState(ScenePlayState::ScenePlayStateFail);  // leave the lobby for the next case
        // Lifts the pointer so that the next case begins with a fresh press and not with time
        // already held.
        feed = [](engine::InputState& input) { input.PointerUp({540, 960}); };
        Frames(1);
        // The manager's entry outlives this pass; left set, it would still point at this case's
        // screen during the next one.
        entity.uiBase = nullptr;
    }
}

TEST(LobbyMusic, LevelsEndingInFiveAndZeroHaveTheirOwnMusic) {
    struct Case {
        int level;
        int index;
    };
    // The last digit decides: 15 and 25 give 2, 20 and 100 give 3, and 11 and 99 fall back to 1.
    for (const Case& c : {Case{1, 1}, Case{4, 1}, Case{5, 2}, Case{15, 2}, Case{25, 2}, Case{10, 3},
                          Case{20, 3}, Case{100, 3}, Case{11, 1}, Case{99, 1}})
        EXPECT_EQ(ScenePlayStateLobby::MusicIndexForLevel(c.level), c.index) << c.level;
}

TEST_F(FlowTest, MusicRestartsOnlyWhenItsIndexChanges) {
    // Zero is no level's music index, so the first call always sees a change and plays.
    int lastSoundIndex = 0;
    ScenePlayStateManager::BattleHooks hooks;
    // The return type must be spelled out: without it the lambda would return a copy, and the
    // index could not be written back to the local variable checked at the end.
    hooks.LastSoundIndex = [&]() -> int& { return lastSoundIndex; };
    ScenePlayStateManager::SetBattleHooks(hooks);
    SoundManager* sound = SoundManager::Instance();
    if (!sound->soundLoadManager) sound->soundLoadManager = std::make_unique<SoundLoadManager>();
    sound->soundLoadManager->LoadSounds({"BGM1", "BGM2", "BGM3"});
    Settle();

    // The indices are 1, 1, 2, 2, 3, 1, 1. Levels 3, 15 and the second 11 repeat the index before
    // them and stay silent, which leaves four sounds.
    for (int level : {1, 3, 5, 15, 10, 11, 11}) ScenePlayStateLobby::ChangeToSound(level);
    std::vector<std::string> played;
    for (const auto& line : TraceOf("sound")) {
        EXPECT_TRUE(line.value("loop", false));
        played.push_back(line.value("name", ""));
    }
    EXPECT_EQ(played, (std::vector<std::string>{"BGM1", "BGM2", "BGM3", "BGM1"}));
    EXPECT_EQ(lastSoundIndex, 1);
}

TEST(IntroContinueDay, CountsAStartOnTheDayAfterTheLastPlay) {
    const DateTime start = LocalTime(2026, 3, 1, 10, 0);
    struct Case {
        const char* what;
        std::string lastPlayDate;
        int expected;
    };
    // The count goes in as 4. A start on the following day gives 5; the other cases keep 4 and do
    // not reset it. 2026 is not a leap year, so 28 February is the day before the start.
    const Case cases[] = {
        {"yesterday evening", DateTimeText::Format(LocalTime(2026, 2, 28, 23, 30)), 5},
        {"earlier today", DateTimeText::Format(LocalTime(2026, 3, 1, 8, 0)), 4},
        {"two days ago", DateTimeText::Format(LocalTime(2026, 2, 27, 12, 0)), 4},
        // Only the day of the month is compared: the 31st of January is followed by a 1st too.
        {"a month and a day ago", DateTimeText::Format(LocalTime(2026, 1, 31, 12, 0)), 5},
        {"not a date", "yesterday", 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScenePlayStateIntro::ContinueDayAfterStart(c.lastPlayDate, start, 4), c.expected)
            << c.what;
}

TEST_F(FlowTest, TablesLoadOnceBothProfileAndConfigurationHaveLoaded) {
    // Not woken, so the chain does not run; only the gate is driven.
    engine::GameObject* object = scene().CreateGameObject("MainFrame");
    // Has to come before AddComponent, since a component added to an active object would be woken.
    object->SetActive(false);
    MainFrame* mainFrame = object->AddComponent<MainFrame>();
    ResourcesLoader* loader = ResourcesLoader::Instance();

    // The call takes no argument, so the gate only counts completions and cannot tell profile from
    // configuration.
    mainFrame->OnDataLoadCompleted();
    EXPECT_EQ(TableManager::tableTotalCount, 0);
    EXPECT_EQ(loader->resourcesTotalCount, 0);
    mainFrame->OnDataLoadCompleted();
    EXPECT_GT(TableManager::tableTotalCount, 0);
    const int requested = loader->resourcesTotalCount;
    // Each table is one resource request, so the two totals match.
    EXPECT_EQ(requested, TableManager::tableTotalCount);
    // A later completion (a sign-in after start) does not load the tables again.
    mainFrame->OnDataLoadCompleted();
    EXPECT_EQ(loader->resourcesTotalCount, requested);
    // The counter goes on past two, so the gate has to open on exactly the second completion; a
    // test for two or more would load the tables again here.
    EXPECT_EQ(mainFrame->loadCount, 3);
}

}  // namespace
