/*
 * Tests playback against two clocks: the engine's simulated one, which decides when a sound is
 * over, and the mixer, which has to agree whenever it is open. Most tests start sounds on a
 * source, run a number of simulated frames, then compare the source's state, the traced "sound"
 * lines and the count of busy mixer channels. Tests that read channels directly skip when no
 * device opens; the others also hold with the mixer closed. The mixer, the log listener and the
 * driver variable are shared by the whole process, so tests that change them put them back.
 */
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "AudioFixture.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Haptics.h"

using namespace engine;

namespace {

// Channels the mixer is playing right now; 0 when it is closed.
int MixerPlaying() {
    return AudioSystem::IsOpen() ? Mix_Playing(-1) : 0;
}

}  // namespace

class AudioSourceTest : public AudioTest {
protected:
    // The source wakes before it has a clip, so play on awake starts nothing here, and a later
    // SetClip does not start it either. Each test decides when playback begins.
    AudioSource* NewSource(const std::string& name = "Speaker") {
        return scene().CreateGameObject(name)->AddComponent<AudioSource>();
    }
};

TEST_F(AudioSourceTest, PlayLastsTheClipLengthAndIsTraced) {
    AudioSource* s = NewSource();
    s->SetClip(MakeClip(0.5, "Sound/Hit"));
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    // One frame short of the end the clip must still be playing. The two frames after that step
    // past the end, so the test does not depend on how the exact last frame is counted.
    engine->RunFrames(Frames(0.5) - 1);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.5 - Engine::kSimulatedFrame, 1e-6);
    engine->RunFrames(2);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0);
    // The mixer keeps its own time, apart from the simulated clock, so the source has to halt its
    // channel when the clip ends on the engine's side.
    EXPECT_EQ(MixerPlaying(), 0) << "a sound over on the clock is over on the mixer too";

    auto lines = Lines("sound");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "Hit");
    EXPECT_EQ(lines[0]["loop"], false);
    EXPECT_EQ(lines[0]["volume"], 1.0);
}

TEST_F(AudioSourceTest, PlayRestartsFromTheBeginning) {
    AudioSource* s = NewSource();
    s->SetClip(MakeClip(0.5, "Sound/Hit"));
    s->Play();
    // 0.4 s twice makes 0.8 s, past the end of a 0.5 s clip. The source is still playing only
    // because the second Play put its start time back to zero elapsed.
    engine->RunFrames(Frames(0.4));
    s->Play();
    engine->RunFrames(Frames(0.4));
    EXPECT_TRUE(s->isPlaying()) << "the second Play counts from its own start";
    EXPECT_EQ(Lines("sound").size(), 2u);
    EXPECT_LE(MixerPlaying(), 1) << "the restarted clip replaces the first on the mixer";
}

TEST_F(AudioSourceTest, LoopPlaysUntilStopped) {
    AudioSource* s = NewSource();
    s->SetClip(MakeClip(0.25, "Sound/BGM1"));
    s->SetLoop(true);
    s->Play();
    engine->RunFrames(Frames(2.0));
    EXPECT_TRUE(s->isPlaying());
    // Play came before the first frame, so the clock's reading is also the source's age, and the
    // remainder after whole 0.25 s passes is its position in the clip.
    EXPECT_NEAR(s->time(), std::fmod(Time::unscaledTime(), 0.25), 1e-6);
    if (AudioSystem::IsOpen()) {
        EXPECT_EQ(MixerPlaying(), 1);
    }
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(MixerPlaying(), 0);
    auto lines = Lines("sound");
    // 2.0 s covers eight passes of the clip but leaves one line: a loop is traced per Play, not
    // per pass.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "BGM1");
    EXPECT_EQ(lines[0]["loop"], true);
}

// The game starts music with Play and sets looping afterwards; switching looping off lets the
// current pass finish.
TEST_F(AudioSourceTest, LoopingChangesApplyToThePlayingClip) {
    AudioSource* s = NewSource();
    s->SetClip(MakeClip(0.5, "Sound/BGM1"));
    s->Play();
    s->SetLoop(true);
    engine->RunFrames(Frames(1.6));  // into the fourth pass, 0.1 s in
    EXPECT_TRUE(s->isPlaying());
    // The fourth pass ends at 2.0 s. At 1.6 + 0.35 = 1.95 s it is still sounding, and at 2.05 s it
    // is over.
    s->SetLoop(false);
    engine->RunFrames(Frames(0.35));
    EXPECT_TRUE(s->isPlaying()) << "the pass under way finishes";
    engine->RunFrames(Frames(0.1));
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(MixerPlaying(), 0);
}

TEST_F(AudioSourceTest, OneShotsMixOverTheMainClip) {
    AudioSource* s = NewSource();
    s->SetVolume(0.8f);
    s->SetLoop(true);
    s->SetClip(MakeClip(1.0, "Sound/BGM1"));
    s->Play();
    s->PlayOneShot(MakeClip(0.2, "Sound/coin_pickup"), 0.5f);
    s->PlayOneShot(MakeClip(0.4, "Sound/ball_pop"));
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->PlayingCount(), 3);
    if (AudioSystem::IsOpen()) {
        EXPECT_EQ(MixerPlaying(), 3);
    }

    // At 0.3 s the 0.2 s coin has ended, leaving the loop and the 0.4 s pop. By 0.5 s the pop has
    // ended too, and only the restarted loop remains.
    engine->RunFrames(Frames(0.3));
    EXPECT_EQ(s->PlayingCount(), 2);
    s->Play();  // restarting the main clip leaves one-shots alone
    EXPECT_EQ(s->PlayingCount(), 2);
    engine->RunFrames(Frames(0.2));
    EXPECT_EQ(s->PlayingCount(), 1);
    EXPECT_TRUE(s->isPlaying());

    s->PlayOneShot(MakeClip(0.4, "Sound/ball_pop"));
    s->Stop();
    EXPECT_EQ(s->PlayingCount(), 0) << "Stop ends one-shots too";
    EXPECT_EQ(MixerPlaying(), 0);

    auto lines = Lines("sound");
    // Five starts: the loop, coin, pop, the loop's restart and the last pop.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1]["name"], "coin_pickup");
    EXPECT_EQ(lines[1]["loop"], false);
    // 0.8f * 0.5f widened to double is not exactly 0.4, so this equality relies on the traced
    // volume being rounded to a short decimal.
    EXPECT_EQ(lines[1]["volume"], 0.4) << "one-shots mix at volume x scale";
    EXPECT_EQ(lines[2]["volume"], 0.8);
}

TEST_F(AudioSourceTest, VolumesAreClamped) {
    struct Case {
        float volume, scale, expectedVolume, expectedOneShot;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The volume is clamped to 0..1 first, then multiplied by the scale, and the product is
    // clamped again. Volume 2 with scale 0.5 gives 1 * 0.5 = 0.5, not 1; volume 0.5 with scale 3
    // gives 1.5, cut to 1. NaN fails every comparison and could slip through a plain clamp, so it
    // has to come out as silence.
    const Case cases[] = {
        {0.25f, 1.0f, 0.25f, 0.25f}, {-1.0f, 1.0f, 0.0f, 0.0f}, {2.0f, 0.5f, 1.0f, 0.5f},
        {nan, 1.0f, 0.0f, 0.0f},     {0.5f, 3.0f, 0.5f, 1.0f},  {0.5f, -2.0f, 0.5f, 0.0f},
        {0.5f, nan, 0.5f, 0.0f},
    };
    AudioSource* s = NewSource();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " scale " << c.scale);
        // Emptied for each case, so that the one line found below belongs to this one-shot.
        trace.clear();
        s->SetVolume(c.volume);
        EXPECT_EQ(s->volume(), c.expectedVolume);
        s->PlayOneShot(MakeClip(0.1, "Sound/click"), c.scale);
        ASSERT_EQ(Lines("sound").size(), 1u);
        EXPECT_FLOAT_EQ(Lines("sound")[0]["volume"].get<float>(), c.expectedOneShot);
        s->Stop();
    }
    EXPECT_EQ(AudioSystem::MixerVolume(0.5f), MIX_MAX_VOLUME / 2);
    EXPECT_EQ(AudioSystem::MixerVolume(7.0f), MIX_MAX_VOLUME);
    EXPECT_EQ(AudioSystem::MixerVolume(nan), 0);
}

// The mixer channel follows the source's volume, also for sounds already playing.
TEST_F(AudioSourceTest, VolumeReachesTheMixer) {
    if (!AudioSystem::Open()) GTEST_SKIP() << "no audio device";
    AudioSource* s = NewSource();
    s->SetClip(MakeClip(1.0, "Sound/BGM1"));
    s->SetVolume(0.5f);
    s->Play();
    s->PlayOneShot(MakeClip(1.0, "Sound/click"), 0.5f);
    // Passing -1 makes both mixer calls report without changing anything. The volumes are sorted
    // because it does not matter which channel each sound was given.
    auto channelVolumes = [] {
        std::vector<int> v;
        for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
            if (Mix_Playing(ch)) v.push_back(Mix_Volume(ch, -1));
        std::sort(v.begin(), v.end());
        return v;
    };
    // Of the mixer's 128 steps the main clip gets 0.5 * 128 = 64, and the one-shot 0.5 * 0.5 * 128
    // = 32. Raising the source to 1.0 doubles both, since the one-shot keeps its own scale.
    EXPECT_EQ(channelVolumes(), (std::vector<int>{32, 64}));
    s->SetVolume(1.0f);
    EXPECT_EQ(channelVolumes(), (std::vector<int>{64, 128}));

    AudioSystem::SetMasterVolume(0.25f);
    EXPECT_EQ(Mix_MasterVolume(-1), 32);
    // The master volume belongs to the mixer, not to this source, so it is set back for later
    // tests.
    AudioSystem::SetMasterVolume(1.0f);
}

// More sounds at once than the mixer starts with: it grows rather than drop or cut any.
TEST_F(AudioSourceTest, BusyMixerGrowsChannels) {
    if (!AudioSystem::Open()) GTEST_SKIP() << "no audio device";
    AudioSource* s = NewSource();
    auto pop = MakeClip(1.0, "Sound/ball_pop");
    for (int i = 0; i < 70; ++i) s->PlayOneShot(pop);
    EXPECT_EQ(s->PlayingCount(), 70);
    EXPECT_EQ(Mix_Playing(-1), 70);
    s->Stop();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioSourceTest, SoundTimeIsUnscaled) {
    AudioSource* s = NewSource();
    s->SetClip(MakeClip(0.5, "Sound/Hit"));
    Time::SetTimeScale(0.0f);
    s->Play();
    // With the scale at zero the game clock stands still, so a sound timed by it would never reach
    // its end.
    engine->RunFrames(Frames(0.5) + 1);
    EXPECT_FALSE(s->isPlaying()) << "a paused game clock does not hold sounds";
}

TEST_F(AudioSourceTest, DeactivatingOrDestroyingStopsEverything) {
    AudioSource* s = NewSource();
    s->SetLoop(true);
    s->SetClip(MakeClip(1.0, "Sound/BGM1"));
    s->Play();
    s->PlayOneShot(MakeClip(1.0, "Sound/click"));
    s->gameObject()->SetActive(false);
    EXPECT_EQ(s->PlayingCount(), 0);
    EXPECT_EQ(MixerPlaying(), 0);

    // Playing an inactive source does nothing and says why.
    int warnings = 0;
    // The listener counts into a local by reference, so the previous one must be back before this
    // test returns.
    auto previous = Log::SetListener(
        [&](LogLevel level, const std::string&) { warnings += level == LogLevel::Warning; });
    trace.clear();
    s->Play();
    s->PlayOneShot(MakeClip(1.0, "Sound/click"));
    Log::SetListener(previous);
    EXPECT_EQ(warnings, 2);
    EXPECT_TRUE(Lines("sound").empty());
    EXPECT_FALSE(s->isPlaying());

    s->gameObject()->SetActive(true);
    s->SetPlayOnAwake(false);
    s->Play();
    s->PlayOneShot(MakeClip(1.0, "Sound/click"));
    // A Ref turns false once its object is gone, which a raw pointer cannot show. The check waits
    // for a frame after Destroy, and from then on s must not be used.
    Ref<GameObject> object(s->gameObject());
    scene().Destroy(s->gameObject());
    engine->RunSimulatedFrame();
    EXPECT_FALSE(object);
    EXPECT_EQ(MixerPlaying(), 0);
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysOnEachActivation) {
    GameObject* o = scene().CreateGameObject("Music");
    o->SetActive(false);
    auto* s = o->AddComponent<AudioSource>();
    s->SetClip(MakeClip(0.5, "Sound/BGM1"));
    EXPECT_FALSE(s->isPlaying());
    o->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    o->SetActive(false);
    s->SetPlayOnAwake(false);
    o->SetActive(true);
    // Deactivation ended the first playback, and waking with the flag off neither resumes nor
    // restarts it, hence the single traced line.
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(Lines("sound").size(), 1u);
}

// A voice whose channel went to another sound, or that outlived the mixer, never touches the
// mixer again: its old channel may be playing someone else's sound by then.
TEST_F(AudioSourceTest, StaleVoicesLeaveReusedChannelsAlone) {
    if (!AudioSystem::Open()) GTEST_SKIP() << "no audio device";
    auto clip = MakeClip(2.0, "Sound/BGM1");
    Voice first = AudioSystem::Start(clip->Chunk(), 1.0f, false, 0);
    ASSERT_TRUE(AudioSystem::Owns(first));
    AudioSystem::Halt(first);
    EXPECT_FALSE(AudioSystem::Owns(first));
    Voice second = AudioSystem::Start(clip->Chunk(), 1.0f, true, 0);
    ASSERT_EQ(second.channel, first.channel) << "the freed channel is the one reused";
    // If these calls went by channel number alone, they would halt, mute or cut short the second
    // sound, which now has that channel. The three checks below show that it is untouched.
    AudioSystem::Halt(first);
    AudioSystem::SetVolume(first, 0.0f);
    AudioSystem::StopAfter(first, 1);
    EXPECT_TRUE(AudioSystem::Owns(second));
    EXPECT_EQ(Mix_Volume(second.channel, -1), MIX_MAX_VOLUME);
    EXPECT_EQ(Mix_Playing(-1), 1);

    // A source playing across a mixer restart: its old voice is stale, the newcomer's channel
    // is safe from it, and its looping music is heard again once the mixer is back.
    AudioSystem::Halt(second);
    AudioSource* a = NewSource("A");
    a->SetLoop(true);
    a->SetClip(clip);
    a->Play();
    AudioSystem::Shutdown();
    // This one-shot reopens the mixer. Source a still counts as playing but holds a voice from
    // before the shutdown, so only one channel is busy until the next frame gives its loop a new
    // voice.
    AudioSource* b = NewSource("B");
    b->PlayOneShot(MakeClip(2.0, "Sound/click"));
    ASSERT_TRUE(AudioSystem::IsOpen());
    a->SetVolume(0.0f);
    EXPECT_EQ(Mix_Playing(-1), 1);
    engine->RunSimulatedFrame();
    EXPECT_EQ(Mix_Playing(-1), 2);
    a->Stop();
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_EQ(b->PlayingCount(), 1);
}

TEST_F(AudioSourceTest, ClipAtPointPlaysOnATemporaryObject) {
    GameObject* o =
        AudioSource::PlayClipAtPoint(MakeClip(0.3, "Sound/ball_pop"), {1.5f, -2.0f}, 0.7f);
    ASSERT_NE(o, nullptr);
    Ref<GameObject> ref(o);
    EXPECT_EQ(o->name(), "One shot audio");
    EXPECT_EQ(o->transform().position(), (Vector3{1.5f, -2.0f, 0.0f}));
    auto* s = o->GetComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isPlaying());

    auto lines = Lines("sound");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "ball_pop");
    EXPECT_EQ(lines[0]["loop"], false);
    EXPECT_FLOAT_EQ(lines[0]["volume"].get<float>(), 0.7f);

    engine->RunFrames(Frames(0.3) - 1);
    EXPECT_TRUE(ref);
    engine->RunFrames(2);
    EXPECT_FALSE(ref) << "the object goes once the clip is over";
    EXPECT_EQ(MixerPlaying(), 0);
    EXPECT_EQ(AudioSource::PlayClipAtPoint(nullptr, {}), nullptr);
}

TEST_F(AudioSourceTest, ChangingTheClipStopsOnlyTheMainClip) {
    AudioSource* s = NewSource();
    auto music = MakeClip(1.0, "Sound/BGM1");
    s->SetClip(music);
    s->Play();
    s->PlayOneShot(MakeClip(1.0, "Sound/click"));
    // Setting the clip it already has must not interrupt the music. A different clip stops it
    // without starting the new one, and the one-shot plays on.
    s->SetClip(music);
    EXPECT_TRUE(s->isPlaying()) << "the same clip again changes nothing";
    s->SetClip(MakeClip(1.0, "Sound/BGM2"));
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->PlayingCount(), 1);
}

// With no device the sounds are silent, but traced and timed exactly as with one.
TEST_F(AudioSourceTest, WithoutADeviceSoundsAreTracedAndTimed) {
    // The mixer may still be open from an earlier test, and an open mixer would never try the
    // driver named below.
    AudioSystem::Shutdown();
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may overwrite the text that getenv points to; afterwards the pointer
    // only tells whether the variable was set.
    std::string driver = saved ? saved : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto previous = Log::SetListener([](LogLevel, const std::string&) {});

    AudioSource* s = NewSource();
    s->SetClip(MakeClip(0.5, "Sound/Hit"));
    s->Play();
    s->PlayOneShot(MakeClip(0.2, "Sound/click"));
    EXPECT_FALSE(AudioSystem::IsOpen());
    EXPECT_EQ(s->PlayingCount(), 2);
    engine->RunFrames(Frames(0.5) - 1);
    EXPECT_EQ(s->PlayingCount(), 1);
    engine->RunFrames(2);
    EXPECT_EQ(s->PlayingCount(), 0);
    EXPECT_EQ(Lines("sound").size(), 2u);
    EXPECT_FALSE(AudioSystem::IsOpen()) << "a failed open is not retried on every sound";

    Log::SetListener(previous);
    if (saved)
        setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    // Closed after the driver setting is back, so the next test to open the mixer does so under
    // the restored setting.
    AudioSystem::Shutdown();
}

TEST_F(AudioSourceTest, VibrateIsTraced) {
    Haptics::Vibrate();
    Haptics::Vibrate();
    EXPECT_EQ(Lines("vibrate").size(), 2u);
}
