/*
 * Exercises how BackGroundManager loads a background by its table index, swaps the one in play and
 * keeps the interface previews. A test asks the manager for something, lets Settle finish the
 * pending loads and then reads the scene, the completion counters and the loader's request count.
 * The background in play sits in a slot owned by the fixture, which the manager reaches through
 * two static callbacks, so both sides see the same object. The profile's backgroundIndex is
 * separate state that the tests move by hand, as a caller would.
 */
#include <gtest/gtest.h>

#include "PresentationFixture.h"
#include "flow/presentation/BackGround.h"
#include "flow/presentation/SoundManager.h"
#include "framework/ResourcesLoader.h"

using namespace presentation_test;

namespace {

// The children carry the part names BackGround looks up; each one left out would be logged as an
// error. They have no positions because no test here checks placement.
nlohmann::json Background(const std::string& name) {
    return {{"name", name},
            {"children",
             {{{"name", "floor"}},
              {{"name", "Shadow"}},
              {{"name", "backcolor"}},
              {{"name", "Wall_L"}},
              {{"name", "Wall_R"}},
              {{"name", "BallSpawnPosition"}},
              {{"name", "charSpawnPosition"}}}}};
}

class BackGroundManagerTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        // For i = 2 the row's resourcesPath and resourcesName lead to the template
        // Prefabs/BackGround/BG_2, and uiResourcesName to the preview Prefabs/UI/UI_Skin/UI_BG_2.
        for (int i = 1; i <= 3; ++i) {
            const std::string name = "BG_" + std::to_string(i);
            WriteTemplate("Prefabs/BackGround/" + name, Background(name));
            WriteTemplate("Prefabs/UI/UI_Skin/UI_" + name, {{"name", "UI_" + name}});
            rows.push_back({{"index", i},
                            {"resourcesPath", "BackGround"},
                            {"resourcesName", name},
                            {"uiResourcesName", "UI_" + name}});
        }
        // Background 4's templates are missing.
        rows.push_back({{"index", 4},
                        {"resourcesPath", "BackGround"},
                        {"resourcesName", "BG_4"},
                        {"uiResourcesName", "UI_BG_4"}});
        TableManager::tblBackGroundReader = LoadTable<TblBackGroundReader>(rows);
        manager = BackGroundManager::Instance();
        // The battle record's slot, as the battle layer installs it.
        BackGroundManager::getBattleBackground = [this] { return battleBackground.Get(); };
        // Both callbacks capture this, so they are valid only while this fixture object lives;
        // SetUp installs a new pair for each test.
        BackGroundManager::setBattleBackground = [this](BackGround* b) { battleBackground = b; };
    }

    // The play-field backgrounds in the scene, by object name.
    std::vector<std::string> PlayBackgrounds() const {
        std::vector<std::string> names;
        // Backgrounds are loaded switched off, so the search asks for inactive objects too.
        // IsAlive leaves out those already destroyed but still listed.
        for (BackGround* b : engine->GetScene().FindObjectsOfType<BackGround>(true))
            if (b->IsAlive()) names.push_back(b->gameObject()->name());
        return names;
    }
    // The intro's load: background `index` becomes the battle's.
    void StartWith(int index) {
        GameInfo::account.playerInfo.backgroundIndex = index;
        manager->LoadBackgroundAsync(index, {});
        Settle();
        // Must come after Settle: the load never completes inside the call, so reading
        // GetBackGround earlier would not give the new background.
        battleBackground = manager->GetBackGround();
    }

    // Kept as a member so that a test can drop a row and build the table again.
    nlohmann::json rows = nlohmann::json::array();
    BackGroundManager* manager = nullptr;
    engine::Ref<BackGround> battleBackground;
};

// One counter serves both requests: index 2 raises it to 1, and index 9, which has no row, must
// leave it there. A caller therefore gets no completion for an unknown index, only one logged
// error, and the background loaded before stays current.
TEST_F(BackGroundManagerTest, LoadsUnderTheFolderSwitchedOffAndAMissingRecordLoadsNothing) {
    int done = 0;
    manager->LoadBackgroundAsync(2, [&] { ++done; });
    EXPECT_EQ(done, 0) << "never inside the call";
    Settle();
    EXPECT_EQ(done, 1);
    BackGround* bg = manager->GetBackGround();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->gameObject()->name(), "BG_2");
    EXPECT_EQ(bg->gameObject()->parent(), manager->GetParent());
    EXPECT_EQ(manager->GetParent()->name(), "BackGrounds");
    EXPECT_FALSE(bg->gameObject()->activeSelf());

    const int requested = ResourcesLoader::Instance()->resourcesTotalCount;
    manager->LoadBackgroundAsync(9, [&] { ++done; });
    Settle();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(ResourcesLoader::Instance()->resourcesTotalCount, requested);
    EXPECT_EQ(ErrorsWith("[BackGroundManager] Can't find a background.  backgroundIndex : 9"), 1);
    EXPECT_EQ(manager->GetBackGround(), bg);
}

// Unlike a load, this completion arrives inside the call. The count is checked again after Settle
// to catch a second, late one.
TEST_F(BackGroundManagerTest, ChangeToTheProfilesBackgroundCompletesAtOnceAndLoadsNothing) {
    StartWith(1);
    const int requested = ResourcesLoader::Instance()->resourcesTotalCount;
    int done = 0;
    manager->ChangeToBackground(1, [&] { ++done; });
    EXPECT_EQ(done, 1);
    Settle();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(ResourcesLoader::Instance()->resourcesTotalCount, requested);
    EXPECT_EQ(PlayBackgrounds(), std::vector<std::string>{"BG_1"});
}

// Index 4 has a row but no template, so the change begins and then fails without a completion. The
// change to 3 that follows shows that a failed change does not block the next one.
TEST_F(BackGroundManagerTest, ChangeLoadsTheNewOneBeforeDestroyingTheOld) {
    StartWith(1);
    BackGround* old = battleBackground.Get();
    int done = 0;
    manager->ChangeToBackground(4, [&] { ++done; });
    Settle();
    EXPECT_EQ(done, 0) << "background 4 never loads";
    EXPECT_TRUE(battleBackground.Get() == old) << "so the old one stays in play";
    // Comparing the whole list also catches a leftover object, which a look at the slot alone
    // would miss.
    EXPECT_EQ(PlayBackgrounds(), std::vector<std::string>{"BG_1"});

    manager->ChangeToBackground(3, [&] { ++done; });
    Settle();
    EXPECT_EQ(done, 1);
    ASSERT_NE(battleBackground.Get(), nullptr);
    EXPECT_EQ(battleBackground->gameObject()->name(), "BG_3");
    EXPECT_TRUE(battleBackground->gameObject()->activeSelf()) << "switched on";
    EXPECT_EQ(manager->GetBackGround(), battleBackground.Get());
    EXPECT_EQ(PlayBackgrounds(), std::vector<std::string>{"BG_3"}) << "exactly one in play";
    EXPECT_EQ(GameInfo::GetBackgroundIndex(), 1) << "the caller updates the profile";
}

// The second change is asked for while the first is still loading. Neither completion may be
// dropped, and both BG_1 and BG_2 must be gone at the end.
TEST_F(BackGroundManagerTest, ChangesAskedTogetherEachCompleteOnceAndTheLastLoadedStays) {
    StartWith(1);
    int done2 = 0, done3 = 0;
    manager->ChangeToBackground(2, [&] { ++done2; });
    manager->ChangeToBackground(3, [&] { ++done3; });
    Settle();
    EXPECT_EQ(done2, 1);
    EXPECT_EQ(done3, 1);
    EXPECT_EQ(PlayBackgrounds(), std::vector<std::string>{"BG_3"});
    EXPECT_EQ(battleBackground->gameObject()->name(), "BG_3");

    int linked = 0;
    // Brings the profile in line with what is on screen. The account-linked change takes no index
    // and ends with BG_1 in play.
    GameInfo::account.playerInfo.backgroundIndex = 3;
    manager->ChangeToBackgroundForAccountLinked([&] { ++linked; });
    Settle();
    EXPECT_EQ(linked, 1);
    EXPECT_EQ(PlayBackgrounds(), std::vector<std::string>{"BG_1"});
}

// With both callbacks cleared the manager has to remember by itself what is in play. Two changes
// in a row show it: losing track after the first would leave a second name in the list.
TEST_F(BackGroundManagerTest, WithoutABattleSlotTheManagerKeepsTheBackgroundInPlay) {
    BackGroundManager::getBattleBackground = nullptr;
    BackGroundManager::setBattleBackground = nullptr;
    GameInfo::account.playerInfo.backgroundIndex = 1;
    manager->LoadBackgroundAsync(1, {});
    Settle();
    manager->ChangeToBackground(2, {});
    Settle();
    manager->ChangeToBackground(3, {});
    Settle();
    EXPECT_EQ(PlayBackgrounds(), std::vector<std::string>{"BG_3"});
    EXPECT_EQ(manager->GetBackGroundInPlay(), manager->GetBackGround());
}

// A background switch is joined by counting completions: the background itself and its four
// burst sounds here (the ball images and effect pools add theirs elsewhere). Every switch must
// deliver exactly its count, also when sounds are shared between sizes and backgrounds.
TEST_F(BackGroundManagerTest, EachSwitchDeliversItsBackgroundAndFourSoundCompletions) {
    for (const char* name : {"pop_s", "pop_m", "pop_l", "pop_x", "pop2_s"}) WriteSound(name, 0.1);
    StartWith(1);
    SoundManager* sound = SoundManager::Instance();
    // The intro's, with no completion: one sound for all four sizes.
    for (int i = 0; i < 4; ++i) sound->LoadSoundAsyncToBall("pop_s", i, {});
    Settle();

    // Column i is the sound for size i. The first row goes with background 2 and the second with
    // background 3, since target starts at 2 and rises by one per row.
    const std::vector<std::vector<const char*>> switches = {
        {"pop2_s", "pop2_s", "pop2_s", "pop2_s"},  // one new sound shared by every size
        {"pop_s", "pop_m", "pop_l", "pop_x"},      // one loaded, three new
    };
    int target = 2;
    for (const auto& sounds : switches) {
        // Captured by reference and gone at the end of the pass, so Settle has to bring in every
        // completion before then.
        int count = 0;
        manager->ChangeToBackground(target, [&] { ++count; });
        for (int i = 0; i < 4; ++i) sound->LoadSoundAsyncToBall(sounds[i], i, [&] { ++count; });
        Settle();
        // One background plus four sounds makes 5. With fewer, code that waits for the count would
        // wait forever; with more, it would go on too early.
        EXPECT_EQ(count, 5) << "switch to " << target;
        // Moves the profile as a caller does, so the next switch starts from the background now
        // showing.
        GameInfo::account.playerInfo.backgroundIndex = target;
        ++target;
    }
    EXPECT_EQ(PlayBackgrounds(), std::vector<std::string>{"BG_3"});
}

TEST_F(BackGroundManagerTest, PreviewsLoadForEveryRecordAndCompleteOnceAllAreIn) {
    rows.erase(rows.size() - 1);  // background 4, whose preview is missing
    // The reader was built from the four earlier rows, so it has to be built again for the removal
    // to count.
    TableManager::tblBackGroundReader = LoadTable<TblBackGroundReader>(rows);
    int done = 0, second = 0;
    manager->LoadUIBackgroundAsync([&] { ++done; });
    manager->LoadUIBackgroundAsync([&] { ++second; });  // while loading: waits for the same loads
    // Null until the loads are in, so code that asks early has to cope with it.
    EXPECT_EQ(manager->GetUIBackground(1), nullptr);
    Settle();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(second, 1);
    for (int i = 1; i <= 3; ++i) {
        engine::GameObject* preview = manager->GetUIBackground(i);
        ASSERT_NE(preview, nullptr) << i;
        EXPECT_EQ(preview->name(), "UI_BG_" + std::to_string(i));
        EXPECT_FALSE(preview->activeSelf());
    }
    EXPECT_EQ(manager->GetUIBackground(4), nullptr);
    EXPECT_TRUE(PlayBackgrounds().empty()) << "previews are not play-field backgrounds";

    const int requested = ResourcesLoader::Instance()->resourcesTotalCount;
    // No Settle before the check: once the previews are kept, the completion comes inside the call
    // and no new request is made.
    manager->LoadUIBackgroundAsync([&] { ++done; });
    EXPECT_EQ(done, 2) << "kept previews: at once";
    EXPECT_EQ(ResourcesLoader::Instance()->resourcesTotalCount, requested);
    EXPECT_EQ(manager->GetParent()->children().size(), 3u) << "no second copies";
}

}  // namespace
