/*
 * Checks which sounds are started, on which channel, and how often a load reports back. The
 * fixture writes small sound files, fills the sound and background tables in memory and picks
 * background 1; LoadAll then requests the sounds and waits for them. The tests judge mainly by two
 * things: the trace, where a started sound leaves a line, and the channel, which holds the music
 * and the effects played over it. OptionInfo::Sound is 0 for on and 1 for off.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "PresentationFixture.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "flow/presentation/SoundManager.h"

using namespace presentation_test;

namespace {

class SoundManagerTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        for (const char* name : {"BGM1", "BGM2"}) WriteSound(name, 2.0);
        for (const char* name : {"pop_a", "pop_b", "pop_c", "shield", "burst_s", "burst_m",
                                 "burst_l", "burst_x", "burst2_s"})
            WriteSound(name, 0.2);
        // A sound's key is its type followed by its index, such as Ball1, and its one to three
        // names are variants. No file is written for missing_file, which gives a key without a
        // sound.
        TableManager::tblSoundReader = LoadTable<TblSoundReader>(nlohmann::json::array({
            {{"Type", "BGM"}, {"index", 1}, {"audioName1", "BGM1"}},
            {{"Type", "BGM"}, {"index", 2}, {"audioName1", "BGM2"}},
            {{"Type", "Ball"},
             {"index", 1},
             {"audioName1", "pop_a"},
             {"audioName2", "pop_b"},
             {"audioName3", "pop_c"}},
            {{"Type", "Death"}, {"index", 1}, {"audioName1", "missing_file"}},
            // Played by its file name, which is not a key.
            {{"Type", "Shield"}, {"index", 1}, {"audioName1", "shield"}},
        }));
        TableManager::tblBackGroundReader = LoadTable<TblBackGroundReader>(nlohmann::json::array({
            {{"index", 1},
             {"destroySound_s", "burst_s"},
             {"destroySound_m", "burst_m"},
             {"destroySound_l", "burst_l"},
             {"destroySound_x", "burst_x"}},
            // Shares three of its sounds with background 1.
            {{"index", 2},
             {"destroySound_s", "burst2_s"},
             {"destroySound_m", "burst_m"},
             {"destroySound_l", "burst_m"},
             {"destroySound_x", "burst_x"}},
        }));
        GameInfo::account.playerInfo.backgroundIndex = 1;
        sound = SoundManager::Instance();
    }
    // The burst sounds are requested by name on their own, besides the load of the sound table.
    // Settle has to follow, as new requests complete only later.
    void LoadAll() {
        sound->LoadSoundAsync();
        for (const char* name : {"burst_s", "burst_m", "burst_l", "burst_x"})
            sound->LoadSoundAsyncToBall(name, 0, {});
        Settle();
    }
    std::vector<std::string> SoundNames() const {
        std::vector<std::string> names;
        for (const auto& line : TraceOf("sound")) names.push_back(line["name"]);
        return names;
    }
    engine::AudioSource& Channel() { return *sound->_audioSource; }

    SoundManager* sound = nullptr;
};

// Music and effects differ while the sound is off: an effect is dropped, but music stays on the
// channel as a clip, so that a later Refresh can start it. The second Refresh must not restart it,
// which a second trace line would show.
TEST_F(SoundManagerTest, WithSoundOffNothingIsHeardUntilRefreshStartsTheWaitingMusic) {
    LoadAll();
    OptionInfo::Sound = 1;
    sound->Play("BGM1", true);
    sound->PlayOneShot("shield", 1.0f);
    sound->PlayClipAtPoint("shield");
    sound->PlayBallOneShot(1);
    Frames(2);
    EXPECT_TRUE(TraceOf("sound").empty()) << "nothing started, nothing traced";
    EXPECT_FALSE(Channel().isPlaying());
    EXPECT_EQ(Channel().PlayingCount(), 0);
    EXPECT_EQ(scene().Find("One shot audio"), nullptr);
    EXPECT_EQ(sound->GetCurrentSound(), "");
    ASSERT_NE(Channel().clip(), nullptr) << "the music waits on the channel";

    OptionInfo::Sound = 0;
    sound->Refresh();
    EXPECT_TRUE(Channel().isPlaying());
    EXPECT_TRUE(Channel().loop());
    EXPECT_EQ(sound->GetCurrentSound(), "BGM1");
    ASSERT_EQ(TraceOf("sound").size(), 1u);
    EXPECT_EQ(TraceOf("sound")[0]["name"], "BGM1");
    EXPECT_EQ(TraceOf("sound")[0]["loop"], true);

    sound->Refresh();
    EXPECT_EQ(TraceOf("sound").size(), 1u) << "music already playing goes on";

    OptionInfo::Sound = 1;
    sound->Refresh();
    EXPECT_FALSE(Channel().isPlaying());
    EXPECT_EQ(sound->GetCurrentSound(), "");
}

TEST_F(SoundManagerTest, WithSoundOnMusicReplacesMusicAndEffectsPlayOverIt) {
    LoadAll();
    sound->Play("BGM1", true);
    Frames(10);
    sound->Play("BGM2", true);
    EXPECT_TRUE(Channel().isPlaying());
    EXPECT_EQ(sound->GetCurrentSound(), "BGM2");
    EXPECT_FLOAT_EQ(Channel().volume(), 1.0f);

    sound->PlayOneShot("shield", 0.5f);
    EXPECT_EQ(Channel().PlayingCount(), 2) << "BGM2 and the effect; BGM1 ended";
    // This one plays from an object of its own in the scene instead of the channel.
    sound->PlayClipAtPoint("shield");
    EXPECT_NE(scene().Find("One shot audio"), nullptr);

    const auto lines = TraceOf("sound");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["name"], "BGM1");
    EXPECT_EQ(lines[1]["name"], "BGM2");
    EXPECT_EQ(lines[1]["loop"], true);
    EXPECT_EQ(lines[2]["name"], "shield");
    EXPECT_EQ(lines[2]["loop"], false);
    EXPECT_EQ(lines[2]["volume"], 0.5);
    EXPECT_EQ(lines[3]["name"], "shield");

    sound->Play("BGM1", false);
    EXPECT_FALSE(Channel().loop());
    EXPECT_EQ(TraceOf("sound").back()["loop"], false);
    sound->Stop();
    EXPECT_EQ(Channel().PlayingCount(), 0);
}

TEST_F(SoundManagerTest, NamesResolveThroughTheTablesVariantsElseAsFileNames) {
    EXPECT_EQ(sound->GetAudioClip("BGM1"), nullptr) << "nothing before the sounds are loaded";
    LoadAll();

    std::map<std::string, int> heard;
    // Sixty plays give about 20 to each variant if the choice is even, so asking for more than 5
    // leaves ample room for chance.
    for (int i = 0; i < 60; ++i) sound->PlayOneShot("Ball1", 1.0f);
    for (const std::string& name : SoundNames()) ++heard[name];
    EXPECT_EQ(heard.size(), 3u) << "each of the three variants comes up";
    for (const char* v : {"pop_a", "pop_b", "pop_c"}) EXPECT_GT(heard[v], 5) << v;

    // Cleared so that the names below come only from the four plays that follow.
    trace.clear();
    sound->PlayOneShot("shield", 1.0f);         // not a key: the file of that name
    sound->PlayOneShot("Death1", 1.0f);         // a key whose file is not there
    sound->PlayOneShot("no_such_sound", 1.0f);  // nothing at all
    sound->Play("no_such_sound", true);
    EXPECT_EQ(SoundNames(), std::vector<std::string>{"shield"});
    EXPECT_FALSE(Channel().isPlaying());

    EXPECT_NE(sound->GetAudioClip("BGM1"), nullptr);
    EXPECT_NE(sound->GetAudioClip("shield"), nullptr);
    // A clip's name includes the Sound folder, and asking for Ball1 may give any of its three
    // variants.
    const std::set<std::string> variants = {"Sound/pop_a", "Sound/pop_b", "Sound/pop_c"};
    EXPECT_TRUE(variants.contains(sound->GetAudioClip("Ball1")->name()));
    EXPECT_EQ(sound->GetAudioClip("Death1"), nullptr);
    EXPECT_EQ(sound->GetAudioClip("no_such_sound"), nullptr);
}

// Sizes 1 to 4 map to the _s, _m, _l and _x sounds of the background chosen in SetUp. The indexes
// 0 and 5 lie just outside and must stay silent.
TEST_F(SoundManagerTest, BallBurstsPlayTheCurrentBackgroundsSoundForSizesOneToFour) {
    LoadAll();
    for (int ballIndex : {0, 1, 2, 3, 4, 5}) sound->PlayBallOneShot(ballIndex);
    EXPECT_EQ(SoundNames(), (std::vector<std::string>{"burst_s", "burst_m", "burst_l", "burst_x"}));
}

// A background switch waits for four ball-sound completions; each call must complete once,
// whether its sound is new, already loaded, shared with another size or still loading.
TEST_F(SoundManagerTest, EveryBallSoundRequestCompletesExactlyOnce) {
    int first = 0;
    for (const char* name : {"burst_s", "burst_m", "burst_l", "burst_x"})
        sound->LoadSoundAsyncToBall(name, 0, [&] { ++first; });
    EXPECT_EQ(first, 0);
    Settle();
    EXPECT_EQ(first, 4);

    // Only burst2_s is new, so the other three complete inside the call and the fourth after
    // Settle. burst_m comes twice and must count twice.
    int second = 0;
    for (const char* name : {"burst2_s", "burst_m", "burst_m", "burst_x"})
        sound->LoadSoundAsyncToBall(name, 0, [&] { ++second; });
    EXPECT_EQ(second, 3) << "loaded ones at once";
    Settle();
    EXPECT_EQ(second, 4);

    int third = 0;
    // pop_a is not loaded yet, as this test never loads the sound table, so the four requests
    // share one load and each still gets its completion.
    for (int i = 0; i < 4; ++i) sound->LoadSoundAsyncToBall("pop_a", i, [&] { ++third; });
    EXPECT_EQ(third, 0) << "one load under way for all four";
    Settle();
    EXPECT_EQ(third, 4);
    // Six different files: four bursts, burst2_s and pop_a. Repeated requests add nothing.
    EXPECT_EQ(sound->soundLoadManager->loadSoundCount, 6);

    int missing = 0;
    sound->LoadSoundAsyncToBall("not_there", 0, [&] { ++missing; });
    Settle();
    EXPECT_EQ(missing, 0) << "a sound that can't load never completes";
}

// The option changes between two equal calls, so a single trace line means that one setting lets
// the vibration through and the other holds it back.
TEST_F(SoundManagerTest, VibrationFollowsItsOption) {
    sound->PlayOnVibration();
    OptionInfo::Vibration = 1;
    sound->PlayOnVibration();
    EXPECT_EQ(TraceOf("vibrate").size(), 1u);
}

}  // namespace
