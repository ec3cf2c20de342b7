// A writer process killed with SIGKILL in the middle of its writes: on reopening, every key
// holds a whole value the writer wrote, the old or the new one, in both stores.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

#include "PrefsTestSupport.h"
#include "engine/prefs/EncryptedPrefs.h"
#include "engine/prefs/PrefsStore.h"

namespace {

namespace fs = std::filesystem;
using engine::EncryptedPrefs;
using engine::PrefsStore;

constexpr int kKeys = 12;

std::string Key(int k) {
    return "key" + std::to_string(k);
}

// Names its version and key; the body's length varies so records move between pages.
std::string Text(int version, int k) {
    return "v" + std::to_string(version) + ":" + Key(k) + ":" +
           std::string(200 + (version * 37 + k * 11) % 900,
                       static_cast<char>('a' + (version + k) % 26));
}

// The version of a text that is exactly Text(version, k); −1 for anything else.
int VersionOf(const std::string& text, int k) {
    int version = -1;
    if (text.size() < 2 || text[0] != 'v') return -1;
    const auto [end, ec] = std::from_chars(text.data() + 1, text.data() + text.size(), version);
    if (ec != std::errc{} || end == text.data() + text.size() || *end != ':') return -1;
    return text == Text(version, k) ? version : -1;
}

// Writes version after version of every key, telling the parent after each full pass.
[[noreturn]] void RunWriter(const fs::path& dir, int doneFd, int firstVersion) {
    PrefsStore plain = PrefsStore::Open(dir / PrefsStore::kFileName);
    EncryptedPrefs sealed = EncryptedPrefs::Open(dir / EncryptedPrefs::kFileName);
    if (!plain.IsPersistent() || !sealed.IsPersistent() || !sealed.Initialize(kTestKeys)) _exit(2);
    for (int version = firstVersion;; ++version) {
        for (int k = 0; k < kKeys; ++k)
            if (!plain.SetInt(Key(k), version) || !sealed.SetString(Key(k), Text(version, k)))
                _exit(3);
        const char done = 1;
        if (write(doneFd, &done, 1) != 1) _exit(4);
    }
}

TEST(PrefsCrashTest, AWriterKilledAtAnyMomentLeavesEveryKeyOldOrNew) {
    TempDir dir;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    int lastVersion = 0;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const int firstVersion = lastVersion + 1;
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            close(fds[0]);
            RunWriter(dir.path(), fds[1], firstVersion);
        }
        close(fds[1]);
        // The kill lands somewhere in the pass after this many finished ones.
        const int finished = std::uniform_int_distribution<int>(1, 6)(rng);
        bool heard = true;
        for (int i = 0; i < finished && heard; ++i) {
            char done = 0;
            heard = read(fds[0], &done, 1) == 1;
        }
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(fds[0]);
        ASSERT_TRUE(heard) << "the writer stopped early, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        LogCapture log;
        PrefsStore plain = PrefsStore::Open(dir.path() / PrefsStore::kFileName);
        EncryptedPrefs sealed = EncryptedPrefs::Open(dir.path() / EncryptedPrefs::kFileName);
        ASSERT_TRUE(sealed.Initialize(kTestKeys));
        // In the writer's order; a cut somewhere leaves the newest version before it and the
        // one before after it.
        std::vector<int> versions;
        for (int k = 0; k < kKeys; ++k) {
            versions.push_back(plain.GetInt(Key(k), -1));
            versions.push_back(VersionOf(sealed.GetString(Key(k)), k));
        }
        const int newest = versions.front();
        EXPECT_GE(newest, firstVersion + finished - 1);
        for (std::size_t i = 0; i < versions.size(); ++i) {
            EXPECT_TRUE(versions[i] == newest || versions[i] == newest - 1)
                << "write " << i << " holds version " << versions[i] << ", newest " << newest;
            if (i > 0) {
                EXPECT_LE(versions[i], versions[i - 1]) << "write " << i;
            }
        }
        EXPECT_GE(versions.back(), firstVersion + finished - 1);
        EXPECT_TRUE(log.Errors().empty());
        lastVersion = newest;
    }
}

}  // namespace
