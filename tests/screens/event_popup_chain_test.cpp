// The chain of event popups the lobby and a cleared level go through, with stand-in popups
// that record how they were opened and finish when the test says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "data/tables/TblBgAchievement.h"

namespace screens_test {
namespace {

using Lines = std::vector<std::string>;

// Seven popups of the chain are replaced by RecordingScreen fakes and the test plays the player.
// SearchingForEventPopupOpen shows a popup, Showing() names it, and CloseShowing() finishes it,
// which runs the completion the chain handed over and so brings up the next due popup. What is due
// is set through UIHooks, GameInfo and the rows below.
class EventPopupChainTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        for (UIEntity* entity :
             {&manager->GDPR, &manager->Account, &manager->Update, &manager->CoinCollect,
              &manager->SkinInfo, &manager->Reward, &manager->Review})
            fakes.push_back(Fake(*entity));
        // With only skin 1 owned, backgrounds 2 and 3 are both due. Tests that want no background
        // card set the skins to {1, 2, 3}.
        GameInfo::account.playerInfo.skins = {1};
        // Backgrounds 2 and 3 have goals the player has reached; the others are out of reach.
        rows.resize(16);
        for (int i = 0; i < 16; ++i) {
            rows[i].backgroundIndex = i;
            rows[i].condition = (i == 2 || i == 3) ? 0 : 1000000000;
        }
        // The lookup hands out pointers into `rows`, so the vector must keep its size from here
        // on. An index outside 0 to 15 has no row.
        AchievementManager::SetBgAchievementLookup(
            [this](int index) { return index >= 0 && index < 16 ? &rows[index] : nullptr; });
        trace.clear();
    }

    // The cast is unchecked: it holds only for the entities that SetUp() passed to Fake().
    RecordingScreen* FakeOf(UIEntity& entity) {
        return static_cast<RecordingScreen*>(entity.uiBase.Get());
    }
    // The popup the chain shows now (the test plays the player and closes it).
    std::string Showing() {
        // Two popups open at once give a joined name such as "Update+Reward", which fails a
        // comparison with a single name. An empty string means that none is open.
        std::string out;
        for (UIEntity* entity : manager->uiEntites)
            if (entity->IsShow()) out += (out.empty() ? "" : "+") + entity->name;
        return out;
    }
    // Returns after the first popup: finishing it can open the next one at once, and going on with
    // the loop would close that too.
    void CloseShowing() {
        for (UIEntity* entity : manager->uiEntites)
            if (entity->IsShow()) {
                // The skin has to be owned before Finish(), because the chain looks for the next
                // earned background from there and would find this one again.
                auto* fake = FakeOf(*entity);
                // A background reward is granted when its card shows.
                if (entity == &manager->SkinInfo)
                    GameInfo::account.playerInfo.skins.push_back(fake->calls.back().data);
                fake->Finish();
                return;
            }
        ADD_FAILURE() << "no popup to close";
    }

    std::vector<RecordingScreen*> fakes;
    std::vector<TblBgAchievement> rows;
    int finished = 0;
    UIAction Finished() {
        return [this] { ++finished; };
    }
};

TEST_F(EventPopupChainTest, NothingDueShowsNothingAndWaitsForNothing) {
    GameInfo::account.playerInfo.skins = {1, 2, 3};
    manager->SearchingForEventPopupOpen(EventPopupType::Start, false, Finished());
    EXPECT_EQ(Showing(), "");
    EXPECT_EQ(finished, 1) << "the chain ended at once";
    // The stored finishing function is let go when the chain ends, so a later search can't run it
    // a second time.
    EXPECT_FALSE(manager->OnSearchingFinished);
    EXPECT_TRUE(ScreenLines().empty());
    for (RecordingScreen* fake : fakes) EXPECT_TRUE(fake->calls.empty());
}

TEST_F(EventPopupChainTest, EveryDueStepShowsItsPopupInOrder) {
    GameInfo::account.playerInfo.skins = {1, 2, 3};
    UIHooks::canGDPRPopupOpen = [] { return true; };
    GameInfo::isDifferentAccount = true;
    GameInfo::configInfo.version.androidVersion = "9.0.0";
    UIHooks::canOfflineGetCoinPopupOpen = [] { return true; };
    int gifts = 2;
    // Asking counts down: the answers are true, true, false, so two gift popups follow each other.
    UIHooks::canInBoxPopupOpen = [&] { return gifts-- > 0; };
    UIHooks::canReviewPopupOpen = [] { return true; };

    manager->SearchingForEventPopupOpen(EventPopupType::Start, false, Finished());
    Lines shown;
    // The limit of 10 keeps a chain that never ends from hanging the test.
    for (int i = 0; i < 10 && !Showing().empty(); ++i) {
        shown.push_back(Showing());
        // Each answer changes while its popup is still open, because closing carries the chain on
        // within the same call.
        if (Showing() == "Account") GameInfo::isDifferentAccount = false;
        if (Showing() == "CoinCollect") UIHooks::canOfflineGetCoinPopupOpen = nullptr;
        if (Showing() == "GDPR") UIHooks::canGDPRPopupOpen = nullptr;
        CloseShowing();
    }
    EXPECT_EQ(shown,
              (Lines{"GDPR", "Account", "Update", "CoinCollect", "Reward", "Reward", "Review"}));
    EXPECT_EQ(finished, 1) << "the review popup ran the finishing function as its completion";
    EXPECT_FALSE(manager->OnSearchingFinished);

    // Each popup was opened with the form its screen takes.
    auto call = [&](UIEntity& e) { return FakeOf(e)->calls.at(0); };
    // hasData tells the two ways of opening apart: with a value for the screen, or with a
    // completion alone. at(0) throws if the popup was never opened.
    EXPECT_FALSE(call(manager->GDPR).hasData);
    EXPECT_FALSE(call(manager->Account).hasData);
    EXPECT_TRUE(call(manager->Update).hasData);
    EXPECT_TRUE(call(manager->CoinCollect).hasData);
    EXPECT_TRUE(call(manager->Reward).hasData);
    EXPECT_FALSE(call(manager->Review).hasData);
    // The completion is what resumes the chain; a popup opened without one would be its end.
    for (UIEntity* e : {&manager->GDPR, &manager->Account, &manager->Update, &manager->CoinCollect,
                        &manager->Reward, &manager->Review})
        EXPECT_TRUE(call(*e).hasCompletion) << e->name;
}

TEST_F(EventPopupChainTest, AnUpdateIsOfferedOncePerRun) {
    GameInfo::account.playerInfo.skins = {1, 2, 3};
    // Compared as text, "1.0.10" would sort before "1.0.9" and no update would be offered;
    // compared as numbers, 9 is less than 10.
    UpdateManager::SetInstalledVersion("1.0.9");
    GameInfo::configInfo.version.androidVersion = "1.0.10";

    manager->SearchingForEventPopupOpen(EventPopupType::Start, false);
    EXPECT_EQ(Showing(), "Update");
    EXPECT_TRUE(UpdateManager::Instance()->isUpdatePopupOpened);
    CloseShowing();
    EXPECT_EQ(Showing(), "");

    // The next lobby visit does not offer it again.
    manager->SearchingForEventPopupOpen(EventPopupType::Start, false, Finished());
    EXPECT_EQ(Showing(), "");
    // The first search was given no finishing function, so this one run comes from the second
    // search.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(FakeOf(manager->Update)->calls.size(), 1u);
    EXPECT_EQ(ScreenLines(), (Lines{"Update:show", "Update:hide"}));
}

TEST_F(EventPopupChainTest, TwoBackgroundRewardsAfterAClearShowOneAfterTheOther) {
    // The gift is due once, and only when no popup is open, so it can't cover a background card.
    UIHooks::canInBoxPopupOpen = [this] {
        return Showing().empty() && FakeOf(manager->Reward)->calls.empty();
    };
    UIHooks::canReviewPopupOpen = [this] { return FakeOf(manager->Review)->calls.empty(); };

    manager->SearchingForEventPopupOpen(EventPopupType::OfflineGold, false);
    Lines shown;
    std::vector<int> backgrounds;
    for (int i = 0; i < 10 && !Showing().empty(); ++i) {
        shown.push_back(Showing());
        // The index is read before closing, since closing may open the next card and add another
        // call to the same fake.
        if (Showing() == "SkinInfo")
            backgrounds.push_back(FakeOf(manager->SkinInfo)->calls.back().data);
        CloseShowing();
    }
    EXPECT_EQ(shown, (Lines{"SkinInfo", "SkinInfo", "Reward", "Review"}));
    EXPECT_EQ(backgrounds, (std::vector<int>{3, 2})) << "the highest earned first";
    EXPECT_TRUE(AchievementManager::Instance()->GetWaiting().empty());
    // The skins grow from {1} to {1, 3} and then {1, 3, 2}, in the order the cards were closed.
    EXPECT_EQ(GameInfo::account.playerInfo.skins, (std::vector<int>{1, 3, 2}));
}

TEST_F(EventPopupChainTest, AloneAsksOnlyForTheBackgroundReward) {
    UIHooks::canInBoxPopupOpen = [] { return true; };
    UIHooks::canReviewPopupOpen = [] { return true; };

    // An upgrade that earns a background shows its card; the chain goes on after it.
    GameInfo::account.playerInfo.skins = {1, 2};
    manager->SearchingForEventPopupOpen(EventPopupType::BgAchievement, true, Finished());
    EXPECT_EQ(Showing(), "SkinInfo");
    EXPECT_EQ(FakeOf(manager->SkinInfo)->calls.back().data, 3);

    // With nothing earned the search stops at that step.
    GameInfo::account.playerInfo.skins = {1, 2, 3};
    // Hidden without Finish(), so the completion of the first card doesn't run and the first chain
    // goes no further.
    FakeOf(manager->SkinInfo)->gameObject()->SetActive(false);
    finished = 0;
    manager->SearchingForEventPopupOpen(EventPopupType::BgAchievement, true, Finished());
    EXPECT_EQ(Showing(), "");
    EXPECT_EQ(finished, 1);
    // Both hooks still answer true, so the empty call lists show that the search ended before
    // those steps.
    EXPECT_TRUE(FakeOf(manager->Reward)->calls.empty());
    EXPECT_TRUE(FakeOf(manager->Review)->calls.empty());
}

TEST_F(EventPopupChainTest, AStepWhoseScreenDidNotLoadIsPassedOver) {
    GameInfo::account.playerInfo.skins = {1, 2, 3};
    UIEntity& gdpr = manager->GDPR;
    gdpr.uiBase->gameObject()->GetScene().Destroy(gdpr.uiBase->gameObject());
    // A frame has to pass before the destroyed screen counts as not loaded.
    Frames(1);
    ASSERT_FALSE(gdpr.IsLoaded());
    UIHooks::canGDPRPopupOpen = [] { return true; };
    GameInfo::isDifferentAccount = true;

    manager->SearchingForEventPopupOpen(EventPopupType::Start, false);
    // GDPR is due too, so seeing Account means the step was skipped and the search went on.
    EXPECT_EQ(Showing(), "Account");
}

TEST(UpdateManagerVersions, ComparedPartByPart) {
    struct Case {
        const char* installed;
        const char* configured;
        int expected;
    };
    // The first part that differs decides: "2.0" is above "1.99.99". A missing part counts as
    // zero, so "1.1" equals "1.1.0", and "1.x.2" is below "1.0.3" because the unreadable part
    // doesn't put it ahead.
    const Case cases[] = {
        {"1.0.9", "1.0.10", -1}, {"1.0.10", "1.0.9", 1}, {"1.0.10", "1.1.0", -1},
        {"1.0.9", "1.1", -1},    {"1.1", "1.1.0", 0},    {"2.0", "1.99.99", 1},
        {"1.2.10", "1.2.10", 0}, {"", "0.0.1", -1},      {"1.x.2", "1.0.3", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateManager::CompareVersions(c.installed, c.configured), c.expected)
            << c.installed << " vs " << c.configured;
}

}  // namespace
}  // namespace screens_test
