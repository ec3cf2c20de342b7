/*
 * Checks how Settings::Load merges the user's settings.json in the data folder with the defaults
 * in the assets folder. Load returns the result and also puts it in force for the whole process,
 * where Defines reads it. A readable or absent user file is written back complete, while an
 * unreadable one is left as it is. The last test checks the shipped defaults against the list of
 * fields.
 */
#include "data/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "DataFixture.h"
#include "data/Defines.h"
#include "data/JsonHelper.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as empty text, which then fails to parse in the tests that
// expect JSON.
std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The parent folders are made first because std::ofstream does not create them. The temporary
// stream closes at the end of its statement, so the text is on file before Load reads it.
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

class SettingsTest : public ::testing::Test {
protected:
    // Only the defaults are written, so the data folder has no settings.json until a test or Load
    // creates one.
    void SetUp() override {
        assets = root / "assets";
        data = root / "data";
        Write(assets / "settings.json",
              R"({"APPSFLYER_DEV_KEY":"dev-key","serviceBaseUrl":"http://127.0.0.1:7000",
                                            "ADMOB_APPID_ANDROID":"app-a"})");
    }
    // Loaded settings outlive the fixture, so empty ones are put back to keep them from reaching
    // later tests.
    void TearDown() override { Settings::Set(Settings{}); }
    test_support::TempDir root{"data-settings"};
    fs::path assets, data;
};

TEST_F(SettingsTest, AMissingFileIsCreatedFromTheDefaults) {
    const Settings settings = Settings::Load(data, assets);
    EXPECT_EQ(settings.APPSFLYER_DEV_KEY, "dev-key");
    EXPECT_EQ(Defines::APPSFLYER_DEV_KEY(), "dev-key");
    // The address is built from serviceBaseUrl with a fixed path added.
    EXPECT_EQ(Defines::TimeRequestUrl(), "http://127.0.0.1:7000/api/v1/time/get-timestamp");

    const auto written = JsonHelper::Parse(Read(data / "settings.json"));
    ASSERT_TRUE(written && written->is_object());
    EXPECT_EQ((*written)["APPSFLYER_DEV_KEY"], "dev-key");
    // The defaults written by the fixture lack this key, so the empty entry comes from the list of
    // fields and not from a copy of that file.
    EXPECT_EQ((*written)["ADMOB_APPID_IOS"], "");  // every key is there to be filled in
    EXPECT_EQ(written->begin().key(), "APPSFLYER_DEV_KEY");
}

TEST_F(SettingsTest, TheUsersValuesWinAndMissingKeysAreAdded) {
    Write(data / "settings.json",
          R"({"serviceBaseUrl":"http://10.0.0.2:8000","myNote":"keep me"})");
    const Settings settings = Settings::Load(data, assets);
    EXPECT_EQ(settings.serviceBaseUrl, "http://10.0.0.2:8000");
    // The user's file has no such key, so the value comes from the defaults.
    EXPECT_EQ(settings.ADMOB_APPID_ANDROID, "app-a");

    const auto written = JsonHelper::Parse(Read(data / "settings.json"));
    ASSERT_TRUE(written);
    EXPECT_EQ((*written)["serviceBaseUrl"], "http://10.0.0.2:8000");
    // Keys that Settings does not know survive the rewrite, so a user's own notes are not lost.
    EXPECT_EQ((*written)["myNote"], "keep me");
    EXPECT_EQ((*written)["APPSFLYER_DEV_KEY"], "dev-key");
}

TEST_F(SettingsTest, AnUnreadableFileIsReportedLeftAloneAndTheDefaultsAreUsed) {
    // The object is never closed. Its address is legible, but nothing is taken from a text that
    // fails to parse, so the default address applies below.
    const std::string broken = R"({"serviceBaseUrl": "http://10.0.0.2:8000",)";
    Write(data / "settings.json", broken);
    LogCapture log;
    const Settings settings = Settings::Load(data, assets);
    EXPECT_EQ(settings.serviceBaseUrl, "http://127.0.0.1:7000");
    EXPECT_TRUE(log.Contains("[Settings] Settings can't be read, the defaults are used."));
    // Writing the defaults here would destroy what the user had typed.
    EXPECT_EQ(Read(data / "settings.json"), broken);
}

TEST_F(SettingsTest, WithoutDefaultsEverySettingIsEmpty) {
    fs::remove(assets / "settings.json");
    LogCapture log;
    const Settings settings = Settings::Load(data, assets);
    EXPECT_EQ(settings.APPSFLYER_DEV_KEY, "");
    // With no base address the result is empty, not the bare path.
    EXPECT_EQ(Defines::TimeRequestUrl(), "");
    EXPECT_TRUE(log.Contains("[Settings] No default settings."));
}

// The shipped defaults name every setting, so a fresh data folder gets a complete file.
TEST(ShippedSettings, NameEverySetting) {
    const auto root =
        JsonHelper::Parse(Read(fs::path(GAME_SOURCE_DIR) / "assets" / "settings.json"));
    ASSERT_TRUE(root && root->is_object());
    auto expectKey = [&](const char* name) { EXPECT_TRUE(root->contains(name)) << name; };
    // Unpacks the tuple of fields and checks each name in turn; a missing name does not stop the
    // rest from being reported.
    std::apply([&](const auto&... field) { (expectKey(field.name), ...); }, Settings::Fields());
    // With each field name found above, equal counts rule out extra keys in the shipped file.
    EXPECT_EQ(root->size(), std::tuple_size_v<decltype(Settings::Fields())>);
}

}  // namespace
