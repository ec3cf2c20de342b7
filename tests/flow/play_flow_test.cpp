// The states of playing a level, in process: the start of a level and its pause rule, the hit
// with its continue offer and score board, the shielded continue, the clear with its results,
// and the preparation of the next level with its random cannon and background.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FlowFixture.h"
#include "FlowGame.h"
#include "battle/BattleComponents.h"
#include "battle/BattleInfo.h"
#include "battle/CharacterManager.h"
#include "battle/Player.h"
#include "battle/PlayerStateManager.h"
#include "data/LocalDataStorage.h"
#include "engine/fx/Animation.h"
#include "engine/render/Camera.h"
#include "flow/ScenePlayStatePlay.h"
#include "flow/ScenePlayStateReadyToNextLevel.h"
#include "framework/IObserver.h"
#include "framework/Kel_Utils.h"
#include "framework/ObjectPoolManager.h"
#include "framework/ResourcesLoader.h"
#include "screens/UIBase.h"
#include "screens/UIManager.h"
#include "screens/UIType.h"
#include "services/GameServiceProcess.h"

namespace {

using flowtest::Device;
using flowtest::FlowTest;
using flowtest::GameRun;
using flowtest::Json;

// A screen that only remembers how it was shown, so a test can close it as the real one would.
class KeptScreen : public UIBase {
public:
    void Show(const UICustomData& customData) override { data = customData; }
    void Show(UIAction OnFunction) override { completion = std::move(OnFunction); }
    void Show(const UICustomData& customData, UIAction OnFunction) override {
        data = customData;
        completion = std::move(OnFunction);
    }
    // Closes the screen and runs what it was given.
    void Close() {
        gameObject()->SetActive(false);
        if (UIAction done = std::exchange(completion, nullptr)) done();
    }

    UICustomData data;
    UIAction completion;
};

class HeardMessages : public IObserver {
public:
    void ReceviedMessage(Message message, const std::any&) override { messages.push_back(message); }
    std::vector<Message> messages;
};

class PlayFlowTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        if (HasFatalFailure()) return;
        RegisterBattleComponents();
        TableManager::FirstLoadTableAsync();
        Settle();
        GameInfo::configInfo.balance.selectedConfig.idHpConfig = 1;
        TableManager::LoadTableAsync();
        Settle();
        ASSERT_TRUE(TableManager::isFirstDone() && TableManager::isDone());
        PlayerInfo& player = GameInfo::account.playerInfo;
        player.level = 1;
        player.characterIndex = 1;
        player.backgroundIndex = 1;
        player.cannons = {1};
        player.selectedSkins = {1};
        player.upgradeInfo = UpgradeInfo(1, 1, 1, 1);
        GameInfo::battleInfo = std::make_shared<BattleInfo>();
        // Both random switches off unless a test turns them on (the store outlives the test).
        LocalDataStorage::set_CannonRandomUse(1);
        LocalDataStorage::set_BackgroundRandomUse(1);
        Kel_Utils::SetTimeScale(1.0f);
        ui = UIManager::Instance();
    }
    void TearDown() override {
        GameInfo::battleInfo.reset();
        GameInfo::configInfo = ConfigInfo();
        FlowTest::TearDown();
    }

    // Puts a stand-in in place of the screen; it starts closed.
    KeptScreen* StandIn(UIEntity& entity) {
        engine::GameObject* object = scene().CreateGameObject(entity.name, canvasObject);
        object->SetActive(false);
        auto* screen = object->AddComponent<KeptScreen>();
        screen->SetScreenName(entity.name);
        entity.uiBase = screen;
        return screen;
    }
    void RunSeconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
    void PressBack() {
        feed = [](engine::InputState& input) { input.Back(); };
        Frames(1);
    }
    void ReleasePointer() {
        feed = [](engine::InputState& input) { input.PointerUp({540, 960}); };
        Frames(1);
    }

    // Cannon `index`, loaded, switched on and in play.
    Player* LoadCannon(int index) {
        engine::GameObject* camera = scene().CreateGameObject("Main Camera");
        camera->SetTag("MainCamera");
        camera->transform().SetPosition({0.0f, 0.0f, -10.0f});
        camera->AddComponent<engine::Camera>();
        CharacterManager* characters = CharacterManager::Instance();
        characters->LoadCharacterAsync(index, [] {});
        for (int frame = 0; frame < 30 && !characters->FindPlayer(index); ++frame) Settle();
        Player* cannon = characters->FindPlayer(index);
        if (!cannon) return nullptr;
        cannon->gameObject()->SetActive(true);
        BattleInfo::Current().SetPlayer(cannon);
        return cannon;
    }

    // The pools a running level takes its balls and coins from, as the intro makes them.
    void CreateBattlePools() {
        ObjectPoolManager* pools = ObjectPoolManager::Instance();
        for (int i = 1; i <= TableManager::GetTblBallCount(); ++i)
            if (const TblBall* ball = TableManager::GetTblBall(i))
                pools->CreatePrefabsLoadAsync("Prefabs/" + ball->resourcesPath, ball->resourcesName,
                                              5);
        pools->CreatePrefabsLoadAsync("Prefabs/Ball", "Ball_Shadow", 5);
        for (int i = TableManager::GetTblCoinMinIndex(); i <= TableManager::GetTblCoinMaxIndex();
             ++i)
            if (const TblCoin* coin = TableManager::GetTblCoin(i))
                pools->CreatePrefabsLoadAsync("Prefabs/" + coin->resourcesPath, coin->resourcesName,
                                              5);
        pools->CreatePrefabsLoadAsync("Prefabs/Coins", "coinText", 5);
        for (int i = 0; i < 30 && !ResourcesLoader::Instance()->isDone(); ++i) Settle();
    }

    PlayerState CannonState() const { return PlayerStateManager::Instance()->GetPlayerState(); }

    UIManager* ui = nullptr;
};

TEST(PlaySpeedNotice, EveryTenthLevelSpeedsUpAndEveryOtherFifthSlowsDown) {
    struct Case {
        int level;
        Speed speed;
    };
    for (const Case& c :
         {Case{1, Speed::None}, Case{4, Speed::None}, Case{5, Speed::Down}, Case{10, Speed::Up},
          Case{11, Speed::None}, Case{15, Speed::Down}, Case{20, Speed::Up}, Case{25, Speed::Down}})
        EXPECT_EQ(ScenePlayStatePlay::SpeedForLevel(c.level), c.speed) << c.level;
}

TEST_F(PlayFlowTest, PlayStartsTheLevelAndTheBackKeyPausesOnlyAfterOneAndAHalfSeconds) {
    CreateBattlePools();
    KeptScreen* top = StandIn(ui->Top);
    KeptScreen* speed = StandIn(ui->SpeedLevel);
    ui->Pause.LoadAsync();
    Settle();
    ASSERT_TRUE(ui->Pause.IsLoaded());

    flow->SetState(ScenePlayState::ScenePlayStatePlay);
    BattleInfo& battle = BattleInfo::Current();
    EXPECT_TRUE(battle.GamePlaying);
    EXPECT_EQ(CannonState(), PlayerState::PlayerStateMoveAction);
    ASSERT_TRUE(top->data.As<UIType>());
    EXPECT_EQ(*top->data.As<UIType>(), UIType::Play);
    EXPECT_FALSE(speed->gameObject()->activeSelf()) << "level 1 has no speed notice";

    // Back within the first 1.5 s of play does nothing. Without a finger down the game runs at
    // 0.8 speed, and so does the play's clock.
    RunSeconds(1.7f);
    PressBack();
    EXPECT_FALSE(ui->Pause.IsShow());
    RunSeconds(0.3f);
    PressBack();
    EXPECT_TRUE(ui->Pause.IsShow());
    // Back again resumes, and the same press does not pause once more.
    PressBack();
    EXPECT_FALSE(ui->Pause.IsShow());
    Frames(2);
    EXPECT_FALSE(ui->Pause.IsShow());

    // Leaving the level ends it.
    flow->SetState(ScenePlayState::ScenePlayStateFail);
    EXPECT_FALSE(battle.GamePlaying);
}

TEST_F(PlayFlowTest, SpeedNoticeHoldsTheStartBack) {
    CreateBattlePools();
    KeptScreen* speed = StandIn(ui->SpeedLevel);
    KeptScreen* cannonShop = StandIn(ui->Cannon);
    KeptScreen* top = StandIn(ui->Top);
    GameInfo::account.playerInfo.level = 15;
    cannonShop->gameObject()->SetActive(true);

    flow->SetState(ScenePlayState::ScenePlayStatePlay);
    ASSERT_TRUE(speed->data.As<Speed>());
    EXPECT_EQ(*speed->data.As<Speed>(), Speed::Down);
    EXPECT_FALSE(cannonShop->gameObject()->activeSelf());
    EXPECT_TRUE(BattleInfo::Current().GamePlaying);
    // The play overlays come with the start of the level.
    RunSeconds(1.4f);
    EXPECT_FALSE(top->gameObject()->activeSelf());
    RunSeconds(0.2f);
    EXPECT_TRUE(top->gameObject()->activeSelf());

    // A level left while its notice shows does not start afterwards.
    GameInfo::account.playerInfo.level = 20;
    PlayerStateManager::Instance()->SetState(PlayerState::PlayerStateLobbyIdle);
    flow->SetState(ScenePlayState::ScenePlayStateFail);
    top->gameObject()->SetActive(false);
    flow->SetState(ScenePlayState::ScenePlayStatePlay);
    EXPECT_EQ(*speed->data.As<Speed>(), Speed::Up);
    flow->SetState(ScenePlayState::ScenePlayStateFail);
    RunSeconds(2.0f);
    EXPECT_EQ(CannonState(), PlayerState::PlayerStateLobbyIdle);
    EXPECT_FALSE(top->gameObject()->activeSelf());
}

TEST_F(PlayFlowTest, HitOffersTheContinueOnceThenTheScoreBoardLeadsBackToTheLobby) {
    KeptScreen* blur = StandIn(ui->Blur);
    KeptScreen* offer = StandIn(ui->AskExtraLife);
    KeptScreen* board = StandIn(ui->ScoreBoard);
    BattleInfo& battle = BattleInfo::Current();
    battle.SetCurrentLevelScore(1234);
    battle.AddTotalGoldsAfterGameStart(50);
    const int plays = GameInfo::account.GetPlayCount();

    flow->ReceviedMessage(Message::PlayerDie, {});
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStateFail);
    EXPECT_EQ(GameInfo::account.GetPlayCount(), plays + 1);
    RunSeconds(0.9f);
    EXPECT_FALSE(offer->gameObject()->activeSelf());
    RunSeconds(0.2f);
    EXPECT_TRUE(blur->gameObject()->activeSelf());
    ASSERT_TRUE(offer->gameObject()->activeSelf());
    EXPECT_FALSE(board->gameObject()->activeSelf());

    // Declined: the score board, and after it the lobby at the same level with a fresh record.
    offer->Close();
    ASSERT_TRUE(board->gameObject()->activeSelf());
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStateFail);
    board->Close();
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStateLobby);
    EXPECT_FALSE(blur->gameObject()->activeSelf());
    EXPECT_EQ(GameInfo::account.level(), 1);
    EXPECT_EQ(battle.GetCurrentLevelScore(), 0);
    EXPECT_EQ(battle.GetTotalGoldsAfterGameStart(), 0);

    // After a continue, a hit goes straight to the score board. This one comes before the
    // protection started, which then never starts.
    battle.IsUseRetry = true;
    flow->SetState(ScenePlayState::ScenePlayStateRetry);
    flow->ReceviedMessage(Message::PlayerDie, {});
    RunSeconds(1.1f);
    EXPECT_FALSE(battle.GamePlaying);
    EXPECT_NE(CannonState(), PlayerState::PlayerStateInvincibilityIdle);
    EXPECT_TRUE(board->gameObject()->activeSelf());
    EXPECT_FALSE(offer->gameObject()->activeSelf());
    board->Close();
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStateLobby);

    // Gone to the lobby during the second after the hit: neither screen follows.
    flow->ReceviedMessage(Message::PlayerDie, {});
    flow->SetState(ScenePlayState::ScenePlayStateLobby);
    RunSeconds(1.5f);
    EXPECT_FALSE(board->gameObject()->activeSelf());
    EXPECT_FALSE(offer->gameObject()->activeSelf());
}

TEST_F(PlayFlowTest, ContinueShieldsTheCannonForItsInvincibleTime) {
    Player* cannon = LoadCannon(1);
    ASSERT_NE(cannon, nullptr);
    ASSERT_NE(cannon->shield, nullptr);
    const float invincible = TableManager::GetTblCharacter(1)->invincibleTime;
    ASSERT_GT(invincible, 2.5f);
    HeardMessages heard;
    PlayerStateManager::Instance()->RegisterObserver(&heard);
    BattleInfo& battle = BattleInfo::Current();
    battle.IsUseRetry = true;

    flow->SetState(ScenePlayState::ScenePlayStateRetry);
    EXPECT_FALSE(cannon->isPlayerRetry) << "the protection starts a frame later";
    Frames(1);
    EXPECT_TRUE(cannon->isPlayerRetry);
    EXPECT_TRUE(cannon->shield->activeSelf());
    EXPECT_TRUE(battle.GamePlaying);
    EXPECT_EQ(CannonState(), PlayerState::PlayerStateInvincibilityIdle);
    EXPECT_EQ(heard.messages, std::vector<Message>{Message::PlayerInvincibility});

    // The shield blinks for the last two seconds.
    RunSeconds(invincible - 2.0f - 0.1f);
    EXPECT_FALSE(cannon->shieldAnimation->IsPlaying("Tank_Shield"));
    RunSeconds(0.2f);
    EXPECT_TRUE(cannon->shieldAnimation->IsPlaying("Tank_Shield"));
    RunSeconds(1.7f);
    EXPECT_TRUE(cannon->isPlayerRetry);
    RunSeconds(0.4f);
    EXPECT_FALSE(cannon->isPlayerRetry);
    EXPECT_FALSE(cannon->shield->activeSelf());
    EXPECT_EQ(CannonState(), PlayerState::PlayerStateIdle);
    EXPECT_EQ(heard.messages, (std::vector<Message>{Message::PlayerInvincibility,
                                                    Message::PlayerNotInvincibility}));
    // The level plays on in the same state until the next hit or the clear.
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStateRetry);
    EXPECT_TRUE(battle.GamePlaying);

    flow->ReceviedMessage(Message::PlayerDie, {});
    EXPECT_FALSE(battle.GamePlaying);
    PlayerStateManager::Instance()->RemoveObserver(&heard);
}

TEST_F(PlayFlowTest, ContinueRestampsTheStartAndPausesAtOnce) {
    ui->Pause.LoadAsync();
    Settle();
    struct Case {
        int gameStartType;
        bool restamped;
    };
    for (const Case& c : {Case{2, true}, Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.gameStartType);
        BattleInfo& battle = BattleInfo::Current();
        battle.gameStartType = c.gameStartType;
        battle.gameStartDateTime = DateTime{};
        flow->SetState(ScenePlayState::ScenePlayStateRetry);
        Frames(1);
        EXPECT_EQ(battle.gameStartDateTime != DateTime{}, c.restamped);
        EXPECT_EQ(battle.gameStartType, 0);
        // Unlike a fresh level, the back key pauses at once.
        PressBack();
        EXPECT_TRUE(ui->Pause.IsShow());
        PressBack();
        Frames(1);
        EXPECT_FALSE(ui->Pause.IsShow());
        flow->SetState(ScenePlayState::ScenePlayStateFail);
    }
}

TEST_F(PlayFlowTest, ClearShowsTheResultsAfterTwoAndAHalfSecondsAndRaisesTheLevel) {
    CreateBattlePools();
    KeptScreen* levelClear = StandIn(ui->LevelClear);
    KeptScreen* blur = StandIn(ui->Blur);
    StandIn(ui->Top);
    struct Case {
        int level;
        bool paused;
    };
    for (const Case& c : {Case{10, false}, Case{3, true}}) {
        SCOPED_TRACE(c.level);
        GameInfo::account.playerInfo.level = c.level;
        BattleInfo& battle = BattleInfo::Current();
        battle.ResetToTotalGoldAfterGameStart();
        battle.set_totalCoinsObtainedFromTheStage(70);
        battle.isUsePaused = c.paused;
        battle.gameEndDateTime = DateTime{};

        flow->ReceviedMessage(Message::LevelClear, {});
        RunSeconds(2.4f);
        EXPECT_FALSE(levelClear->gameObject()->activeSelf());
        EXPECT_EQ(GameInfo::account.level(), c.level);
        RunSeconds(0.2f);
        ASSERT_TRUE(levelClear->gameObject()->activeSelf());
        EXPECT_TRUE(blur->gameObject()->activeSelf());
        EXPECT_EQ(GameInfo::account.level(), c.level + 1);
        EXPECT_EQ(CannonState(), PlayerState::PlayerStateLobbyIdle);
        EXPECT_EQ(battle.GetTotalGoldsAfterGameStart(), 70);
        EXPECT_FALSE(battle.isUsePaused);
        EXPECT_NE(battle.gameEndDateTime, DateTime{});

        // Closing the results prepares the next level.
        levelClear->Close();
        EXPECT_EQ(State(), ScenePlayState::ScenePlayStateReadyToNextLevel);
        EXPECT_FALSE(blur->gameObject()->activeSelf());
    }

    // The next level started from the upgrade screen while the results show: closing them
    // later leaves that level running.
    flow->ReceviedMessage(Message::LevelClear, {});
    RunSeconds(2.6f);
    ASSERT_TRUE(levelClear->gameObject()->activeSelf());
    flow->SetState(ScenePlayState::ScenePlayStatePlay);
    levelClear->Close();
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStatePlay);
    EXPECT_TRUE(BattleInfo::Current().GamePlaying);

    // Left for the lobby during the delay: no results, the level stays.
    flow->ReceviedMessage(Message::LevelClear, {});
    flow->SetState(ScenePlayState::ScenePlayStateLobby);
    RunSeconds(3.0f);
    EXPECT_FALSE(levelClear->gameObject()->activeSelf());
    EXPECT_EQ(GameInfo::account.level(), 5);
}

TEST_F(PlayFlowTest, NextLevelStartsOnAHeldTouchOrTheBackKeyOnceReady) {
    CreateBattlePools();
    KeptScreen* top = StandIn(ui->Top);
    KeptScreen* swipe = StandIn(ui->Swipe);
    KeptScreen* skins = StandIn(ui->Skin);
    std::function<void()> ballsReady;
    ScenePlayStateManager::BattleHooks hooks;
    hooks.ChangeToBallResources = [&](int, int, std::function<void()> done) {
        ballsReady = std::move(done);
    };
    ScenePlayStateManager::SetBattleHooks(hooks);

    // Nothing to switch: ready at once; the held touch waits its 0.2 s.
    flow->SetState(ScenePlayState::ScenePlayStateReadyToNextLevel);
    EXPECT_TRUE(swipe->gameObject()->activeSelf());
    ASSERT_TRUE(top->data.As<UIType>());
    EXPECT_EQ(*top->data.As<UIType>(), UIType::LevelClearNextLevel);
    HoldPointer();
    Frames(10);
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStateReadyToNextLevel);
    Frames(4);
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStatePlay);
    EXPECT_FALSE(swipe->gameObject()->activeSelf());
    ReleasePointer();

    // The background switch holds the start until its ball art is in too; the skins screen
    // holds it while open; then the back key starts the level.
    LocalDataStorage::set_BackgroundRandomUse(0);
    GameInfo::account.playerInfo.selectedSkins = {1, 2};
    flow->SetState(ScenePlayState::ScenePlayStateReadyToNextLevel);
    EXPECT_EQ(GameInfo::GetBackgroundIndex(), 2);
    Settle();
    RunSeconds(0.5f);
    PressBack();
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStateReadyToNextLevel);
    ASSERT_TRUE(ballsReady);
    std::exchange(ballsReady, nullptr)();
    skins->gameObject()->SetActive(true);
    RunSeconds(0.5f);
    PressBack();
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStateReadyToNextLevel);
    skins->gameObject()->SetActive(false);
    PressBack();
    EXPECT_EQ(State(), ScenePlayState::ScenePlayStatePlay);
}

TEST_F(PlayFlowTest, RandomBackgroundSwitchesToAnotherSelectedOneFromTheSecondNextLevelOn) {
    struct Case {
        std::vector<int> selected;
        std::set<int> reached;  // backgrounds the later next levels switch to
    };
    const Case cases[] = {{{1, 2, 3}, {1, 2, 3}}, {{1}, {1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.size());
        LocalDataStorage::set_BackgroundRandomUse(0);
        GameInfo::account.playerInfo.selectedSkins = c.selected;
        GameInfo::SetBackgroundIndex(1);
        BattleInfo::Current().useRandomSkinCount = 0;
        std::vector<int> switched;  // new background of each ball-art switch
        ScenePlayStateManager::BattleHooks hooks;
        hooks.ChangeToBallResources = [&](int last, int next, std::function<void()> done) {
            if (c.selected.size() > 1) {
                EXPECT_NE(last, next);
            }
            switched.push_back(next);
            done();
        };
        ScenePlayStateManager::SetBattleHooks(hooks);

        // The first next level keeps the background.
        flow->SetState(ScenePlayState::ScenePlayStateFail);
        flow->SetState(ScenePlayState::ScenePlayStateReadyToNextLevel);
        EXPECT_EQ(GameInfo::GetBackgroundIndex(), 1);
        std::set<int> reached;
        for (int round = 0; round < 12; ++round) {
            const int before = GameInfo::GetBackgroundIndex();
            flow->SetState(ScenePlayState::ScenePlayStateFail);
            flow->SetState(ScenePlayState::ScenePlayStateReadyToNextLevel);
            Settle();
            const int now = GameInfo::GetBackgroundIndex();
            if (c.selected.size() > 1) {
                EXPECT_NE(now, before);
            }
            reached.insert(now);
        }
        EXPECT_EQ(reached, c.reached);
        EXPECT_EQ(switched.size(), 12u);
    }
}

TEST_F(PlayFlowTest, RandomCannonHoldsTheNextLevelUntilTheOtherCannonIsIn) {
    ASSERT_NE(LoadCannon(1), nullptr);
    KeptScreen* swipe = StandIn(ui->Swipe);
    LocalDataStorage::set_CannonRandomUse(0);
    GameInfo::account.playerInfo.cannons = {1, 2};
    BattleInfo::Current().useRandomCannonCount = 1;

    flow->SetState(ScenePlayState::ScenePlayStateReadyToNextLevel);
    EXPECT_FALSE(swipe->gameObject()->activeSelf());
    for (int i = 0; i < 30 && !swipe->gameObject()->activeSelf(); ++i) Settle();
    EXPECT_TRUE(swipe->gameObject()->activeSelf());
    EXPECT_EQ(GameInfo::GetCharacterIndex(), 2);
    EXPECT_EQ(BattleInfo::Current().GetPlayer(), CharacterManager::Instance()->FindPlayer(2));
    EXPECT_EQ(BattleInfo::Current().useRandomCannonCount, 1);
}

TEST_F(PlayFlowTest, RandomChoiceLeavesTheCurrentOneOutWhenThereIsAnother) {
    struct Case {
        std::vector<int> owned;
        int current;
        std::set<int> choices;
    };
    // Nothing owned gives nothing to switch to (the gate then counts the switch as done).
    const Case cases[] = {{{1, 2, 3}, 2, {1, 3}}, {{4}, 4, {4}}, {{5, 6}, 9, {5, 6}}, {{}, 1, {}}};
    for (const Case& c : cases) {
        const std::vector<int> out =
            ScenePlayStateReadyToNextLevel::RandomChoices(c.owned, c.current);
        EXPECT_EQ(std::set<int>(out.begin(), out.end()), c.choices);
    }
}

// --- The real game, headless ---

// Taps at one screen spot every `every` seconds for the whole run: whichever tap comes first
// after a screen's button appears hits it, however long the start took. In between they start
// levels and move the cannon there, firing only for the 0.1 s of each tap.
std::string Taps(double x, double y, double to, double every) {
    Json script = Json::array();
    for (double t = 1.0; t <= to; t += every) {
        script.push_back({{"t", t}, {"do", "down"}, {"x", x}, {"y", y}});
        script.push_back({{"t", t + 0.1}, {"do", "up"}, {"x", x}, {"y", y}});
    }
    return script.dump();
}

// Enough for the slowest start and a minute of play.
constexpr int kFramesToPlay = flowtest::kFramesToLobby + 3600;

struct Entered {
    double t;
    std::string state;
};
std::vector<Entered> StatesOf(const flowtest::Trace& trace, const std::string& owner) {
    std::vector<Entered> out;
    for (const Json& line : trace.Of("state"))
        if (line.value("owner", "") == owner)
            out.push_back({line.value("t", 0.0), line.value("state", "")});
    return out;
}
// The first entry of `state` at or after `from`; t < 0 when there is none.
Entered Next(const std::vector<Entered>& states, const std::string& state, double from = 0.0) {
    for (const Entered& e : states)
        if (e.state == state && e.t >= from) return e;
    return {-1.0, state};
}
std::vector<std::string> ScreensShown(const flowtest::Trace& trace, double from, double to) {
    std::vector<std::string> out;
    for (const Json& line : trace.Of("screen"))
        if (line.value("op", "") == "show" && line.value("t", 0.0) >= from &&
            line.value("t", 0.0) < to)
            out.push_back(line.value("name", ""));
    return out;
}
bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}
std::vector<std::string> StartTypes(const flowtest::Trace& trace) {
    std::vector<std::string> out;
    for (const Json& line : trace.Of("analytics"))
        if (line.value("name", "") == "play_start")
            out.push_back(line["params"].value("start_type", ""));
    return out;
}

// The shipped cannon row's seconds of protection after a continue.
double InvincibleTime(int characterIndex) {
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/assets/TableDatas/t_character.json");
    for (const Json& row : Json::parse(in))
        if (row.value("index", 0) == characterIndex) return row.value("invincibleTime", 0.0);
    return 0.0;
}

constexpr double kFrame = 1.0 / 60.0;

TEST(PlayGame, DecliningTheContinueLeadsThroughTheScoreBoardToTheLobbyAtTheSameLevel) {
    // A country that asks no consent, so no popup covers the play field.
    servicestest::GameService service("US");
    Device device;
    // The continue offer's "No thanks" button: 330 canvas units below the centre.
    const std::string script =
        device.Write("taps.json", Taps(0.33, 0.672, kFramesToPlay / 60.0, 1.5));
    GameRun run = device.Start(kFramesToPlay, {"--service-url", service.Url(), "--script", script});
    ASSERT_TRUE(run.result.exited) << run.result.err;
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    const std::vector<Entered> flow = StatesOf(run.trace, "ScenePlayState");

    const Entered play = Next(flow, "ScenePlayStatePlay");
    ASSERT_GT(play.t, 0.0) << "a tap in the lobby starts the level";
    const Entered fail = Next(flow, "ScenePlayStateFail", play.t);
    ASSERT_GT(fail.t, 0.0) << "a cannon that hardly fires is hit";
    const Entered lobby = Next(flow, "ScenePlayStateLobby", fail.t);
    ASSERT_GT(lobby.t, 0.0);
    EXPECT_LT(Next(flow, "ScenePlayStateRetry", fail.t).t, 0.0);
    EXPECT_LT(Next(flow, "ScenePlayStateSuccess", play.t).t, 0.0);
    // The cannon dies with the hit; the offer comes a second later, then the score board.
    EXPECT_EQ(Next(StatesOf(run.trace, "PlayerState"), "PlayerStateDie", fail.t).t, fail.t);
    auto offer = run.trace.First("screen", {{"name", "AskExtraLife"}, {"op", "show"}});
    ASSERT_TRUE(offer);
    EXPECT_NEAR(offer->value("t", 0.0), fail.t + 1.0, 2 * kFrame);
    const std::vector<std::string> shown = ScreensShown(run.trace, fail.t, lobby.t);
    ASSERT_TRUE(Contains(shown, "ScoreBoard"));
    EXPECT_TRUE(Contains(shown, "Blur"));
    EXPECT_LT(std::find(shown.begin(), shown.end(), "AskExtraLife"),
              std::find(shown.begin(), shown.end(), "ScoreBoard"));

    // Declining logs a new start of the kind "retry"; the next level played is the same one.
    const std::vector<std::string> starts = StartTypes(run.trace);
    ASSERT_GE(starts.size(), 2u);
    EXPECT_EQ(starts[0], "start");
    EXPECT_EQ(starts[1], "retry");
    std::vector<int> levels;
    for (const Json& line : run.trace.Of("analytics"))
        if (line.value("name", "") == "play_start")
            levels.push_back(line["params"].value("user_level", 0));
    for (int level : levels) EXPECT_EQ(level, 1);
}

TEST(PlayGame, ContinueShieldsTheCannonThenTheNextHitGoesStraightToTheScoreBoard) {
    servicestest::GameService service("US");
    Device device;
    // The offer's "Use a life" button beside the video button: 210 units right, 90 below.
    const std::string script =
        device.Write("taps.json", Taps(0.694, 0.547, kFramesToPlay / 60.0, 1.5));
    GameRun run = device.Start(kFramesToPlay, {"--service-url", service.Url(), "--script", script});
    ASSERT_TRUE(run.result.exited) << run.result.err;
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    const std::vector<Entered> flow = StatesOf(run.trace, "ScenePlayState");
    const std::vector<Entered> cannon = StatesOf(run.trace, "PlayerState");

    const Entered fail = Next(flow, "ScenePlayStateFail");
    ASSERT_GT(fail.t, 0.0);
    const Entered retry = Next(flow, "ScenePlayStateRetry", fail.t);
    ASSERT_GT(retry.t, 0.0) << "the tap on the offer's life button continues";
    const std::vector<std::string> starts = StartTypes(run.trace);
    ASSERT_GE(starts.size(), 2u);
    EXPECT_EQ(starts[0], "start");
    EXPECT_EQ(starts[1], "extra_life");

    // Shielded a frame after the continue, for the cannon's invincibleTime; no harm meanwhile.
    const Entered shielded = Next(cannon, "PlayerStateInvincibilityIdle", retry.t);
    EXPECT_NEAR(shielded.t, retry.t + kFrame, kFrame / 2);
    EXPECT_TRUE(run.trace.Has("sound", {{"name", "shield"}, {"t", shielded.t}}));
    const Entered unshielded = Next(cannon, "PlayerStateIdle", retry.t);
    EXPECT_NEAR(unshielded.t, shielded.t + InvincibleTime(1), 2 * kFrame);

    // The continue is used up until the next lobby: the next hit shows the score board at once.
    const Entered hit = Next(flow, "ScenePlayStateFail", retry.t);
    ASSERT_GT(hit.t, 0.0);
    EXPECT_GE(hit.t, unshielded.t) << "no hit while shielded";
    const Entered lobby = Next(flow, "ScenePlayStateLobby", hit.t);
    ASSERT_GT(lobby.t, 0.0);
    const std::vector<std::string> shown = ScreensShown(run.trace, hit.t, lobby.t);
    EXPECT_TRUE(Contains(shown, "ScoreBoard"));
    EXPECT_FALSE(Contains(shown, "AskExtraLife"));
}

// A returning player's run: each 3 s a tap on the upgrade screen's buy button (in the lobby it
// buys a faster fire rate and ends the upgrade tutorial, which would otherwise hold the
// level-clear screen open), then the finger held at (x, 0.5) for 2.8 s. Levels start on the
// hold's touch-down, so every run plays the same from the start of its level on.
std::string UpgradeThenHold(double x, double to) {
    Json script = Json::array();
    for (double t = 1.0; t <= to; t += 3.0) {
        script.push_back({{"t", t}, {"do", "down"}, {"x", 0.32}, {"y", 0.913}});
        script.push_back({{"t", t + 0.05}, {"do", "up"}, {"x", 0.32}, {"y", 0.913}});
        script.push_back({{"t", t + 0.1}, {"do", "down"}, {"x", x}, {"y", 0.5}});
        script.push_back({{"t", t + 2.9}, {"do", "up"}, {"x", x}, {"y", 0.5}});
    }
    return script.dump();
}

std::vector<int> PlayStartLevels(const flowtest::Trace& trace, double from) {
    std::vector<int> out;
    for (const Json& line : trace.Of("analytics"))
        if (line.value("name", "") == "play_start" && line.value("t", 0.0) >= from)
            out.push_back(line["params"].value("user_level", 0));
    return out;
}

// A run that clears a level with the script `scriptFor(x)` holding the cannon at x. A first
// start makes a returning player's profile: the agent plays level 1 on it with the fire rate and
// power raised and plenty of coins (its start preset), clears it and quits, so the script plays
// level 2 with a cannon that bursts balls faster than they come down. Each try plays on a copy
// of that profile; where the cannon stands can still decide whether a ball reaches it first, so
// a few spots are tried and the first that clears counts.
std::optional<GameRun> ClearLevelTwo(const servicestest::GameService& service,
                                     const std::function<std::string(double x)>& scriptFor) {
    Device first;
    GameRun made =
        first.Start(flowtest::kFramesToLobby,
                    {"--service-url", service.Url(), "--autoplay", "standard", "--autoplay-buy",
                     "none", "--autoplay-start", "1:40:20:1:100000", "--autoplay-attempts", "1"});
    EXPECT_TRUE(made.trace.Has("state", {{"state", "ScenePlayStateSuccess"}}));
    for (double x : {0.3, 0.6, 0.2, 0.7, 0.4, 0.8, 0.5}) {
        Device device;
        std::filesystem::copy(first.dataDir(), device.dataDir(),
                              std::filesystem::copy_options::recursive);
        const std::string script = device.Write("taps.json", scriptFor(x));
        GameRun run =
            device.Start(kFramesToPlay, {"--service-url", service.Url(), "--script", script});
        EXPECT_TRUE(run.result.exited) << run.result.err;
        if (run.trace.Has("state", {{"state", "ScenePlayStateSuccess"}})) return run;
    }
    return std::nullopt;
}

// The states entered from the first success on.
std::vector<Entered> FromSuccess(const flowtest::Trace& trace) {
    const std::vector<Entered> flow = StatesOf(trace, "ScenePlayState");
    const auto at = std::find_if(flow.begin(), flow.end(), [](const Entered& e) {
        return e.state == "ScenePlayStateSuccess";
    });
    return {at, flow.end()};
}

TEST(PlayGame, ClearedLevelShowsItsResultsAndTheNextLevelStartsOnATouch) {
    servicestest::GameService service("US");
    std::optional<GameRun> cleared =
        ClearLevelTwo(service, [](double x) { return UpgradeThenHold(x, kFramesToPlay / 60.0); });
    ASSERT_TRUE(cleared) << "no spot cleared level 2";
    const flowtest::Trace& trace = cleared->trace;

    // Success, then the next level's preparation, then its play: no detour by the lobby.
    const std::vector<Entered> at = FromSuccess(trace);
    ASSERT_GE(at.size(), 3u);
    const Entered success = at[0];
    const Entered ready = at[1];
    const Entered next = at[2];
    EXPECT_EQ(ready.state, "ScenePlayStateReadyToNextLevel")
        << "the level-clear screen closes on a tap";
    EXPECT_EQ(next.state, "ScenePlayStatePlay");

    // The results 2.5 s after the clear: the screen, the cannon back in the lobby pose, the
    // level raised, the play's end, the save.
    auto results = trace.First("screen", {{"name", "LevelClear"}, {"op", "show"}});
    ASSERT_TRUE(results);
    const double shown = results->value("t", 0.0);
    // The trace writes times to the microsecond.
    EXPECT_NEAR(shown, success.t + 2.5, 2 * kFrame + 1e-6);
    EXPECT_NEAR(Next(StatesOf(trace, "PlayerState"), "PlayerStateLobbyIdle", success.t).t, shown,
                kFrame / 2);
    EXPECT_TRUE(Contains(ScreensShown(trace, shown, shown + kFrame), "Blur"));
    bool ended = false;
    for (const Json& line : trace.Of("analytics")) {
        if (line.value("name", "") == "play_end" && line.value("t", 0.0) == shown) {
            ended = true;
            EXPECT_EQ(line["params"].value("end_type", ""), "clear");
            EXPECT_EQ(line["params"].value("user_level", 0), 3);
        }
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(trace.Has("save", {{"t", shown}}));

    // The next level is level 3, on the same run of the flow.
    const std::vector<int> levels = PlayStartLevels(trace, next.t);
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.front(), 3);
}

// The upgrade screen's play button over the results takes the way a tap on them takes: they
// close, the next level is prepared, and it starts without another touch, the finger then
// steering the cannon in it. Each 3 s: a tap on the buy button, one on the play button, then
// the finger held at (x, 0.83), on the sheet's information box while it shows (where it touches
// neither the results nor a button) and on the field below the cannon while a level runs.
TEST(PlayGame, UpgradePlayButtonOverTheResultsClosesThemAndPreparesTheNextLevel) {
    servicestest::GameService service("US");
    std::optional<GameRun> cleared = ClearLevelTwo(service, [](double x) {
        Json script = Json::array();
        for (double t = 1.0; t <= kFramesToPlay / 60.0; t += 3.0) {
            for (const auto& [at, bx] : {std::pair{t, 0.32}, std::pair{t + 0.1, 0.805}}) {
                script.push_back({{"t", at}, {"do", "down"}, {"x", bx}, {"y", 0.913}});
                script.push_back({{"t", at + 0.05}, {"do", "up"}, {"x", bx}, {"y", 0.913}});
            }
            script.push_back({{"t", t + 0.2}, {"do", "down"}, {"x", x}, {"y", 0.83}});
            script.push_back({{"t", t + 2.9}, {"do", "up"}, {"x", x}, {"y", 0.83}});
        }
        return script.dump();
    });
    ASSERT_TRUE(cleared) << "no spot cleared level 2";
    const flowtest::Trace& trace = cleared->trace;
    const std::vector<Entered> at = FromSuccess(trace);
    ASSERT_GE(at.size(), 3u);
    EXPECT_EQ(at[1].state, "ScenePlayStateReadyToNextLevel");
    EXPECT_EQ(at[2].state, "ScenePlayStatePlay");

    // The results and their tap area are gone before the next level is prepared, and the
    // prepared level starts within a few frames.
    auto closed = trace.First("screen", {{"name", "LevelClear"}, {"op", "hide"}});
    ASSERT_TRUE(closed);
    EXPECT_LE(closed->value("t", 0.0), at[1].t);
    EXPECT_NEAR(at[2].t, at[1].t, 3 * kFrame);
    // The finger then fires the cannon in the new level, before it ends either way.
    const double ended = at.size() > 3 ? at[3].t : 1e9;
    bool fired = false;
    for (const Json& line : trace.Of("sound"))
        fired = fired || (line.value("name", "") == "cannon_shot" &&
                          line.value("t", 0.0) > at[2].t && line.value("t", 0.0) < ended);
    EXPECT_TRUE(fired);
    const std::vector<int> levels = PlayStartLevels(trace, at[2].t);
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.front(), 3);
}

}  // namespace
