// The consent, new-version and review popups of the event-popup chain, driven by taps through
// the interface: what each button does, that each completion runs once, what is saved, which
// pages open; and how each popup looks on a phone (screenshots/screens/*.png).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "data/Settings.h"
#include "services/GDPRManager.h"
#include "services/OpenURL.h"
#include "services/ReviewManager.h"
#include "support/ScreenPicture.h"

namespace screens_test {
namespace {

using test_support::ScreenPicture;

// Each setting gets an address of its own, so a page opened in the trace shows which setting it
// was read from. None carries a query, so any "?..." found after one was added by the code under
// test.
constexpr const char* kStore = "https://store.test/app";
constexpr const char* kPrivacyKorea = "https://site.test/ko/privacy";
constexpr const char* kTermsKorea = "https://site.test/ko/terms";
constexpr const char* kPrivacyRegion = "https://site.test/privacy";
constexpr const char* kTermsRegion = "https://site.test/terms";

// Shared by the popup tests. Urls() and Saves() count lines in the trace and Heard() searches the
// recorded sounds, so each answers for the time since its list was last cleared; a test that loops
// over cases has to clear them itself.
class PopupsTest : public ScreensTest {
protected:
    void SetUp() override {
        LocalDataStorage::Close();
        ScreensTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the code below would go on to use a manager that may not have been set up.
        if (HasFatalFailure()) return;
        // Settings are global to the process. The original is kept whole and put back in TearDown,
        // so the test addresses do not leak into other tests.
        shipped = Settings::Current();
        Settings pages = shipped;
        pages.storePageUrl = kStore;
        pages.privacyUrlKorea = kPrivacyKorea;
        pages.termsUrlKorea = kTermsKorea;
        pages.privacyUrlConsentRegion = kPrivacyRegion;
        pages.termsUrlConsentRegion = kTermsRegion;
        Settings::Set(pages);
        // Sounds are recorded by name. The list grows through the whole test, so a loop that
        // checks Heard() clears it first, or a sound from an earlier case would satisfy the check.
        UIHooks::playOneShot = [this](const std::string& name) { sounds.push_back(name); };
        // The starting country is one for which the legal links open nothing; a test that wants
        // pages sets its own country and EU flag.
        GameInfo::countryCode = "Unknown";
        GameInfo::isEu = false;
        LoadAllScreens();
        // Cleared last, so that whatever loading the screens wrote is not counted by Saves(),
        // Urls() or ScreenLines().
        trace.clear();
    }
    void TearDown() override {
        ScreensTest::TearDown();
        // The base fixture is taken down first, while the test settings still hold; only then are
        // the process-wide values put back.
        Settings::Set(shipped);
        GameInfo::countryCode.clear();
        GameInfo::isEu = false;
        LocalDataStorage::Close();
    }

    // A finger tap on the part, then long enough for any press or closing clip to end (and for
    // the button's one-second lock to pass).
    void TapAndWait(UIEntity& entity, const std::string& path) {
        Tap(Part(entity, path));
        Seconds(1.1);
    }
    // The address the store button should open: the configured page with the package identifier as
    // its query. "?" is right here because kStore has no query yet; an address that has one is
    // joined with "&".
    std::string StorePage() const {
        return std::string(kStore) + "?id=" + Platform::GetPackageIdentifier();
    }
    // Keeps the order of opening and any repeats, so comparing with a list checks which pages
    // opened, in what order, and that none opened twice.
    std::vector<std::string> Urls() const {
        std::vector<std::string> out;
        for (const auto& line : trace)
            if (line["kind"] == "openurl") out.push_back(line["url"].get<std::string>());
        return out;
    }
    int Saves() const {
        int n = 0;
        // The comparison adds 1 or 0. Reading a const JSON object by key requires the key to be
        // present, so each trace line must have a "kind".
        for (const auto& line : trace) n += line["kind"] == "save";
        return n;
    }
    bool Heard(const std::string& sound) const {
        return std::find(sounds.begin(), sounds.end(), sound) != sounds.end();
    }
    bool OnBackKeyStack(UIEntity& entity) const {
        // Entries are matched by the identity of the underlying object, not by name.
        for (const auto& entry : manager->uiEntitiesForEsc)
            if (entry.Get() == entity.uiBase.Get()) return true;
        return false;
    }

    Settings shipped;
    std::vector<std::string> sounds;
};

using Lines = std::vector<std::string>;

// --- Consent ---

TEST_F(PopupsTest, ConsentNeedsBothTicksAndOkDoesNothingWithout) {
    // The taps are made in the order listed; accepted says whether agreement should stand after
    // the last one. For example Terms, Privacy, Terms ends with terms off, so the agree mark must
    // go out again and OK must do nothing.
    struct Case {
        const char* name;
        std::vector<std::string> taps;
        bool accepted;
    };
    const Case cases[] = {
        {"both ticked", {"Button_Terms", "Button_Privacy"}, true},
        {"terms unticked after both", {"Button_Terms", "Button_Privacy", "Button_Terms"}, false},
        {"privacy unticked after both",
         {"Button_Privacy", "Button_Terms", "Button_Privacy"},
         false},
        {"ticked again after unticking",
         {"Button_Terms", "Button_Privacy", "Button_Terms", "Button_Terms"},
         true},
        {"one ticked", {"Button_Privacy"}, false},
        {"nothing ticked", {}, false},
    };
    UIEntity& gdpr = manager->GDPR;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case ends with consent given, by OK or by the agree button, so the flag has to go
        // back to 0 before the next.
        GameInfo::account.playerInfo.gdpr = 0;
        trace.clear();
        int completed = 0;
        // The completion refers to this iteration's counter, so the popup has to be finished with
        // before the iteration ends.
        gdpr.Show([&] { ++completed; });
        Seconds(0.6);
        EXPECT_FALSE(On(gdpr, "Panel/Button_Terms/Check")) << "every show starts unticked";
        EXPECT_FALSE(On(gdpr, "Panel/Button_Accept/Check"));

        for (const std::string& tap : c.taps) TapAndWait(gdpr, "Panel/" + tap);
        // The agree mark follows the two ticks: it is on only while both are on, although the
        // agree button itself has not been touched.
        EXPECT_EQ(On(gdpr, "Panel/Button_Accept/Check"), c.accepted);
        TapAndWait(gdpr, "Panel/Button_OK");

        // The four effects of OK stand or fall together: the popup closes, the flag is set, one
        // save is written and the completion runs once.
        EXPECT_EQ(gdpr.IsShow(), !c.accepted);
        EXPECT_EQ(GameInfo::account.playerInfo.gdpr, c.accepted ? 1 : 0);
        EXPECT_EQ(Saves(), c.accepted ? 1 : 0);
        EXPECT_EQ(completed, c.accepted ? 1 : 0);
        // A refused case leaves the popup open with its completion still pending. Agreeing here
        // closes it, which also lets the next case show it from a closed state.
        if (!c.accepted) {
            // Agreeing to both ticks everything and confirms at once.
            TapAndWait(gdpr, "Panel/Button_Accept");
            EXPECT_FALSE(gdpr.IsShow());
            EXPECT_EQ(completed, 1);
        }
    }
}

TEST_F(PopupsTest, ConsentInTheChainIsSavedOnceAndTheChainGoesOn) {
    // The chain asks this hook whether consent is due. Joined to the real manager, it lets the
    // popup open while the flag is 0 and keeps it shut once the flag is 1.
    UIHooks::canGDPRPopupOpen = [] { return GDPRManager::Instance()->CanGDPRPopupOpen(); };
    GameInfo::account.playerInfo.gdpr = 0;
    int finished = 0;
    UIEntity& gdpr = manager->GDPR;

    manager->SearchingForEventPopupOpen(EventPopupType::Start, false, [&] { ++finished; });
    // No time passes between the call and this check: the chain opens its first due popup within
    // the call itself.
    ASSERT_TRUE(gdpr.IsShow());
    EXPECT_TRUE(Heard("clear"));
    EXPECT_FALSE(OnBackKeyStack(gdpr));
    // The panel waits unseen for the opening clip.
    EXPECT_FLOAT_EQ(Part(gdpr, "Panel")->transform().localScale().x, 0.0f);
    Seconds(0.6);
    EXPECT_FLOAT_EQ(Part(gdpr, "Panel")->transform().localScale().x, 1.0f);

    // Plain Tap, not TapAndWait, so that the OK tap below lands while the popup is still closing.
    Tap(Part(gdpr, "Panel/Button_Accept"));
    // A second confirmation while it closes changes nothing.
    Tap(Part(gdpr, "Panel/Button_OK"));
    Seconds(1.1);
    EXPECT_FALSE(gdpr.IsShow());
    EXPECT_TRUE(On(gdpr, "Panel/Button_Terms/Check"));
    EXPECT_TRUE(On(gdpr, "Panel/Button_Privacy/Check"));
    EXPECT_EQ(GameInfo::account.playerInfo.gdpr, 1);
    EXPECT_EQ(Saves(), 1);
    EXPECT_EQ(finished, 1) << "nothing else is due: the chain ran to its end";
    // The whole list is compared, so any other screen the chain had shown or hidden would fail
    // here too.
    EXPECT_EQ(ScreenLines(), (Lines{"GDPR:show", "GDPR:hide"}));

    // Consent given: the next lobby visit asks no more.
    manager->SearchingForEventPopupOpen(EventPopupType::Start, false, [&] { ++finished; });
    EXPECT_FALSE(gdpr.IsShow());
    // With nothing to show, the chain runs its completion inside the call, with no frames in
    // between.
    EXPECT_EQ(finished, 2);
}

TEST_F(PopupsTest, ConsentLinksOpenTheLegalPagesOfTheCountry) {
    struct Case {
        const char* country;
        bool isEu;
        Lines pages;  // privacy, then terms
    };
    const Case cases[] = {
        {"Unknown", false, {}},
        {"US", false, {}},
        {"KR", false, {kPrivacyKorea, std::string(kTermsKorea) + "?closebtn=off"}},
        {"DE", true, {kPrivacyRegion, kTermsRegion}},
    };
    UIEntity& gdpr = manager->GDPR;
    // Shown once and kept open through all the cases, so the pages must be chosen from the country
    // at the moment of the tap, not when the popup opened.
    gdpr.Show(UIAction{});
    Seconds(0.6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        GameInfo::countryCode = c.country;
        GameInfo::isEu = c.isEu;
        trace.clear();
        // Button_Private and Button_Term open pages; the similarly named Button_Privacy and
        // Button_Terms are the ticks. Privacy is tapped first because the expected lists hold it
        // first.
        TapAndWait(gdpr, "Panel/Button_Private");
        TapAndWait(gdpr, "Panel/Button_Term");
        EXPECT_EQ(Urls(), c.pages);
        EXPECT_TRUE(gdpr.IsShow());
        EXPECT_FALSE(On(gdpr, "Panel/Button_Accept/Check")) << "reading is not agreeing";
    }
}

TEST_F(PopupsTest, BackKeyLeavesConsentAndReviewOpen) {
    for (UIEntity* entity : {&manager->GDPR, &manager->Review}) {
        SCOPED_TRACE(entity->name);
        int completed = 0;
        entity->Show([&] { ++completed; });
        Seconds(0.6);
        Back();
        Seconds(0.6);
        EXPECT_TRUE(entity->IsShow());
        EXPECT_TRUE(manager->Close.IsShow()) << "with nothing on the stack, back offers quitting";
        Back();
        Seconds(0.6);
        EXPECT_FALSE(manager->Close.IsShow());
        EXPECT_TRUE(entity->IsShow());
        EXPECT_EQ(completed, 0);
        // The back key cannot close these two and their buttons would run the completion, so the
        // object is switched off directly before the next popup takes its turn.
        entity->gameObject()->SetActive(false);
    }
}

// --- New version ---

TEST_F(PopupsTest, UpdateClosesByItsButtonsOrTheBackKeyAndTheChainGoesOn) {
    struct Case {
        const char* name;
        const char* button;  // none: the back key
        bool opensStore;
    };
    const Case cases[] = {
        {"update", "Panel/Box1/Button_Yes", true},
        {"later", "Panel/Box1/Button_No", false},
        {"back key", nullptr, false},
    };
    // The pair tells a numeric comparison from a textual one. Compared as text "1.0.10" sorts
    // before "1.0.9", as '1' comes before '9', and no update would be seen; compared part by part
    // 10 is greater than 9 and the popup is due.
    UpdateManager::SetInstalledVersion("1.0.9");
    GameInfo::configInfo.version.androidVersion = "1.0.10";
    UIEntity& update = manager->Update;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The update manager outlives a case and remembers that its popup was opened, so the flag
        // is cleared to let every case begin alike.
        UpdateManager::Instance()->isUpdatePopupOpened = false;
        trace.clear();
        sounds.clear();
        int finished = 0;
        manager->SearchingForEventPopupOpen(EventPopupType::Start, false, [&] { ++finished; });
        ASSERT_TRUE(update.IsShow());
        EXPECT_TRUE(Heard("popup"));
        EXPECT_TRUE(OnBackKeyStack(update));
        Seconds(0.6);

        // No wait follows the answer, so the extra tap below arrives during the closing. In the
        // "later" case that is the same button twice, and the completion must still run only once.
        if (c.button)
            Tap(Part(update, c.button));
        else
            Back();
        // The other button while it closes changes nothing.
        Tap(Part(update, "Panel/Box1/Button_No"));
        Seconds(1.1);

        EXPECT_FALSE(update.IsShow());
        EXPECT_FALSE(OnBackKeyStack(update));
        EXPECT_EQ(Urls(), c.opensStore ? Lines{StorePage()} : Lines{});
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(manager->Close.IsShow()) << "the back key closed the popup, nothing else";
    }
}

// --- Review ---

TEST_F(PopupsTest, ReviewYesGoesToTheStoreForGoodNotNowOnlyCloses) {
    // withCompletion set to false passes an empty action into the chain, so closing the popup must
    // also work when there is nothing to call at the end.
    struct Case {
        const char* name;
        const char* button;
        bool withCompletion;
        bool goesToStore;
    };
    const Case cases[] = {
        {"yes", "Panel/Box1/Button_YesILoveIt", true, true},
        {"not now", "Panel/Box1/Button_NotNoew", true, false},
        {"not now, no finishing function", "Panel/Box1/Button_NotNoew", false, false},
    };
    // The hook says yes outright, so the conditions for asking play no part in this test.
    UIHooks::canReviewPopupOpen = [] { return true; };
    // A level that differs from the flag's reset value: the flag goes from 0 to 21 as the popup
    // opens, which shows that the player's level is what gets recorded.
    GameInfo::account.playerInfo.level = 21;
    UIEntity& review = manager->Review;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The "yes" case stores 1 here. Without the reset the "not now" cases would read that 1
        // and seem to have gone to the store.
        LocalDataStorage::set_ReviewOpen(0);
        ReviewManager::Instance()->SetReviewPopupFlag(0);
        trace.clear();
        sounds.clear();
        int finished = 0;
        manager->SearchingForEventPopupOpen(
            EventPopupType::Review, false,
            c.withCompletion ? UIAction([&] { ++finished; }) : UIAction());
        ASSERT_TRUE(review.IsShow());
        EXPECT_EQ(ReviewManager::Instance()->GetReviewPopupFlag(), 21);
        EXPECT_TRUE(Heard("popup"));
        EXPECT_FALSE(OnBackKeyStack(review));
        Seconds(0.6);

        // Only this first tap may count. After "not now", the later tap on yes must neither open
        // the store nor set ReviewOpen; after "yes", the repeated tap must not open the page a
        // second time.
        Tap(Part(review, c.button));
        // The other button while it closes changes nothing.
        Tap(Part(review, "Panel/Box1/Button_NotNoew"));
        Tap(Part(review, "Panel/Box1/Button_YesILoveIt"));
        Seconds(1.1);

        EXPECT_FALSE(review.IsShow());
        EXPECT_EQ(LocalDataStorage::ReviewOpen(), c.goesToStore ? 1 : 0);
        EXPECT_EQ(Urls(), c.goesToStore ? Lines{StorePage()} : Lines{});
        EXPECT_EQ(finished, c.withCompletion ? 1 : 0);
    }
}

TEST(OpenURL, AnEmptyPageOpensNothing) {
    std::vector<nlohmann::ordered_json> lines;
    // The tap refers to the local list, so it is taken off again before the test returns. The
    // checks between are EXPECTs, which carry on after a failure, so the settings and the tap are
    // restored either way.
    engine::Trace::SetTap([&](const nlohmann::ordered_json& line) { lines.push_back(line); });
    const Settings shipped = Settings::Current();
    Settings none = shipped;
    none.storePageUrl.clear();
    Settings::Set(none);
    EXPECT_EQ(Platform::GetStorePageUrl(), "");
    Platform::OpenStorePage();
    Platform::OpenURL(Platform::AddQuery("", "closebtn", "off"));
    EXPECT_TRUE(lines.empty());
    // An address that already has a query is extended with "&": "?x=1" with id and b becomes
    // "?x=1&id=b".
    EXPECT_EQ(Platform::AddQuery("https://a.test/p?x=1", "id", "b"), "https://a.test/p?x=1&id=b");
    Settings::Set(shipped);
    engine::Trace::SetTap(nullptr);
}

// --- As the player sees them ---

class PopupShotsTest : public PopupsTest {
protected:
    void SetUp() override {
        PopupsTest::SetUp();
        if (HasFatalFailure()) return;
        picture.Build(*engine, "screens", 0.6);
        if (HasFatalFailure()) return;
        // Title, menu and the coin and life bar are shown before any popup, so the pictures have a
        // lobby behind them.
        manager->Title.Show();
        manager->Menu.Show();
        manager->CoinLife.Show();
    }
    engine::Rect RectOf(UIEntity& entity, const std::string& path) {
        return ScreenPicture::RectOf(Part(entity, path));
    }
    void ExpectLaidOut(UIEntity& entity, const std::vector<std::string>& parts) {
        ScreenPicture::ExpectLaidOut(entity.gameObject(), parts);
    }

    ScreenPicture picture;
};

TEST_F(PopupShotsTest, ConsentPopup) {
    UIEntity& gdpr = manager->GDPR;
    gdpr.Show(UIAction{});
    Seconds(0.6);
    // One tick only, so the picture holds a ticked and an unticked box side by side.
    Tap(Part(gdpr, "Panel/Button_Terms"));
    picture.Shoot("consent_popup");
    ExpectLaidOut(gdpr, {"Panel/Title", "Panel/Message", "Panel/Button_Terms", "Panel/Button_Term",
                         "Panel/Button_Privacy", "Panel/Button_Private", "Panel/Button_Accept",
                         "Panel/Button_OK"});
    // Top to bottom: message, terms, privacy, agree to both, OK.
    const float message = ScreenPicture::Centre(RectOf(gdpr, "Panel/Message")).y;
    const float terms = ScreenPicture::Centre(RectOf(gdpr, "Panel/Button_Term")).y;
    const float privacy = ScreenPicture::Centre(RectOf(gdpr, "Panel/Button_Private")).y;
    const float accept = ScreenPicture::Centre(RectOf(gdpr, "Panel/Button_Accept")).y;
    const float ok = ScreenPicture::Centre(RectOf(gdpr, "Panel/Button_OK")).y;
    // y grows upwards, so the part higher on the screen has the greater value.
    EXPECT_GT(message, terms);
    EXPECT_GT(terms, privacy);
    EXPECT_GT(privacy, accept);
    EXPECT_GT(accept, ok);
    const engine::Rect okRect = RectOf(gdpr, "Panel/Button_OK");
    // The colour is read near the left end at half height, on the button's face. Two channels are
    // compared instead of an exact colour, so small changes of shade do not break the test.
    const SDL_Color okFace = picture.At({okRect.x + 40, okRect.y + okRect.height / 2});
    EXPECT_GT(okFace.g, okFace.r) << "green OK";
    const engine::Rect acceptRect = RectOf(gdpr, "Panel/Button_Accept");
    const SDL_Color acceptFace =
        picture.At({acceptRect.x + acceptRect.width - 60, acceptRect.y + acceptRect.height / 2});
    EXPECT_GT(acceptFace.r, acceptFace.b) << "orange agree button";
}

TEST_F(PopupShotsTest, UpdatePopup) {
    UIEntity& update = manager->Update;
    // Shown directly, not through the chain, so neither the versions nor the opened flag matters
    // here.
    update.Show(UICustomData{}, UIAction{});
    picture.Shoot("update_popup");
    ExpectLaidOut(update, {"Panel/Box1/Title", "Panel/Box1/Button_No", "Panel/Box1/Button_Yes"});
    const engine::Rect yes = RectOf(update, "Panel/Box1/Button_Yes");
    const engine::Rect no = RectOf(update, "Panel/Box1/Button_No");
    EXPECT_FLOAT_EQ(yes.y, no.y);
    EXPECT_LT(no.x, yes.x) << "the offer on the right, where the thumb rests";
}

TEST_F(PopupShotsTest, ReviewPopup) {
    UIEntity& review = manager->Review;
    review.Show(UIAction{});
    picture.Shoot("review_popup");
    ExpectLaidOut(
        review, {"Panel/Box1/Title", "Panel/Box1/Button_NotNoew", "Panel/Box1/Button_YesILoveIt"});
    const engine::Rect yes = RectOf(review, "Panel/Box1/Button_YesILoveIt");
    const SDL_Color yesFace = picture.At({yes.x + 40, yes.y + yes.height / 2});
    EXPECT_GT(yesFace.g, yesFace.r) << "green yes";
}

}  // namespace
}  // namespace screens_test
