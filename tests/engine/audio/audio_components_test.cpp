/*
 * Checks that the registry's "AudioSource" factory turns JSON properties into a working source, or
 * refuses them with an error. The fixture writes a manifest and one WAV into a temporary folder
 * and points the shared asset store there, so clip keys resolve through the store. Sources are
 * then built on active and inactive objects, and the outcome is read from the source's state and
 * from the traced "sound" lines.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AudioFixture.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioSource.h"
#include "support/TempDir.h"

using namespace engine;
namespace fs = std::filesystem;

// Templates name their sounds by key; these tests give the asset store a root of their own
// holding one sound, "Sound/theme".
class AudioComponentsTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        fs::create_directories(root / "Sound");
        // Each stream is a temporary that closes at the end of its statement, so both files are
        // complete on disk before the store is given the folder.
        std::ofstream(root / "manifest.json")
            << R"({"folders": [{"prefix": "Sound/", "dir": "Sound", "kind": "sound", "ext": [".wav"]}]})";
        auto wav = MakeWav(0.5);
        std::ofstream(root / "Sound" / "theme.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()),
                   static_cast<std::streamsize>(wav.size()));
        ASSERT_TRUE(AssetStore::Instance().SetRoot(root.string()));
        RegisterAudioComponents();
    }
    void TearDown() override {
        // The engine goes first, while the store still has the test's root. The default root is
        // then put back because the store is one shared instance that outlives the test.
        AudioTest::TearDown();
        AssetStore::Instance().SetRoot(AssetStore::DefaultRoot());
    }
    AudioSource* Make(GameObject* owner, const nlohmann::json& properties, std::string* error) {
        // A null from the registry stays null through the cast, so callers can test for failure
        // and read the reason from error.
        return static_cast<AudioSource*>(
            ComponentRegistry::Create("AudioSource", *owner, properties, error));
    }

    test_support::TempDir folder{"audio-components"};
    const fs::path& root = folder.path();
};

TEST_F(AudioComponentsTest, TemplateFieldsConfigureTheSource) {
    std::string error;
    GameObject* o = scene().CreateGameObject("Music");
    AudioSource* s =
        Make(o, {{"clip", "Sound/theme"}, {"loop", true}, {"volume", 0.5}, {"playOnAwake", false}},
             &error);
    ASSERT_NE(s, nullptr) << error;
    ASSERT_NE(s->clip(), nullptr);
    EXPECT_TRUE(s->loop());
    EXPECT_EQ(s->volume(), 0.5f);
    EXPECT_FALSE(s->isPlaying());

    // Defaults: no clip, full volume, plays on awake.
    AudioSource* plain = Make(scene().CreateGameObject("Plain"), nlohmann::json::object(), &error);
    ASSERT_NE(plain, nullptr) << error;
    EXPECT_EQ(plain->clip(), nullptr);
    EXPECT_EQ(plain->volume(), 1.0f);
    EXPECT_TRUE(plain->playOnAwake());
    EXPECT_TRUE(Lines("sound").empty());
}

// Templates are built inactive and switched on, but a factory may also be run on a live
// object: the clip plays on awake either way, once.
TEST_F(AudioComponentsTest, PlayOnAwakeFromATemplate) {
    std::string error;
    GameObject* inactive = scene().CreateGameObject("Inactive");
    inactive->SetActive(false);
    AudioSource* later = Make(inactive, {{"clip", "Sound/theme"}, {"loop", true}}, &error);
    ASSERT_NE(later, nullptr) << error;
    EXPECT_FALSE(later->isPlaying());
    inactive->SetActive(true);
    EXPECT_TRUE(later->isPlaying());

    AudioSource* now = Make(scene().CreateGameObject("Live"), {{"clip", "Sound/theme"}}, &error);
    ASSERT_NE(now, nullptr) << error;
    EXPECT_TRUE(now->isPlaying());

    // One line per start, in order: the looping source woken by SetActive, then the live one. A
    // third line would mean a clip had started twice.
    auto lines = Lines("sound");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "theme");
    EXPECT_EQ(lines[0]["loop"], true);
    EXPECT_EQ(lines[1]["loop"], false);
}

TEST_F(AudioComponentsTest, BadFieldsAreReportedAndChangeNothing) {
    // Each case pairs properties with text the error must contain. Two of them put a valid field
    // beside the bad one, volume 0.2 or loop true, to prove that one bad field keeps the valid one
    // from being applied.
    const std::pair<nlohmann::json, const char*> cases[] = {
        {{{"clip", 5}}, "clip"},
        {{{"clip", "Sound/missing"}}, "Sound/missing"},
        {{{"loop", "yes"}, {"volume", 0.2}}, "loop"},
        {{{"playOnAwake", 1}}, "playOnAwake"},
        {{{"volume", "loud"}, {"loop", true}}, "volume"},
    };
    auto quiet = Log::SetListener([](LogLevel, const std::string&) {});
    for (const auto& [properties, field] : cases) {
        SCOPED_TRACE(properties.dump());
        std::string error;
        GameObject* o = scene().CreateGameObject("Bad");
        EXPECT_EQ(Make(o, properties, &error), nullptr);
        EXPECT_NE(error.find(field), std::string::npos) << error;
        // The component is already on the object when its fields are refused, so it stays there
        // with its defaults.
        auto* s = o->GetComponent<AudioSource>();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->volume(), 1.0f);
        EXPECT_FALSE(s->loop());
    }
    Log::SetListener(quiet);
    EXPECT_TRUE(Lines("sound").empty());
}
