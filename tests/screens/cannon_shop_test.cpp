// The cannon shop on its real template with the shipped shop cards, bullets and missiles: the
// carousel and its demonstration volleys, the unlock price and buttons, unlocking a random coin
// cannon, selecting and closing, the random-cannon toggle and the new marks. A picture of the
// shop firing is written next to the test binary (screenshots/screens/cannon_shop.png).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "OverlaysFixture.h"
#include "battle/BattleComponents.h"
#include "battle/BattleInfo.h"
#include "battle/BattleLayers.h"
#include "battle/Bullet.h"
#include "battle/CharacterManager.h"
#include "battle/GuidedMissile.h"
#include "data/Settings.h"
#include "data/TextNumbers.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "flow/presentation/MainCamera.h"
#include "framework/Kel_Utils.h"
#include "framework/ObjectPoolManager.h"
#include "screens/UICannon.h"
#include "services/FirebaseManager.h"
#include "support/AnalyticsBackend.h"
#include "support/ScreenPicture.h"

namespace screens_test {
namespace {

using test_support::ScreenPicture;

constexpr const char* kBulletPool = "TankBullet";
constexpr const char* kMissilePool = "GuidedBullet";
// The shop order: every cannon of the table, with an empty slot; 11 and 12 are cash cannons.
const std::vector<int> kViewCannons = {1, 2, 3, 4, 0, 5, 6, 7, 8, 9, 10, 11, 12};
constexpr int kShopCount = 12;

class CannonShopTest : public overlays_test::OverlaysTest {
protected:
    void SetUp() override {
        OverlaysTest::SetUp();
        if (HasFatalFailure()) return;
        // The device store seals the profile with the settings' keys.
        savedSettings = Settings::Current();
        Settings settings = savedSettings;
        settings.prefsCipherKey1 = "c1c1c1c1";
        settings.prefsCipherKey2 = "c2c2c2c2";
        settings.prefsCipherKey3 = "c3c3c3c3";
        settings.prefsCipherKey4 = "c4c4c4c4";
        settings.prefsCipherKey5 = "c5c5c5c5";
        Settings::Set(settings);
        LocalDataStorage::Close();
        // The backend's analytics write the events to the trace.
        backend.Start("cannon-shop", [this] { Settle(); });
        if (HasFatalFailure()) return;

        RegisterBattleComponents();
        picture.Build(*engine, "screens");
        if (HasFatalFailure()) return;
        camera = engine::Camera::main()->gameObject()->AddComponent<MainCamera>();
        IgnoreBattleLayerCollisions();
        Kel_Utils::SetTimeScale(1.0f);
        ObjectPoolManager::Instance()->CreatePrefabsLoadAsync("Prefabs/Bullet", kBulletPool, 60);
        ObjectPoolManager::Instance()->CreatePrefabsLoadAsync("Prefabs/Bullet", kMissilePool, 10);
        GameInfo::configInfo.update.viewCannons = kViewCannons;
        GameInfo::configInfo.update.newCannons = {0, 7};
        GameInfo::configInfo.cashCannonRewarded.cashCannonCoinReward = 15;
        GameInfo::configInfo.cashCannonRewarded.cashCannonOfflineReward = 25;
        Account& account = GameInfo::account;
        account.uid = "cannon-shop-uid";
        account.playerInfo.cannons = {1, 3};
        GameInfo::SetCharacterIndex(3);
        account.set_gold(0);
        // The cannon in play, as the intro leaves it.
        CharacterManager::Instance()->LoadCharacterAsync(3);
        for (int i = 0; i < 30 && !ResourcesLoader::Instance()->isDone(); ++i) Settle();
        ASSERT_TRUE(ResourcesLoader::Instance()->isDone());
        trace.clear();
    }
    void TearDown() override {
        picture.Release();
        GameInfo::battleInfo.reset();
        OverlaysTest::TearDown();
        backend.Stop();
        Settings::Set(savedSettings);
    }

    UICannon* Shop() { return manager->Cannon.GetComponent<UICannon>(); }
    UICannonScrolling* Carousel() { return Shop()->m_scrolling; }

    // Opens the shop and waits for the cards and the opening clip.
    void Open() {
        manager->Cannon.Show();
        for (int i = 0; i < 30 && !Carousel()->isInitialized; ++i) Settle();
        ASSERT_TRUE(Carousel()->isInitialized);
        Seconds(0.6);
    }
    // Centres the card of cannon c and lets it grow into focus.
    void Focus(int c) {
        const int card = Carousel()->CardOf(c);
        ASSERT_GE(card, 0);
        Carousel()->CenterOn(card);
        for (int i = 0; i < 10; ++i) Settle();
        Seconds(0.8);
    }
    std::string Text(const std::string& path) {
        auto* text = Part(manager->Cannon, path)->GetComponent<engine::Text>();
        return text ? text->text : std::string();
    }
    std::string Label(int number) { return *TableManager::GetString(number); }
    std::size_t BulletsOut() {
        return ObjectPoolManager::Instance()
            ->objectPoolsDictionary.at(kBulletPool)
            ->activeList.size();
    }
    // The cannon the player picks when closing: the change's two loads arrive.
    void FinishChange() {
        for (int i = 0; i < 30 && manager->Cannon.IsShow(); ++i) Settle();
        Seconds(0.5);
    }
    int AnalyticsCount(const std::string& name) const {
        int n = 0;
        for (const auto& line : trace) n += line["kind"] == "analytics" && line["name"] == name;
        return n;
    }

    ScreenPicture picture;
    MainCamera* camera = nullptr;
    Settings savedSettings;
    test_support::AnalyticsBackend backend;
};

TEST_F(CannonShopTest, OpensOnTheSelectedCannonAndFiresItsDemonstration) {
    Open();
    if (HasFatalFailure()) return;
    UICannonScrolling* carousel = Carousel();
    EXPECT_EQ(carousel->instPans.size(), static_cast<std::size_t>(kShopCount));
    // Centred on the cannon in play, which is focused, grown and firing on the preview layer.
    EXPECT_EQ(carousel->instPansIndex[static_cast<std::size_t>(carousel->selectedPanId)], 3);
    EXPECT_EQ(carousel->_currentFocusingCannon, 3);
    EXPECT_GT(carousel->pansScale[static_cast<std::size_t>(carousel->selectedPanId)], 1.19f);
    EXPECT_GT(carousel->LiveShotCount(), 0);
    for (MnIPools* shot :
         ObjectPoolManager::Instance()->objectPoolsDictionary.at(kBulletPool)->activeList) {
        auto* bullet = dynamic_cast<Bullet*>(shot);
        ASSERT_NE(bullet, nullptr);
        EXPECT_TRUE(bullet->_isUIBullet);
        EXPECT_EQ(bullet->GetPower(), UICannonScrolling::kDemoPower);
        EXPECT_EQ(bullet->gameObject()->layer(), BattleLayers::kPreview);
        EXPECT_FALSE(bullet->GetMarking());
    }
    EXPECT_EQ(engine::Camera::main()->transform().position().y, 0.0f);
    // Two of the twelve, cash cannons count as owned.
    EXPECT_EQ(Text("Count/Text_Count"), "4/12");
    EXPECT_EQ(Text("Info/Text_Name"), Label(203));
    EXPECT_EQ(Text("Info/Power/Text_Power"), "+20%");
    EXPECT_EQ(Text("Info/Speed/Text_Speed"), "-");
    EXPECT_TRUE(On(manager->Cannon, "Button_OK"));
    // The flagged new cannon wears its mark until the shop closes.
    EXPECT_TRUE(CharacterManager::Instance()->GetUIPlayer(7)->Find("new")->activeSelf());
    EXPECT_FALSE(CharacterManager::Instance()->GetUIPlayer(3)->Find("new")->activeSelf());
    EXPECT_TRUE(CharacterManager::Instance()->GetUIPlayer(11)->Find("premium")->activeSelf());
    EXPECT_EQ(CharacterManager::Instance()
                  ->GetUIPlayer(11)
                  ->Find("premium/Text")
                  ->GetComponent<engine::Text>()
                  ->text,
              "Coins +15%");

    picture.Shoot("cannon_shop");
    if (HasFatalFailure()) return;
    // The demonstration bullets show above the muzzle of the centred card.
    engine::Canvas::UpdateAllLayouts();
    const engine::Rect card =
        ScreenPicture::RectOf(CharacterManager::Instance()->GetUIPlayer(3)->Find("bulletPosition"));
    int bright = 0;
    for (int y = static_cast<int>(card.y) + 60; y < static_cast<int>(card.y) + 400; y += 4)
        for (int x = static_cast<int>(card.x) - 60; x < static_cast<int>(card.x) + 60; x += 4)
            bright += ScreenPicture::Brightness(picture.At(x, y)) > 150;
    EXPECT_GT(bright, 10);
}

// The bonus badge of a paid-bonus cannon stands clear of the information panel below the
// carousel, at rest and grown into focus.
TEST_F(CannonShopTest, CashCannonBadgeStandsClearOfTheInformationPanel) {
    Open();
    if (HasFatalFailure()) return;
    for (int cash : {11, 12}) {
        SCOPED_TRACE(cash);
        Focus(cash);
        if (HasFatalFailure()) return;
        picture.Shoot("cannon_shop_cash_" + std::to_string(cash));
        engine::Canvas::UpdateAllLayouts();
        engine::GameObject* badge =
            CharacterManager::Instance()->GetUIPlayer(cash)->Find("premium");
        ASSERT_TRUE(badge && badge->activeInHierarchy());
        const engine::Rect info = ScreenPicture::RectOf(Part(manager->Cannon, "Info"));
        const engine::Rect shown = ScreenPicture::RectOf(badge);
        EXPECT_FALSE(ScreenPicture::Overlap(shown, info));
        // Its own face shows at its centre, not the panel's.
        const engine::Vector2 centre = ScreenPicture::Centre(shown);
        const SDL_Color face =
            picture.At(static_cast<int>(centre.x) + 90, static_cast<int>(centre.y));
        const SDL_Color panel = picture.At(static_cast<int>(ScreenPicture::Centre(info).x),
                                           static_cast<int>(info.y + 12));
        EXPECT_NE(face.r * 65536 + face.g * 256 + face.b,
                  panel.r * 65536 + panel.g * 256 + panel.b);
        ScreenPicture::ExpectOneLineInBox(badge->Find("Text"));
    }
}

TEST_F(CannonShopTest, ACannonNotOwnedNeverFires) {
    Open();
    if (HasFatalFailure()) return;
    Focus(2);
    EXPECT_EQ(Carousel()->_currentFocusingCannon, 2);
    EXPECT_EQ(Text("Info/Text_Name"), Label(202));
    EXPECT_EQ(Carousel()->LiveShotCount(), 0);
    EXPECT_EQ(BulletsOut(), 0u);
    // It reads "Locked" on its select button.
    EXPECT_EQ(Part(manager->Cannon, "Button_OK/Text")->GetComponent<engine::Text>()->text,
              Label(TextNo::Locked));
    Seconds(1.0);
    EXPECT_EQ(BulletsOut(), 0u);
    // An owned one does.
    Focus(1);
    EXPECT_GT(BulletsOut(), 0u);
}

TEST_F(CannonShopTest, UnlockButtonsFollowThePriceAndWhatIsLeft) {
    struct Case {
        const char* name;
        std::vector<int> owned;
        int focus;
        std::int64_t goldOverPrice;  // coins minus the price
        bool unlock, unable, maxLabel, centred;
    };
    const std::vector<Case> cases = {
        {"exactly the price", {1, 3}, 3, 0, true, false, false, false},
        {"one coin short", {1, 3}, 3, -1, false, true, false, false},
        {"every coin cannon owned",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         3,
         1000000,
         false,
         true,
         true,
         false},
        {"a cash cannon in focus", {1, 3}, 11, 0, false, false, false, true},
    };
    Open();
    if (HasFatalFailure()) return;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameInfo::account.playerInfo.cannons = c.owned;
        const std::int64_t price = UICannon::UnlockPrice();
        EXPECT_EQ(price, TableManager::GetTblBuyGold(static_cast<int>(c.owned.size())));
        GameInfo::account.set_gold(price + c.goldOverPrice);
        Shop()->RefreshPrice();
        Shop()->RefreshCannon(c.focus);
        EXPECT_EQ(On(manager->Cannon, "Button_Unlock"), c.unlock);
        EXPECT_EQ(On(manager->Cannon, "Button_Unlock_Unable"), c.unable);
        EXPECT_EQ(On(manager->Cannon, "Button_OK_Center"), c.centred);
        EXPECT_EQ(On(manager->Cannon, "Button_OK"), !c.centred);
        if (c.unable) {
            EXPECT_EQ(Text("Button_Unlock_Unable/Text_UnlockPrice"),
                      c.maxLabel ? Label(TextNo::Max)
                                 : Kel_Utils::ExchangeNumberForCoins(static_cast<double>(price)));
        }
    }
}

TEST_F(CannonShopTest, UnlockingGivesOnlyCoinCannonsTheyLackAndGlidesToThem) {
    // A cannon of flag 3 is never on offer, even in the shop order.
    const_cast<TblCharacter*>(TableManager::GetTblCharacter(9))->flag = 3;
    Open();
    if (HasFatalFailure()) return;
    std::vector<int> got;
    for (int round = 0; round < 7; ++round) {
        SCOPED_TRACE(round);
        const std::int64_t price = UICannon::UnlockPrice();
        GameInfo::account.set_gold(price + 7);
        Shop()->RefreshBuyButton();
        ASSERT_TRUE(On(manager->Cannon, "Button_Unlock"));
        trace.clear();
        sounds.clear();
        Tap(Part(manager->Cannon, "Button_Unlock"));
        EXPECT_EQ(GameInfo::GetGold(), 7);
        const std::vector<int>& owned = GameInfo::account.playerInfo.cannons;
        const int c = owned.back();
        got.push_back(c);
        EXPECT_TRUE(c != 9 && c != 11 && c != 12 && c != 1 && c != 3) << c;
        EXPECT_TRUE(Shop()->isMoveRect);
        EXPECT_EQ(AnalyticsCount("currency_inout"), 1);
        EXPECT_EQ(AnalyticsCount("item_inout"), 1);
        EXPECT_TRUE(TraceHas("save"));
        // The carousel glides to the new card, then the shop answers.
        Seconds(3.0);
        EXPECT_FALSE(Shop()->isMoveRect);
        EXPECT_EQ(Carousel()->instPansIndex[static_cast<std::size_t>(Carousel()->selectedPanId)],
                  c);
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), "cannon_get"), sounds.end());
        EXPECT_TRUE(CharacterManager::Instance()->GetUIPlayer(c)->Find("Tank")->activeSelf());
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int>{2, 4, 5, 6, 7, 8, 10}));
    // Nothing is left to unlock: the disabled button reads "MAX" and pressing it spends nothing.
    GameInfo::account.set_gold(10000000);
    Shop()->RefreshCannon(3);
    EXPECT_FALSE(On(manager->Cannon, "Button_Unlock"));
    EXPECT_EQ(Text("Button_Unlock_Unable/Text_UnlockPrice"), Label(TextNo::Max));
    Shop()->OnButton_BuyCannons();
    EXPECT_EQ(GameInfo::GetGold(), 10000000);
}

TEST_F(CannonShopTest, ClosingSelectsTheCentredCannonOnlyWhenOwned) {
    struct Case {
        const char* name;
        int centred;
        int expected;
    };
    for (const Case& c : {Case{"owned", 1, 1}, Case{"not owned", 2, 3}, Case{"cash", 12, 12}}) {
        SCOPED_TRACE(c.name);
        GameInfo::SetCharacterIndex(3);
        Open();
        if (HasFatalFailure()) return;
        Focus(c.centred);
        BattleInfo::Current().useRandomCannonCount = 4;
        Back();
        FinishChange();
        EXPECT_FALSE(manager->Cannon.IsShow());
        EXPECT_EQ(GameInfo::GetCharacterIndex(), c.expected);
        EXPECT_EQ(BattleInfo::Current().useRandomCannonCount, 0);
        // The shots went home to the play layer, the camera back to the lobby.
        EXPECT_EQ(BulletsOut(), 0u);
        for (MnIPools* shot : ObjectPoolManager::Instance()->GetDeactiveObject(kBulletPool))
            EXPECT_EQ(shot->PoolObject()->layer(), BattleLayers::kBullet);
        Seconds(0.5);
        EXPECT_NEAR(engine::Camera::main()->transform().position().y, -0.8f, 1e-3f);
        // Every new cannon has been seen.
        EXPECT_EQ(LocalDataStorage::GetUpdateSelectedCannons(7), 7);
        EXPECT_FALSE(CharacterManager::Instance()->GetUIPlayer(7)->Find("new")->activeSelf());
    }
}

TEST_F(CannonShopTest, SelectButtonPicksTheFocusedCannonAndCloses) {
    Open();
    if (HasFatalFailure()) return;
    Focus(1);
    Tap(Part(manager->Cannon, "Button_OK"));
    EXPECT_TRUE(Shop()->isSelected);
    FinishChange();
    EXPECT_FALSE(manager->Cannon.IsShow());
    EXPECT_EQ(GameInfo::GetCharacterIndex(), 1);
    EXPECT_EQ(AnalyticsCount("item_inout"), 1);
    // A second opening finds the carousel built and centres the new choice.
    Open();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Carousel()->instPansIndex[static_cast<std::size_t>(Carousel()->selectedPanId)], 1);
    EXPECT_FALSE(Shop()->isSelected);
}

TEST_F(CannonShopTest, DraggingStopsTheVolleyAndSnapsToTheNearestCard) {
    Open();
    if (HasFatalFailure()) return;
    UICannonScrolling* carousel = Carousel();
    const int start = carousel->selectedPanId;
    // A finger drags the carousel by about one card to the left.
    const engine::Rect view = ScreenPicture::RectOf(Part(manager->Cannon, "Scroll View"));
    engine::Vector2 at = ScreenPicture::Centre(view);
    feed = [at](engine::InputState& in) { in.PointerDown(at); };
    engine->RunSimulatedFrame();
    for (int i = 0; i < 10; ++i) {
        at.x -= 75.0f;
        feed = [at](engine::InputState& in) { in.PointerMove(at); };
        engine->RunSimulatedFrame();
        EXPECT_TRUE(i == 0 || carousel->isScrolling) << i;
    }
    // Dragging: the focused card holds its fire.
    const std::size_t held = BulletsOut();
    Frames(20);
    EXPECT_LE(BulletsOut(), held);
    feed = [at](engine::InputState& in) { in.PointerUp(at); };
    engine->RunSimulatedFrame();
    EXPECT_FALSE(carousel->isScrolling);
    Seconds(3.0);
    EXPECT_EQ(carousel->selectedPanId, start + 1);
    EXPECT_NEAR(carousel->ContentX(),
                carousel->pansPos[static_cast<std::size_t>(carousel->selectedPanId)], 2.0f);
    EXPECT_EQ(carousel->_currentFocusingCannon, carousel->instPansIndex[start + 1]);
}

TEST_F(CannonShopTest, RandomToggleFlipsTheStoredChoice) {
    LocalDataStorage::set_CannonRandomUse(1);
    Open();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(On(manager->Cannon, "Button_Random/Check"));
    Tap(Part(manager->Cannon, "Button_Random"));
    EXPECT_EQ(LocalDataStorage::CannonRandomUse(), 0);
    EXPECT_TRUE(On(manager->Cannon, "Button_Random/Check"));
    Tap(Part(manager->Cannon, "Button_Random"));
    EXPECT_EQ(LocalDataStorage::CannonRandomUse(), 1);
    EXPECT_FALSE(On(manager->Cannon, "Button_Random/Check"));
}

}  // namespace
}  // namespace screens_test
