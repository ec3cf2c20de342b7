/*
 * Drives the asset store from key to answer: the manifest maps a key to a file, a worker decodes
 * it, and the callback runs on a later engine frame. The main fixture writes a small asset tree
 * into a temporary directory, points the store at it, and gives the tests helpers to ask, settle
 * and read one answer. The store is reached through a static instance, so its root, cache and
 * queue are state that has to be followed across engine shutdown and restart. The last test uses
 * the default root instead and loads the files that its folder rules match.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "AssetTestSupport.h"
#include "engine/assets/AssetRefs.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Font.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"

using namespace engine;
using namespace assets_test;
using nlohmann::json;

namespace {

// The Prefabs/Raw/ rule has no "ext", and its test file is raw/notes, so the rest of the key is
// the whole file name there. The key Prefabs/Raw/notes also matches Prefabs/, which would make it
// a .json template, so only the longer prefix yields text. The comment inside the JSON is test
// data too: SetUp passes only if SetRoot accepts it.
const char* kManifest = R"({
  // Explicit entries win over folder rules; the longest matching prefix wins among rules.
  "entries": {
    "Font/UmbaSans-Bold": {"file": "fonts/face.ttf", "kind": "font"},
    "Alias/ball": {"file": "Textures/ball_s_1.png", "kind": "image"}
  },
  "folders": [
    {"prefix": "TableDatas/", "dir": "TableDatas", "kind": "text", "ext": [".json"]},
    {"prefix": "Prefabs/", "dir": "Prefabs", "kind": "template", "ext": [".json"]},
    {"prefix": "Prefabs/Raw/", "dir": "raw", "kind": "text"},
    {"prefix": "Textures/", "dir": "Textures", "kind": "image", "ext": [".png"]},
    {"prefix": "Sound/", "dir": "Sound", "kind": "sound", "ext": [".ogg", ".wav"]},
    {"prefix": "Font/", "dir": "Font", "kind": "font", "ext": [".ttf"]}
  ]
})";

const char* kTable = R"([{"index": 1, "hp": 10}, {"index": 2, "hp": 20}])";

// One request: what it answered and how often.
struct Request {
    // Counted rather than flagged, so that a callback run twice shows up as 2.
    int answers = 0;
    AssetResult result;
};

// Gives each test its own engine and its own copy of the asset tree, so a test may delete files or
// overwrite the manifest without disturbing the next one.
class AssetStoreTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        WriteFile((dir / "manifest.json").string(), kManifest);
        WriteFile((dir / "TableDatas/t_ball.json").string(), kTable);
        WriteFile((dir / "Prefabs/UI/Panel.json").string(),
                  R"({"name": "Panel", "children": [{}]})");
        WriteFile((dir / "raw/notes").string(), "plain words");
        WritePng((dir / "Textures/ball_s_1.png").string(), 4, 2, 0xFF3366CCu);
        WriteFile((dir / "Sound/BGM1.wav").string(), WavBytes(800));
        // The manifest entry for this font exists either way. Without the system font its file is
        // absent, so tests that need the key to load must check HaveDejaVu() as well. copy_file
        // does not create directories, hence the call before it.
        if (HaveDejaVu()) {
            fs::create_directories(dir.path() / "fonts");
            fs::copy_file(kDejaVu, (dir / "fonts/face.ttf").string());
        }
        // The manifest has to be on disk before this call. A fatal failure in SetUp makes gtest
        // skip the test body, so no test runs against a rejected manifest.
        ASSERT_TRUE(store().SetRoot(dir.path().string()));
    }

    static AssetStore& store() { return AssetStore::Instance(); }

    // Asks for an asset and checks that nothing is answered inside the call.
    std::shared_ptr<Request> Ask(const std::string& key, AssetKind kind = AssetKind::Any) {
        // The callback holds its own reference, so the request stays valid however long the store
        // keeps the callback, even if the caller has let go of its copy.
        auto r = std::make_shared<Request>();
        store().Load(key, kind, [r](const AssetResult& res) {
            ++r->answers;
            r->result = res;
        });
        // Checked before any frame has run, which catches a store that answers directly, for
        // example on a cache hit.
        EXPECT_EQ(r->answers, 0) << key << " answered inside the call";
        return r;
    }

    // Lets the worker finish, then runs the frame that delivers its answers.
    void Settle() {
        // Both steps are needed: WaitIdle alone leaves the answers queued, and a frame alone could
        // run before the worker has finished.
        store().WaitIdle();
        engine->RunSimulatedFrame();
    }

    // Asks, settles and insists on exactly one answer. It runs a frame, so other requests that are
    // ready are answered along with this one. If no answer came, the check fails and a default
    // result is returned.
    AssetResult Fetch(const std::string& key, AssetKind kind = AssetKind::Any) {
        auto r = Ask(key, kind);
        Settle();
        EXPECT_EQ(r->answers, 1) << key;
        return r->result;
    }

    // TearDown drops the engine before the fixture's members are destroyed, so the directory
    // object outlives the engine.
    TempDir dir;
};

// Puts all requests in flight together, good and bad, and then checks the three stages in turn:
// nothing inside the call, nothing once the worker is idle, one answer each after a single frame.
TEST_F(AssetStoreTest, EveryKindAnswersOnALaterFrameNeverInsideTheCall) {
    struct Case {
        std::string key;
        AssetKind kind;
        std::function<void(const AssetResult&)> check;
    };
    std::vector<Case> cases = {
        {"TableDatas/t_ball", AssetKind::Text,
         [](const AssetResult& r) { EXPECT_EQ(*r.text, kTable); }},
        {"Prefabs/UI/Panel", AssetKind::Template,
         [](const AssetResult& r) {
             // The template is named by its full key, not by the "name" field in its JSON, which
             // is just "Panel".
             EXPECT_EQ(r.objectTemplate->name, "Prefabs/UI/Panel");
             EXPECT_EQ(r.objectTemplate->root.children.size(), 1u);
         }},
        {"Prefabs/Raw/notes", AssetKind::Any,
         [](const AssetResult& r) {
             EXPECT_EQ(r.kind, AssetKind::Text) << "the longer prefix decides";
             EXPECT_EQ(*r.text, "plain words");
         }},
        {"Textures/ball_s_1", AssetKind::Image,
         [](const AssetResult& r) {
             // An ASSERT here leaves only this lambda, which is enough to avoid reading pixels
             // from an image of the wrong size.
             ASSERT_EQ(r.texture->width(), 4);
             ASSERT_EQ(r.texture->height(), 2);
             auto* px = static_cast<const std::uint32_t*>(r.texture->Surface()->pixels);
             // Compares the raw 32-bit pixel, so channel order matters as well as colour: the same
             // colour in RGBA order would read 0x3366CCFF.
             EXPECT_EQ(px[0], 0xFF3366CCu);
             EXPECT_EQ(r.sprite->texture, r.texture);
             EXPECT_EQ(r.sprite->rect, (Rect{0, 0, 4, 2}));
             EXPECT_EQ(r.sprite->pivot, (Vector2{0.5f, 0.5f}));
             EXPECT_EQ(r.sprite->pixelsPerUnit, 100.0f);
             // A sprite takes the last part of its key as its name, while the sound below keeps
             // the whole key.
             EXPECT_EQ(r.sprite->name, "ball_s_1");
         }},
        {"Alias/ball", AssetKind::Image,
         [](const AssetResult& r) { EXPECT_EQ(r.texture->width(), 4); }},
        {"Sound/BGM1", AssetKind::Sound,
         [](const AssetResult& r) {
             // 800 samples give 1600 bytes of data, and the headers add 44, so 1644 bytes are
             // expected: the clip holds the complete file, not just the samples.
             EXPECT_EQ(r.sound->Bytes().size(), WavBytes(800).size()) << "found as .wav after .ogg";
             EXPECT_EQ(r.sound->name(), "Sound/BGM1");
         }},
    };
    if (HaveDejaVu())
        cases.push_back({"Font/UmbaSans-Bold", AssetKind::Font,
                         [](const AssetResult& r) { EXPECT_NE(r.font->Face(24), nullptr); }});

    std::vector<std::shared_ptr<Request>> asked;
    for (const Case& c : cases) asked.push_back(Ask(c.key, c.kind));
    // Three ways to fail: a rule matches but the file is absent, no rule matches, and the key
    // climbs out of its folder with "..".
    auto missing = Ask("Textures/no_such_ball");
    auto unmapped = Ask("Nowhere/thing");
    auto escaping = Ask("Textures/../manifest");
    // Requests that are going to fail count as pending too, because their answers are also
    // delivered on a frame. With the font that makes 7 + 3 = 10, without it 9.
    EXPECT_EQ(store().Pending(), cases.size() + 3);

    store().WaitIdle();
    for (auto& r : asked) EXPECT_EQ(r->answers, 0) << "answers wait for the frame";
    engine->RunSimulatedFrame();

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].key);
        // Both asserts come before check() because the lambdas dereference result fields without
        // testing them for null.
        ASSERT_EQ(asked[i]->answers, 1);
        ASSERT_TRUE(asked[i]->result.ok) << asked[i]->result.detail;
        EXPECT_EQ(asked[i]->result.key, cases[i].key);
        cases[i].check(asked[i]->result);
    }
    for (auto& r : {missing, unmapped, escaping}) {
        ASSERT_EQ(r->answers, 1);
        EXPECT_FALSE(r->result.ok);
        EXPECT_EQ(r->result.error, "not found");
    }
    EXPECT_EQ(store().Pending(), 0u);
}

TEST_F(AssetStoreTest, LoadsShareOneDecodeAndLaterLoadsAnswerFromTheCache) {
    auto first = Ask("Textures/ball_s_1");
    auto second = Ask("Textures/ball_s_1");
    Settle();
    ASSERT_TRUE(first->result.ok);
    EXPECT_EQ(first->result.texture, second->result.texture) << "one load in flight, shared";
    EXPECT_TRUE(store().IsCached("Textures/ball_s_1"));

    // With the file gone only the cache can answer; still never inside the call.
    fs::remove((dir / "Textures/ball_s_1.png").string());
    // No WaitIdle is needed here: a cached asset leaves the worker nothing to do, so one frame is
    // enough to deliver it.
    auto again = Ask("Textures/ball_s_1");
    engine->RunSimulatedFrame();
    ASSERT_EQ(again->answers, 1);
    EXPECT_EQ(again->result.texture, first->result.texture);
    // The synchronous lookup returns the very same sprite object, so both paths read one cache.
    EXPECT_EQ(LoadSpriteNow("Textures/ball_s_1"), first->result.sprite);
}

TEST_F(AssetStoreTest, AnotherKindThanTheManifestsIsNotFound) {
    LogCapture log;
    // The wrong kind is asked for first, so the later success also shows that the mismatch does
    // not mark the key as failed. The detail has to mention the kind the manifest gives.
    AssetResult r = Fetch("Textures/ball_s_1", AssetKind::Template);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "not found");
    EXPECT_NE(r.detail.find("image"), std::string::npos) << r.detail;
    EXPECT_TRUE(Fetch("Textures/ball_s_1", AssetKind::Image).ok) << "the image itself is fine";
}

TEST_F(AssetStoreTest, MalformedFilesReportOnceNamingTheFileAndCountAsNotFound) {
    struct Case {
        std::string key;
        std::string file;
        std::string bytes;
        std::string problem;
    };
    std::string wav = WavBytes(400);
    // Each file fails at a different depth. The cut WAV keeps 30 bytes: 20 bytes reach the end of
    // the format block's size field, so the block itself stops after 10 of its 16 bytes. The Ogg
    // case has the right first four bytes and then zeros, so the container is recognised but no
    // codec is found.
    std::vector<Case> cases = {
        {"Prefabs/UI/Broken", "Prefabs/UI/Broken.json", R"({"name": "X", "children": [)",
         "invalid JSON at byte"},
        {"Prefabs/UI/BadField", "Prefabs/UI/BadField.json",
         R"({"name": "X", "children": [{"name": "Y", "position": "left"}]})", "X/Y: \"position\""},
        {"Textures/garbage", "Textures/garbage.png", "\x89PNG\r\n\x1a\n not really",
         "cannot decode image"},
        {"Sound/noise", "Sound/noise.wav", "just some bytes", "not a WAV or OGG"},
        {"Sound/cut", "Sound/cut.wav", wav.substr(0, 30), "invalid WAV data"},
        {"Sound/odd", "Sound/odd.ogg", std::string("OggS") + std::string(40, '\0'),
         "neither Vorbis nor Opus"},
        {"Font/bogus", "Font/bogus.ttf", "not a font at all", "cannot open font"},
    };
    for (const Case& c : cases) WriteFile((dir / c.file).string(), c.bytes);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A new capture for each case starts the count at zero, so the numbers below belong to
        // this file alone.
        LogCapture log;
        AssetResult r = Fetch(c.key);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "not found");
        auto errors = log.Errors();
        ASSERT_EQ(errors.size(), 1u);
        // A find result of 0 means the message starts with this text: the key, then the full path
        // in brackets.
        EXPECT_EQ(errors[0].find("[AssetStore] " + c.key + " (" + (dir / c.file).string() + "): "),
                  0u)
            << errors[0];
        EXPECT_NE(errors[0].find(c.problem), std::string::npos) << errors[0];
        EXPECT_EQ(errors[0].find('\n'), std::string::npos);

        // The second request must fail again without a second message, so the failure is
        // remembered for this key.
        EXPECT_FALSE(Fetch(c.key).ok);
        EXPECT_EQ(log.Errors().size(), 1u) << "reported once";
    }
}

TEST_F(AssetStoreTest, MalformedManifestReportsOnceAndFindsNothing) {
    struct Case {
        std::string text;
        std::string problem;
    };
    // The first text is 13 bytes long, so the reported offset 13 is the end of the input. The
    // other cases are valid JSON that breaks a rule of the manifest, including a file path that
    // leaves the root.
    const std::vector<Case> cases = {
        {R"({"folders": [)", "invalid JSON at byte 13"},
        {R"([1, 2])", "must be a JSON object"},
        {R"({"folder": []})", "unknown field \"folder\""},
        {R"({"entries": {"A/b": {"file": "a.png", "kind": "picture"}}})", "unknown kind"},
        {R"({"entries": {"A/b": {"file": "../outside.png", "kind": "image"}}})", "\"file\""},
        {R"({"folders": [{"prefix": "Textures/", "kind": "image"}]})", "\"dir\""},
        {R"({"folders": [{"prefix": "T/", "dir": "T", "kind": "image", "ext": ".png"}]})",
         "\"ext\""},
    };
    const std::string manifest = (dir / "manifest.json").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteFile(manifest, c.text);
        LogCapture log;
        EXPECT_FALSE(store().SetRoot(dir.path().string()));
        auto errors = log.Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].find("[AssetStore] manifest (" + manifest + "): "), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.problem), std::string::npos) << errors[0];
        // This key did resolve under the manifest that SetUp loaded, and its file is still there.
        // A failed SetRoot must therefore leave no earlier mapping in force.
        EXPECT_EQ(Fetch("TableDatas/t_ball").error, "not found");
    }
    fs::remove(manifest);
    LogCapture log;
    EXPECT_FALSE(store().SetRoot(dir.path().string()));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("cannot read file"), std::string::npos);
}

TEST_F(AssetStoreTest, SynchronousLookupsAnswerAtOnceAndShareTheCache) {
    // A load in flight and a synchronous lookup of the same key end with one asset.
    auto pending = Ask("Textures/ball_s_1");
    // Runs while the request above may still be with the worker. Whichever finishes first, both
    // must end with the same sprite, and the lookup must not deliver the waiting answer itself.
    std::shared_ptr<Sprite> sprite = LoadSpriteNow("Textures/ball_s_1");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(pending->answers, 0);
    Settle();
    ASSERT_EQ(pending->answers, 1);
    EXPECT_EQ(pending->result.sprite, sprite);

    std::shared_ptr<AudioClip> clip = LoadSoundNow("Sound/BGM1");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(Fetch("Sound/BGM1").sound, clip);
    if (HaveDejaVu()) {
        EXPECT_NE(LoadFontNow("Font/UmbaSans-Bold"), nullptr);
    }

    LogCapture log;
    EXPECT_EQ(LoadSpriteNow("Sound/BGM1"), nullptr) << "a sound is no sprite";
    EXPECT_EQ(LoadSoundNow("Sound/missing"), nullptr);
    // One line for each of the two failed lookups; the successful ones came before the capture
    // began.
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(AssetStoreTest, EngineShutdownWithLoadsInFlightDropsTheirAnswers) {
    // Sixteen separate keys with fairly large images give the worker enough to do that shutdown is
    // likely to interrupt it. The assertions hold wherever it is interrupted.
    for (int i = 0; i < 16; ++i)
        WritePng((dir / ("Textures/big_" + std::to_string(i) + ".png")).string(), 512, 512,
                 0xFF000000u + i);
    // Shared by all callbacks and held by value, so a late call would still reach a live counter
    // and be noticed.
    auto answered = std::make_shared<int>(0);
    auto count = [answered](const AssetResult&) { ++*answered; };
    for (int i = 0; i < 16; ++i) store().Load("Textures/big_" + std::to_string(i), count);
    store().Load("TableDatas/t_ball", count);
    EXPECT_GT(store().Pending(), 0u);
    engine.reset();  // the worker is most likely still decoding
    EXPECT_EQ(*answered, 0);
    EXPECT_EQ(store().Pending(), 0u);
    EXPECT_FALSE(store().IsCached("TableDatas/t_ball")) << "the cache went with its engine";

    // Answers already queued but not yet delivered go with the engine too.
    engine = std::make_unique<Engine>();
    store().Load("TableDatas/t_ball", count);
    // Waiting here sets up the opposite case from the one above: the work is done, but no frame
    // has run to deliver it.
    store().WaitIdle();
    engine.reset();
    EXPECT_EQ(*answered, 0);

    // The next engine gets a working store.
    engine = std::make_unique<Engine>();
    // There is no new SetRoot call, so the root chosen in SetUp has to carry over to the next
    // engine even though the cache does not.
    EXPECT_TRUE(Fetch("Textures/big_3").ok);
}

// Every file the shipped manifest's folder rules cover loads as its kind.
class ShippedAssetsTest : public EngineTest {};

TEST_F(ShippedAssetsTest, EveryMappedFileLoadsAsItsKind) {
    const std::string root = AssetStore::DefaultRoot();
    ASSERT_TRUE(AssetStore::Instance().SetRoot(root));
    std::ifstream in(root + "/manifest.json");
    // Comments must be ignored here as well, or a commented manifest would throw in the test's own
    // parse.
    json manifest = json::parse(in, nullptr, true, /*ignore_comments=*/true);
    LogCapture log;
    int checked = 0;
    for (const json& rule : manifest.value("folders", json::array())) {
        fs::path dir = fs::path(root) / rule["dir"].get<std::string>();
        if (!fs::is_directory(dir)) continue;
        // A rule without "ext" gives an empty list, so its files match no ending and are passed
        // over.
        auto endings = rule.value("ext", std::vector<std::string>{});
        for (const auto& file : fs::recursive_directory_iterator(dir)) {
            if (!file.is_regular_file()) continue;
            std::string rel = fs::relative(file.path(), dir).generic_string();
            auto ending = std::find_if(endings.begin(), endings.end(), [&](const std::string& e) {
                // The strict size test leaves out a file whose whole name is the ending, since it
                // would produce an empty name.
                return rel.size() > e.size() &&
                       rel.compare(rel.size() - e.size(), e.size(), e) == 0;
            });
            if (ending == endings.end()) continue;  // licence files and the like
            // Reverses the folder rule. With prefix "Prefabs/" and ending ".json", UI/Panel.json
            // loses its last 5 characters and becomes the key Prefabs/UI/Panel.
            std::string key =
                rule["prefix"].get<std::string>() + rel.substr(0, rel.size() - ending->size());
            AssetResult r = AssetStore::Instance().LoadNow(key);
            EXPECT_TRUE(r.ok) << key << ": " << r.detail;
            ++checked;
        }
    }
    EXPECT_TRUE(log.Errors().empty());
    // Reports a skip instead of a pass when no file matched, so an empty asset folder is not
    // mistaken for a checked one.
    if (checked == 0) GTEST_SKIP() << "no shipped assets yet";
}

}  // namespace
