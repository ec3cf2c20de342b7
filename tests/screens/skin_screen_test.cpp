// The background screen: the carousel built from the background previews, dragging and
// snapping, the button looks, applying a background (play field, ball art, profile,
// analytics), the random-background toggle, the goal card of the centred card, and closing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ScreensFixture.h"
#include "battle/BattleInfo.h"
#include "data/LocalDataStorage.h"
#include "data/XEncryptionDividedNumberManager.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "flow/ScenePlayStateManager.h"
#include "flow/presentation/BackGround.h"
#include "flow/presentation/BackGroundManager.h"
#include "flow/presentation/MainCamera.h"
#include "framework/Kel_Utils.h"
#include "screens/UISkin.h"
#include "screens/UISkinInfo.h"
#include "screens/UISkinScrolling.h"
#include "services/FirebaseManager.h"
#include "support/AnalyticsBackend.h"
#include "support/ScreenPicture.h"

namespace screens_test {
namespace {

namespace fs = std::filesystem;
using test_support::ScreenPicture;

// Expected number of background rows. SetUp compares it with the loaded table, so adding a row
// there fails at that one place before the position and counter checks go wrong.
constexpr int kRows = 15;
// Card i lies at x = 520 × (i − 1), and centring it moves the content by the same amount to the
// left: card 3 is centred at −1040, and card 15, the last one, at −7280.
constexpr float kSpacing = 520.0f;  // a card's width and the gap

// Fixture for the background screen, with a profile in which 1, 2 and 4 are owned, 2 is selected
// and 4 was never chosen. It answers the play field's request for new ball art itself, so a test
// decides when that step ends. Tests open the screen with Open, move the row with CentreOn or
// Drag, and read cards by background number rather than by place in the row.
class SkinScreenTest : public ScreensTest {
protected:
    void SetUp() override {
        LocalDataStorage::Close();
        ScreensTest::SetUp();
        if (HasFatalFailure()) return;
        TableManager::LoadTableAsync();
        for (int i = 0; i < 20 && !TableManager::isDone(); ++i) Settle();
        ASSERT_TRUE(TableManager::isDone());
        ASSERT_EQ(TableManager::GetAllTblBackGround().size(), static_cast<std::size_t>(kRows));
        UIHooks::playOneShot = [this](const std::string& name) { sounds.push_back(name); };
        ScenePlayStateManager::BattleHooks battle;
        // Notes the request and keeps its completion callback without calling it. This holds the
        // change of background halfway, so a test can look at the state before the balls are done
        // and then finish it through ballDone.
        battle.ChangeToBallResources = [this](int last, int next, std::function<void()> done) {
            ballChanges.push_back({last, next});
            ballDone = std::move(done);
        };
        ScenePlayStateManager::SetBattleHooks(battle);
        // Runs before the screens load, and from SetUp rather than a constructor, so that a
        // derived fixture's override is the one called.
        MakeCamera();
        if (HasFatalFailure()) return;
        LoadAllScreens();
        if (HasFatalFailure()) return;
        skin = manager->Skin.GetComponent<UISkin>();
        ASSERT_NE(skin, nullptr);
        ASSERT_NE(skin->m_scrolling, nullptr);
        PlayerInfo& profile = GameInfo::account.playerInfo;
        // Owned: 1, 2 and 4 (4 never chosen).
        profile.skins = {1, 2, 4};
        profile.selectedSkins = {1, 2};
        profile.backgroundIndex = 2;
        GameInfo::account.uid = "player-1";
        trace.clear();
    }
    // The battle hooks capture this fixture and the battle info is global, so both are reset;
    // otherwise the next test could call into a destroyed object or start with an old random
    // count.
    void TearDown() override {
        ScenePlayStateManager::SetBattleHooks({});
        UISkinInfo::SetHooks({});
        XLib::XEncryptionDividedNumberManager::Clear();
        GameInfo::battleInfo.reset();
        ScreensTest::TearDown();
        LocalDataStorage::Close();
    }

    // The game camera with its moves, where the lobby leaves it.
    virtual void MakeCamera() {
        engine::GameObject* object = scene().CreateGameObject("Main Camera");
        object->SetTag("MainCamera");
        // The height of −0.8 is the value the closing tests expect the camera to return to after
        // the shop view has moved it to 0.
        object->transform().SetPosition({0, -0.8f, -10});
        object->AddComponent<engine::Camera>();
        object->AddComponent<MainCamera>();
    }
    engine::Vector3 CameraPosition() { return engine::Camera::main()->transform().position(); }

    // Opens the screen as the menu does; the previews arrive and the opening clip ends.
    void Open() {
        manager->Skin.Show();
        for (int i = 0; i < 5 && !skin->m_scrolling->isInitialized; ++i) Settle();
        ASSERT_TRUE(skin->m_scrolling->isInitialized);
        Seconds(0.5);
    }
    engine::GameObject* Part(const std::string& path) {
        engine::GameObject* part = manager->Skin.gameObject()->Find("Panel/" + path);
        EXPECT_NE(part, nullptr) << path;
        return part;
    }
    engine::Button* ButtonOf(const std::string& path) {
        return Part(path)->GetComponent<engine::Button>();
    }
    std::string TextOf(const std::string& path) {
        return Part(path)->GetComponent<engine::Text>()->text;
    }
    engine::Color ColorOf(const std::string& path) {
        return Part(path)->GetComponent<engine::Image>()->color;
    }
    engine::GameObject* Card(int backgroundIndex) {
        return skin->m_scrolling->GetCard(backgroundIndex);
    }
    bool On(engine::GameObject* card, const char* child) {
        engine::GameObject* part = card ? card->Find(child) : nullptr;
        EXPECT_NE(part, nullptr) << child;
        return part && part->activeSelf();
    }
    // Offset of the whole row: 0 with the first card centred, and more negative the further right
    // the centred card lies.
    float ContentX() const { return skin->m_scrolling->ContentX(); }
    bool OnEscStack() const {
        for (const auto& entry : manager->uiEntitiesForEsc)
            if (entry.Get() == skin) return true;
        return false;
    }
    // Puts the row on a background, as a finished drag would.
    void CentreOn(int backgroundIndex) {
        // CenterAt takes a place counted from zero, and backgrounds are numbered from 1 in row
        // order, hence the minus one. The five frames let the screen pick up the new focus before
        // it is checked.
        skin->m_scrolling->CenterAt(backgroundIndex - 1);
        Frames(5);
        ASSERT_EQ(skin->currentFocusingSkinIndex, backgroundIndex);
    }
    // A finger on the centred card drags `dx` pixels, holds still until the row has no speed
    // left, checks what holds while it is down, and lets go.
    void Drag(float dx, const std::function<void()>& whileDown = {}) {
        // The start is taken from the layout, not from fixed pixels, so the finger lands on the
        // centred card whatever the screen's height.
        const engine::Vector2 at =
            ScreenPicture::Centre(ScreenPicture::RectOf(Part("Scroll View/Button_CenterInfo")));
        feed = [at](engine::InputState& in) { in.PointerDown(at); };
        engine->RunSimulatedFrame();
        // The way is split into ten equal moves, one for each frame: a drag of −540 goes 54 pixels
        // at a time, so the row sees a drag and not one jump.
        for (int k = 1; k <= 10; ++k) {
            const engine::Vector2 to{at.x + dx * k / 10.0f, at.y};
            feed = [to](engine::InputState& in) { in.PointerMove(to); };
            engine->RunSimulatedFrame();
        }
        // Without this pause the row would keep the speed of the last moves and be thrown on
        // release; the snap tests need it to start from rest.
        Frames(40);
        if (whileDown) whileDown();
        // Letting go happens exactly at the last point of the drag, so the release adds no
        // movement.
        const engine::Vector2 end{at.x + dx, at.y};
        feed = [end](engine::InputState& in) { in.PointerUp(end); };
        engine->RunSimulatedFrame();
    }
    std::vector<nlohmann::ordered_json> TraceOf(const std::string& kind) const {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& line : trace)
            if (line["kind"] == kind) out.push_back(line);
        return out;
    }
    // Compares red, green and blue and leaves out alpha. The tolerance of 0.01 lets a channel be
    // off by two of 255 steps (0.0078) but not by three (0.0118).
    static bool Same(engine::Color a, const char* hex) {
        const engine::Color b = Kel_Utils::HexToRGBColor(hex);
        return std::fabs(a.r - b.r) < 0.01f && std::fabs(a.g - b.g) < 0.01f &&
               std::fabs(a.b - b.b) < 0.01f;
    }

    UISkin* skin = nullptr;
    std::vector<std::string> sounds;
    // One pair for each request, the background left first and the new one second.
    std::vector<std::pair<int, int>> ballChanges;
    // Empty until a change of ball art is asked for, so it also tells whether the request came.
    std::function<void()> ballDone;
};

TEST_F(SkinScreenTest, OpeningBuildsTheCarouselCentredOnTheSelectedBackground) {
    // Owned in the profile but without a table row: the list then has four entries, and the
    // counter must still read 3 of 15.
    GameInfo::account.playerInfo.skins.push_back(99);  // no background row
    manager->Menu.Show();
    Open();
    EXPECT_EQ(ScreenLines(),
              (std::vector<std::string>{"Menu:show", "Skin:show", "Loading:show", "Loading:hide"}))
        << "the loading overlay covers the wait for the previews";
    EXPECT_TRUE(OnEscStack());

    // Every background row in table order, one card width and the gap apart, on one height.
    engine::GameObject* content = Part("Scroll View/Viewport/Content");
    ASSERT_EQ(skin->m_scrolling->instPans.size(), static_cast<std::size_t>(kRows));
    for (int i = 1; i <= kRows; ++i) {
        SCOPED_TRACE(i);
        engine::GameObject* card = Card(i);
        ASSERT_NE(card, nullptr);
        // The row must use the very objects the background manager loaded, not copies of them.
        EXPECT_EQ(card, BackGroundManager::Instance()->GetUIBackground(i)) << "the loaded preview";
        EXPECT_EQ(card->parent(), content);
        EXPECT_TRUE(card->activeInHierarchy());
        EXPECT_FLOAT_EQ(card->transform().localPosition().x, kSpacing * (i - 1));
        EXPECT_FLOAT_EQ(card->transform().localPosition().y, -200.0f);
        const bool owned = i == 1 || i == 2 || i == 4;
        EXPECT_EQ(On(card, "Normal"), owned);
        EXPECT_EQ(On(card, "Gray"), !owned);
        // Locked cards carry the mark as well: it is switched on under their Normal part, which is
        // off, so it isn't seen until the background is earned.
        EXPECT_EQ(On(card, "Normal/NewMark"), i != 1 && i != 2) << "only never-chosen ones";
    }

    // Centred on the selected background, at full size; the others small.
    EXPECT_FLOAT_EQ(ContentX(), -kSpacing);
    EXPECT_EQ(skin->currentFocusingSkinIndex, 2);
    EXPECT_NEAR(Card(2)->transform().localScale().x, 1.0f, 0.01f);
    EXPECT_NEAR(Card(3)->transform().localScale().x, 0.8f, 0.01f);

    EXPECT_EQ(TextOf("Count/Text_Number"), "3/15") << "owned rows over all rows";
    EXPECT_EQ(TextOf("Button_OK/Text"), English(25));
    EXPECT_TRUE(Same(ColorOf("Button_OK"), "4672C2"));
    EXPECT_TRUE(Same(ColorOf("Button_Info"), "71839C"));
    EXPECT_TRUE(ButtonOf("Button_OK")->interactable);
    EXPECT_TRUE(ButtonOf("Scroll View/Button_CenterInfo")->interactable);
    EXPECT_TRUE(Part("Button_Random/Check")->activeSelf()) << "random backgrounds are on at first";

    // The screen is scaled up while it is open; the closing test expects the scale to be 1 again.
    EXPECT_FLOAT_EQ(manager->Skin.gameObject()->transform().localScale().x, Kel_Utils::UIScalar());
    const engine::Vector3 camera = CameraPosition();
    EXPECT_FLOAT_EQ(camera.x, 0.0f);
    EXPECT_FLOAT_EQ(camera.y, 0.0f) << "the shop view";
}

TEST_F(SkinScreenTest, DraggingGreysTheButtonsAndTheRowSnapsOntoTheNearestCard) {
    Open();
    // 1.25 × the screen's scale turns pixels into layout units: about 0.8 card to the left.
    Drag(-540.0f, [this] {
        EXPECT_TRUE(skin->m_scrolling->isScrolling);
        EXPECT_FALSE(ButtonOf("Button_OK")->interactable);
        EXPECT_FALSE(ButtonOf("Button_Info")->interactable);
        EXPECT_FALSE(ButtonOf("Scroll View/Button_CenterInfo")->interactable);
        EXPECT_TRUE(Same(ColorOf("Button_OK"), "787878"));
        EXPECT_TRUE(Same(ColorOf("Button_Info"), "787878"));
    });
    // Letting go ends the scrolling state at once, while the snap itself still needs the time that
    // follows.
    EXPECT_FALSE(skin->m_scrolling->isScrolling);
    Seconds(1.5);
    EXPECT_NEAR(ContentX(), -2 * kSpacing, 1.0f) << "snapped onto background 3";
    EXPECT_EQ(skin->currentFocusingSkinIndex, 3);
    EXPECT_NEAR(Card(3)->transform().localScale().x, 1.0f, 0.01f);
    EXPECT_NEAR(Card(2)->transform().localScale().x, 0.8f, 0.01f);
    // A locked background: the select button says so, in its colour, and stays usable.
    EXPECT_EQ(TextOf("Button_OK/Text"), English(27));
    EXPECT_TRUE(Same(ColorOf("Button_OK"), "822b46"));
    // The button stays enabled on a locked card because pressing it has a meaning: the selected
    // background is kept and the screen closes.
    EXPECT_TRUE(ButtonOf("Button_OK")->interactable);
    EXPECT_TRUE(ButtonOf("Button_Info")->interactable);

    // Back onto an owned one.
    Drag(660.0f);
    Seconds(1.5);
    EXPECT_EQ(skin->currentFocusingSkinIndex, 2);
    EXPECT_EQ(TextOf("Button_OK/Text"), English(25));
    EXPECT_TRUE(Same(ColorOf("Button_OK"), "4672C2"));
}

// Sets the position and speed directly instead of using a finger, so the three ways a glide can
// end are the same on every run: beyond the first card, beyond the last, and slowly between two.
TEST_F(SkinScreenTest, AThrownRowStopsAtTheEndsAndSnapsBack) {
    struct Case {
        const char* name;
        float startX;
        float velocity;
        int expected;  // background centred at rest
    };
    // Fourteen spacings to the left, −7280, centres the last card; the second case starts 150
    // beyond it.
    const float last = -kSpacing * (kRows - 1);
    const Case cases[] = {
        {"thrown past the first card", 150.0f, 3000.0f, 1},
        {"thrown past the last card", last - 150.0f, -3000.0f, kRows},
        {"a slow glide in the middle snaps to the nearest", -3 * kSpacing - 200.0f, 300.0f, 4},
    };
    Open();
    engine::ScrollRect* scroll = skin->m_scrolling->scrollRect;
    ASSERT_NE(scroll, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        skin->m_scrolling->SetContentX(c.startX);
        scroll->SetVelocity({c.velocity, 0.0f});
        // Two frames are enough for the row to take over the glide, and the speed must then be
        // exactly zero, or the scroll view would work against the snap.
        Frames(2);
        EXPECT_EQ(scroll->velocity().x, 0.0f) << "the glide is stopped";
        Seconds(1.5);
        EXPECT_EQ(skin->currentFocusingSkinIndex, c.expected);
        // Places are counted from zero, so background 1 rests at pansPos[0].
        EXPECT_NEAR(ContentX(), skin->m_scrolling->pansPos[c.expected - 1], 1.0f);
    }
}

// Presses the select button on three kinds of card. Just the owned one that isn't selected starts
// a change, which needs both the play field and the ball art to be finished before the profile is
// written; the other two close the screen right away and leave the selection alone.
TEST_F(SkinScreenTest, SelectingAppliesAnOwnedBackgroundOrKeepsTheSelectedOne) {
    struct Case {
        const char* name;
        int centred;
        int expected;  // the selected background afterwards
        bool changes;
    };
    const Case cases[] = {
        {"an owned, never chosen one", 4, 4, true},
        {"a locked one keeps the selected", 3, 2, false},
        {"the selected one stays", 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerInfo& profile = GameInfo::account.playerInfo;
        // The passes share one profile, so what the first one changed is put back here.
        profile.backgroundIndex = 2;
        profile.selectedSkins = {1, 2};
        // Zero is no background, so finding the expected number afterwards proves that it was
        // written even when the selection didn't change.
        GameInfo::account.lastBackgroundIndex = 0;
        // A count other than 0, to tell a change, which resets it, from a press that leaves it
        // alone.
        BattleInfo::Current().useRandomSkinCount = 5;
        ballChanges.clear();
        // Dropped so that a callback left over from an earlier pass can't satisfy the check for a
        // new one.
        ballDone = nullptr;
        manager->Menu.Show();
        Open();
        CentreOn(c.centred);
        // Cleared after opening, so the saves counted below come from the press alone.
        trace.clear();

        Tap(Part("Button_OK"));
        Tap(Part("Button_OK"));  // a second press does nothing more
        EXPECT_FALSE(OnEscStack()) << "the back key no longer closes it";
        if (c.changes) {
            EXPECT_EQ(ballChanges, (std::vector<std::pair<int, int>>{{2, 4}}))
                << "ball art from the selected background to the new one";
            // The play field arrives first; nothing is decided until the balls are done too.
            for (int i = 0; i < 4; ++i) Settle();
            BackGround* inPlay = BackGroundManager::Instance()->GetBackGroundInPlay();
            ASSERT_NE(inPlay, nullptr);
            // Searching backwards from position 0 tests for a prefix: the object's name may have
            // more text after the number.
            EXPECT_EQ(inPlay->gameObject()->name().rfind("BackGround_4", 0), 0u)
                << inPlay->gameObject()->name();
            EXPECT_EQ(profile.backgroundIndex, 2);
            EXPECT_TRUE(manager->Skin.IsShow());
            ASSERT_TRUE(ballDone);
            // The last thing the change waits for: until this call the profile still holds 2 and
            // the screen stays open.
            ballDone();
        } else {
            EXPECT_TRUE(ballChanges.empty());
        }
        Seconds(0.8);

        EXPECT_FALSE(manager->Skin.IsShow());
        EXPECT_EQ(profile.backgroundIndex, c.expected);
        EXPECT_EQ(GameInfo::account.lastBackgroundIndex, c.expected);
        // Exactly one entry, so neither the second press nor the change itself adds background 4
        // twice.
        EXPECT_EQ(std::ranges::count(profile.selectedSkins, 4), c.changes ? 1 : 0);
        EXPECT_EQ(BattleInfo::Current().useRandomSkinCount, c.changes ? 0 : 5);
        EXPECT_EQ(TraceOf("save").size(), c.changes ? 1u : 0u);
        // The menu's mark: background 4 owned and unseen keeps it on until it is chosen.
        EXPECT_EQ(manager->Menu.gameObject()->Find("Lobby/Button_Skin/New")->activeSelf(),
                  !c.changes);
        EXPECT_FLOAT_EQ(manager->Skin.gameObject()->transform().localScale().x, 1.0f);
        EXPECT_FLOAT_EQ(CameraPosition().y, -0.8f) << "back at the lobby height";
        // The flag must be down after closing, since the next pass opens the same screen and
        // presses the button again.
        EXPECT_FALSE(skin->isSelected);
    }
}

TEST_F(SkinScreenTest, TheBackKeyClosesAndReopeningRefreshesTheCardsWithoutReloading) {
    Open();
    // Kept to compare with the card after reopening: the same pointer means the row was reused,
    // not built anew.
    engine::GameObject* four = Card(4);
    CentreOn(4);
    Back();
    Seconds(0.6);
    EXPECT_FALSE(manager->Skin.IsShow());
    EXPECT_EQ(GameInfo::GetBackgroundIndex(), 2) << "closing chooses nothing";
    EXPECT_FLOAT_EQ(CameraPosition().y, -0.8f);
    // Closing also moves the row back to its start, so the later centring on 2 has to be done by
    // the reopening.
    EXPECT_FLOAT_EQ(ContentX(), 0.0f);

    // Since then background 3 was earned and 4 chosen elsewhere.
    GameInfo::account.playerInfo.skins.push_back(3);
    GameInfo::account.playerInfo.selectedSkins.push_back(4);
    manager->Skin.Show();
    // Checked straight after Show, before any frame has run, so the row can't have been loaded a
    // second time.
    EXPECT_TRUE(skin->m_scrolling->isInitialized) << "built once";
    Seconds(0.5);
    EXPECT_EQ(Card(4), four);
    EXPECT_TRUE(On(Card(3), "Normal"));
    EXPECT_FALSE(On(Card(3), "Gray"));
    EXPECT_TRUE(On(Card(3), "Normal/NewMark"));
    EXPECT_FALSE(On(Card(4), "Normal/NewMark"));
    // The profile now owns 1, 2, 4 and 3, which shows that the counter is worked out anew on each
    // opening.
    EXPECT_EQ(TextOf("Count/Text_Number"), "4/15");
    EXPECT_EQ(skin->currentFocusingSkinIndex, 2) << "centred on the selected one again";
    EXPECT_TRUE(OnEscStack());
}

TEST_F(SkinScreenTest, TheRandomToggleFlipsTheCheckAndThePreference) {
    // The stored value is the reverse of the check: 1 means random backgrounds are off and 0 means
    // they are on. It is set before opening so that the screen has to start with the check off.
    LocalDataStorage::set_BackgroundRandomUse(1);
    Open();
    EXPECT_FALSE(Part("Button_Random/Check")->activeSelf());
    // Three taps starting from off, so both directions are covered and one of them twice.
    const std::vector<std::pair<bool, int>> expected = {{true, 0}, {false, 1}, {true, 0}};
    for (const auto& [check, stored] : expected) {
        Tap(Part("Button_Random"));
        EXPECT_EQ(Part("Button_Random/Check")->activeSelf(), check);
        EXPECT_EQ(LocalDataStorage::BackgroundRandomUse(), stored);
    }
}

TEST_F(SkinScreenTest, InfoOpensTheCentredGoalCardWithTheCarouselsCard) {
    // Both buttons must lead to the same card and leave the screen in the same state, and the
    // second pass also shows that a card can be lent again after it was given back.
    for (const char* button : {"Button_Info", "Scroll View/Button_CenterInfo"}) {
        SCOPED_TRACE(button);
        Open();
        CentreOn(3);
        sounds.clear();
        Tap(Part(button));
        Seconds(0.6);
        ASSERT_TRUE(manager->SkinInfo.IsShow());
        EXPECT_EQ(sounds, std::vector<std::string>{"popup_nomal"});
        auto* info = manager->SkinInfo.GetComponent<UISkinInfo>();
        EXPECT_EQ(info->currentbackgroundIndex, 3);
        engine::GameObject* card = Card(3);
        EXPECT_EQ(card->parent(), manager->SkinInfo.gameObject()->Find("Panel/Icon"))
            << "the carousel's own card is lent";
        EXPECT_FALSE(On(card, "Normal")) << "locked";
        // While the card is open the carousel keeps resting, yet neither info button frees up.
        Frames(10);
        EXPECT_FALSE(ButtonOf("Button_Info")->interactable);
        EXPECT_FALSE(ButtonOf("Scroll View/Button_CenterInfo")->interactable);
        // The select button is the exception: lending the card locks the two info buttons but not
        // this one.
        EXPECT_TRUE(ButtonOf("Button_OK")->interactable);

        Tap(manager->SkinInfo.gameObject()->Find("Panel/Button_OK"));
        Seconds(0.6);
        EXPECT_FALSE(manager->SkinInfo.IsShow());
        // Back on the row, third from the start at 2 × 520 = 1040, and with it both info buttons
        // are usable again.
        EXPECT_EQ(card->parent(), Part("Scroll View/Viewport/Content"));
        EXPECT_FLOAT_EQ(card->transform().localPosition().x, 2 * kSpacing);
        EXPECT_FLOAT_EQ(card->transform().localPosition().y, -200.0f);
        EXPECT_TRUE(ButtonOf("Button_Info")->interactable);
        EXPECT_TRUE(ButtonOf("Scroll View/Button_CenterInfo")->interactable);
        EXPECT_TRUE(manager->Skin.IsShow()) << "the screen stays";
        // The back key now closes the screen itself, as the goal card is already gone; the next
        // pass needs it closed.
        Back();
        Seconds(0.6);
        ASSERT_FALSE(manager->Skin.IsShow());
    }
}

// --- Analytics with their parameters (the backend's analytics write them to the trace) ---

class SkinScreenAnalyticsTest : public SkinScreenTest {
protected:
    // The backend starts after the screens are up and is given Settle as the way to let pending
    // work run while it starts.
    void SetUp() override {
        SkinScreenTest::SetUp();
        if (HasFatalFailure()) return;
        backend.Start("skin", [this] { Settle(); });
        if (HasFatalFailure()) return;
    }
    void TearDown() override {
        // The base goes first, so the screens are taken down while the backend is still running.
        SkinScreenTest::TearDown();
        backend.Stop();
    }
    test_support::AnalyticsBackend backend;
};

TEST_F(SkinScreenAnalyticsTest, ApplyingABackgroundReportsItsUse) {
    Open();
    CentreOn(4);
    trace.clear();
    Tap(Part("Button_OK"));
    for (int i = 0; i < 4; ++i) Settle();
    ASSERT_TRUE(ballDone);
    ballDone();
    Seconds(0.6);
    std::vector<nlohmann::ordered_json> items;
    // Other events may be in the trace too, so just the item events are kept, and exactly one is
    // expected for one applied background.
    for (const auto& line : TraceOf("analytics"))
        if (line["name"] == "item_inout") items.push_back(line["params"]);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["user_id"], "player-1");
    EXPECT_EQ(items[0]["item_type"], "skin");
    EXPECT_EQ(items[0]["item_sub_type"], "skin4");
    EXPECT_EQ(items[0]["trans_type"], "use");
    EXPECT_EQ(items[0]["log_type"], "skin");
    // Backgrounds 1, 2 and 4 make three. Using one neither adds nor removes any, which is why the
    // change reported below is 0.
    EXPECT_EQ(items[0]["cur_item"], 3) << "owned background rows";
    EXPECT_EQ(items[0]["delta_item"], 0);
    EXPECT_EQ(items[0]["rand"], "n");
}

// --- What the player sees ---

class SkinScreenPictureTest : public SkinScreenTest {
protected:
    // Building the picture already provides the main camera, so only the camera moves are added to
    // it. The failure check matters because the next line uses that camera without testing for
    // null.
    void MakeCamera() override {
        picture.Build(*engine, "screens", 0.6);
        if (HasFatalFailure()) return;
        engine::Camera::main()->gameObject()->AddComponent<MainCamera>();
    }
    // The parts a player reads and presses are whole on the screen and in their order from
    // the top: counter, card, buttons, toggle.
    void ExpectLayout() {
        const engine::Rect card = ScreenPicture::RectOf(Card(skin->currentFocusingSkinIndex));
        const engine::Rect header = ScreenPicture::RectOf(Part("Header"));
        const engine::Rect count = ScreenPicture::RectOf(Part("Count"));
        const engine::Rect ok = ScreenPicture::RectOf(Part("Button_OK"));
        const engine::Rect info = ScreenPicture::RectOf(Part("Button_Info"));
        const engine::Rect random = ScreenPicture::RectOf(Part("Button_Random/Box"));
        const engine::Rect screen{0, 0, static_cast<float>(ScreenWidth()),
                                  static_cast<float>(ScreenHeight())};
        // Every part is tested for lying fully inside the screen, which catches one pushed over
        // the edge by the screen's scaling.
        for (const engine::Rect& r : {header, card, count, ok, info, random})
            EXPECT_TRUE(ScreenPicture::Inside(r, screen));
        EXPECT_GT(header.y, count.y + count.height) << "the title above the counter";
        EXPECT_GT(count.y, card.y + card.height) << "the counter above the card";
        EXPECT_GT(card.y, ok.y + ok.height) << "the buttons below the card";
        EXPECT_GT(ok.y, random.y + random.height) << "the toggle at the bottom";
        EXPECT_FALSE(ScreenPicture::Overlap(ok, info));
        EXPECT_NEAR(ScreenPicture::Centre(card).x, ScreenWidth() / 2.0f, 2.0f) << "centred";
        // The centred card's tap area covers the card.
        const engine::Rect tap = ScreenPicture::RectOf(Part("Scroll View/Button_CenterInfo"));
        EXPECT_NEAR(ScreenPicture::Centre(tap).x, ScreenPicture::Centre(card).x, 2.0f);
        EXPECT_NEAR(ScreenPicture::Centre(tap).y, ScreenPicture::Centre(card).y, 2.0f);
        EXPECT_NEAR(tap.width, card.width, 4.0f);
    }
    ScreenPicture picture;
};

TEST_F(SkinScreenPictureTest, AnOwnedALockedCardAndTheGoalCard) {
    manager->Menu.Show();
    Open();
    CentreOn(4);
    picture.Shoot("skin_screen");
    ExpectLayout();
    // The owned card is drawn in colour over the dark backdrop.
    const engine::Rect card = ScreenPicture::RectOf(Card(4));
    const SDL_Color sky = picture.At(ScreenPicture::Centre(card));
    EXPECT_GT(ScreenPicture::Brightness(sky), 120) << "the card's picture";
    // A point 100 pixels left of the card's edge at half its height, in the gap before the
    // neighbouring card.
    const SDL_Color backdrop =
        picture.At(static_cast<int>(card.x) - 100, static_cast<int>(card.y + card.height / 2));
    EXPECT_LT(ScreenPicture::Brightness(backdrop), 90) << "the backdrop beside it";

    CentreOn(3);
    picture.Shoot("skin_screen_locked");
    const SDL_Color locked = picture.At(ScreenPicture::Centre(card));
    // In a grey the red and blue channels are close together; a coloured picture would pull them
    // apart.
    EXPECT_LT(std::abs(locked.r - locked.b), 40) << "grey";
    Tap(Part("Button_Info"));
    picture.Shoot("skin_screen_info", 1.0);
    EXPECT_TRUE(manager->SkinInfo.IsShow());
}

// A tall phone without a notch scales the screen up the most.
class TallSkinScreenPictureTest : public SkinScreenPictureTest {
protected:
    // The base fixtures read the height through this method, so the same layout checks run against
    // the taller screen.
    int ScreenHeight() const override { return 2340; }
};

TEST_F(TallSkinScreenPictureTest, EverythingStaysOnTheScreen) {
    Open();
    // Confirms the scaling is in effect before the layout is judged, otherwise the check would
    // prove little about tall screens.
    EXPECT_FLOAT_EQ(manager->Skin.gameObject()->transform().localScale().x, Kel_Utils::UIScalar());
    picture.Shoot("skin_screen_tall");
    ExpectLayout();
}

}  // namespace
}  // namespace screens_test
