// The data folder on the device: private to the player, with the encrypted store's key kept
// apart from the settings, for a fresh folder and for one an earlier version left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "GameProcess.h"
#include "data/LocalDataStorage.h"
#include "data/PlayerInfo.h"
#include "engine/prefs/DeviceKey.h"
#include "engine/prefs/EncryptedPrefs.h"

namespace {

namespace fs = std::filesystem;
using gametest::RunGame;
using gametest::TempDir;

unsigned Mode(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Every folder 0700 and every file 0600, the folder itself included; returns the files seen.
std::vector<std::string> ExpectPrivate(const fs::path& folder) {
    std::vector<std::string> files;
    EXPECT_EQ(Mode(folder), 0700u) << folder;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_directory()) {
            EXPECT_EQ(Mode(entry.path()), 0700u) << entry.path();
        } else {
            EXPECT_EQ(Mode(entry.path()), 0600u) << entry.path();
            files.push_back(fs::relative(entry.path(), folder).string());
        }
    }
    return files;
}

// The cipher key texts an earlier version sealed the store with: the shipped settings'.
engine::EncryptedPrefs::KeyTexts ShippedKeyTexts() {
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/assets/settings.json");
    const auto settings = nlohmann::json::parse(in);
    engine::EncryptedPrefs::KeyTexts texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = settings.at("prefsCipherKey" + std::to_string(i + 1)).get<std::string>();
    return texts;
}

// No keyring in these runs: the key file is the one under test, for the game and for the
// checks made here.
const std::map<std::string, std::string> kNoKeyring = {{"DBUS_SESSION_BUS_ADDRESS", ""}};

class DataAtRest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS")) saved = bus;
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    void TearDown() override {
        if (saved) ::setenv("DBUS_SESSION_BUS_ADDRESS", saved->c_str(), 1);
    }
    std::optional<std::string> saved;
};

TEST_F(DataAtRest, AFreshFolderIsPrivateAndItsStoreIsSealedUnderAKeyOfItsOwn) {
    TempDir dir;
    const fs::path data = dir / "data";
    ::umask(022);  // the usual one: what the game makes must not depend on it
    auto run = RunGame({"--headless", "--frames", "30", "--data-dir", data.string()}, dir.path(),
                       kNoKeyring);
    ASSERT_TRUE(run.exited && run.status == 0) << run.err;
    const std::vector<std::string> files = ExpectPrivate(data);
    for (const char* expected : {"settings.json", "prefs.db", "prefs-encrypted.db", "prefs.key"})
        EXPECT_NE(std::find(files.begin(), files.end(), expected), files.end()) << expected;

    // The key is random and the store opens under it, not under the shipped texts.
    const auto device = engine::DeviceKey::Obtain(data);
    ASSERT_TRUE(device);
    EXPECT_FALSE(device->created);
    const std::string keyFile = gametest::ReadFile(data / "prefs.key");
    EXPECT_EQ(keyFile.size(), 65u);
    EXPECT_EQ(gametest::ReadFile(data / "settings.json").find(keyFile.substr(0, 64)),
              std::string::npos);
    auto sealed = engine::EncryptedPrefs::Open(data / "prefs-encrypted.db");
    ASSERT_TRUE(sealed.Initialize(device->key));
    sealed.SetString("probe", "value");
    EXPECT_EQ(sealed.GetString("probe"), "value");
    ASSERT_TRUE(sealed.Initialize(ShippedKeyTexts()));
    EXPECT_EQ(sealed.GetString("probe", "absent"), "absent");
}

TEST_F(DataAtRest, AnEarlierVersionsFolderIsTightenedAndItsStoreKeepsOpening) {
    TempDir dir;
    const fs::path data = dir / "data";
    fs::create_directories(data / "backend");
    fs::permissions(data, fs::perms(0755));
    {
        // What the earlier version left: a store sealed under the shipped texts, readable by all.
        auto old = engine::EncryptedPrefs::Open(data / "prefs-encrypted.db");
        ASSERT_TRUE(old.Initialize(ShippedKeyTexts()));
        PlayerInfo profile;
        profile.gold = 4321;
        profile.lastPlayDate = "9999-12-31 23:59:59";  // beyond the clock: must still start
        ASSERT_TRUE(old.SetString(LocalDataStorage::kPlayerDataKey, profile.ToJson()));
    }
    std::ofstream(data / "backend" / "notes.txt") << "x";
    for (const auto& entry : fs::recursive_directory_iterator(data))
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));

    auto run = RunGame({"--headless", "--frames", "30", "--data-dir", data.string()}, dir.path(),
                       kNoKeyring);
    ASSERT_TRUE(run.exited && run.status == 0) << run.err;
    ExpectPrivate(data);

    const auto device = engine::DeviceKey::Obtain(data);
    ASSERT_TRUE(device);
    auto sealed = engine::EncryptedPrefs::Open(data / "prefs-encrypted.db");
    ASSERT_TRUE(sealed.Initialize(device->key));
    const auto kept = PlayerInfo::FromJson(sealed.GetString(LocalDataStorage::kPlayerDataKey));
    ASSERT_TRUE(kept) << "the profile opens under the device key";
    EXPECT_EQ(kept->gold, 4321);
    ASSERT_TRUE(sealed.Initialize(ShippedKeyTexts()));
    EXPECT_FALSE(sealed.HasKey(LocalDataStorage::kPlayerDataKey)) << "not under the shipped key";
}

TEST_F(DataAtRest, AKeyFileThatHoldsNoKeyIsNeverReplaced) {
    TempDir dir;
    const fs::path data = dir / "data";
    fs::create_directories(data);
    std::ofstream(data / "prefs.key") << "not a key\n";
    EXPECT_FALSE(engine::DeviceKey::Obtain(data));
    EXPECT_EQ(gametest::ReadFile(data / "prefs.key"), "not a key\n");
}

}  // namespace

namespace {

bool HasKeyringDaemon() {
    return fs::exists("/usr/bin/dbus-run-session") && fs::exists("/usr/bin/gnome-keyring-daemon");
}

// Runs the game in a desktop session of its own: a session bus and an unlocked GNOME Keyring
// whose files live under `home`. True when the game exited 0; its trace goes to `trace`.
bool RunInKeyringSession(const fs::path& home, const fs::path& data, const fs::path& trace) {
    const std::string game = std::string(GAME_BINARY) + " --headless --frames 30 --data-dir '" +
                             data.string() + "' --trace '" + trace.string() + "'";
    const std::string command =
        "HOME='" + home.string() + "' XDG_DATA_HOME='" + (home / "share").string() +
        "' dbus-run-session -- sh -c \"printf pw | gnome-keyring-daemon --unlock "
        "--components=secrets >/dev/null 2>&1; exec " +
        game + "\" >'" + (home / "session.log").string() + "' 2>&1";
    return std::system(command.c_str()) == 0;
}

// A run that took the folder for a new player (its profile did not open) signs up.
bool SignedUp(const fs::path& trace) {
    return gametest::ReadFile(trace).find(R"("name":"sign_up")") != std::string::npos;
}

}  // namespace

TEST_F(DataAtRest, OnADesktopTheKeyLivesInTheKeyringAndALaterSessionFindsIt) {
    if (!HasKeyringDaemon()) GTEST_SKIP() << "no session bus or GNOME Keyring here";
    TempDir dir;
    const fs::path data = dir / "data";
    const fs::path home = dir / "home";
    fs::create_directories(home);
    {
        auto old = engine::EncryptedPrefs::Open(data / "prefs-encrypted.db");
        ASSERT_TRUE(old.Initialize(ShippedKeyTexts()));
        PlayerInfo profile;
        profile.gold = 4321;
        ASSERT_TRUE(old.SetString(LocalDataStorage::kPlayerDataKey, profile.ToJson()));
    }

    ASSERT_TRUE(RunInKeyringSession(home, data, dir / "first.jsonl"))
        << gametest::ReadFile(home / "session.log");
    EXPECT_FALSE(SignedUp(dir / "first.jsonl")) << "the earlier version's profile opened";
    EXPECT_FALSE(fs::exists(data / "prefs.key"))
        << "the key is in the keyring, not beside the data";
    ExpectPrivate(data);
    {
        auto sealed = engine::EncryptedPrefs::Open(data / "prefs-encrypted.db");
        ASSERT_TRUE(sealed.Initialize(ShippedKeyTexts()));
        EXPECT_FALSE(sealed.HasKey(LocalDataStorage::kPlayerDataKey))
            << "moved off the shipped key";
    }

    // A later session of the same desktop finds the key and the profile opens again.
    ASSERT_TRUE(RunInKeyringSession(home, data, dir / "second.jsonl"));
    EXPECT_FALSE(SignedUp(dir / "second.jsonl"));
    EXPECT_FALSE(fs::exists(data / "prefs.key"));
}
