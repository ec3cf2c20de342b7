/*
 * Checks a key-value preference store through its public calls: typed reads with defaults, writes
 * and deletes that report whether they reached the disk, and opening on a healthy, unreachable or
 * unusable path. Each test works in a temporary folder of its own and opens the store by path. The
 * proof is usually a second store opened on the same path, since a live store could answer from
 * memory alone. Blocks end one store's life before the next step touches the file.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>

#include "PrefsTestSupport.h"
#include "engine/prefs/PrefsStore.h"

namespace {

namespace fs = std::filesystem;
using engine::PrefsStore;

// What the first test leaves in the store, checked on the live store and after a reopen.
void ExpectFilledState(const PrefsStore& store) {
    EXPECT_EQ(store.GetInt("tapkey"), 3);
    // The lowest int shows a narrowed or sign-losing column at once.
    EXPECT_EQ(store.GetInt("low"), INT_MIN);
    EXPECT_EQ(store.GetString("optionData"), R"({"sound":0,"vibration":1,"language":23})");
    // A value of another kind reads as the default.
    EXPECT_EQ(store.GetString("tapkey", "none"), "none");
    EXPECT_EQ(store.GetInt("optionData", -1), -1);
    // Empty values are values.
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetString("empty", "none"), "");
    // A missing key gives a result that tests false, as the first test checks before writing.
    // Equality with an empty Bytes therefore shows that the key is present and holds zero bytes.
    EXPECT_EQ(store.GetBytes("noBytes"), PrefsStore::Bytes{});
    // The leading 0 would expose a value cut at its first null byte, and 255 one forced through a
    // text encoding.
    EXPECT_EQ(store.GetBytes("bytes"), (PrefsStore::Bytes{0, 1, 255}));
    // The last write decides the kind.
    EXPECT_EQ(store.GetInt("kind"), 5);
    EXPECT_FALSE(store.HasKey("gone"));
    EXPECT_EQ(store.GetInt("gone", 9), 9);
    // The whole list is compared, so order counts: keys come back sorted, not in the order they
    // were written (tapkey went in first). It also proves that neither the deleted "gone" nor
    // "never-set" left an entry.
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"bytes", "empty", "kind", "low", "noBytes",
                                                      "optionData", "tapkey"}));
}

TEST(PrefsStoreTest, ValuesKindsAndDeletesSurviveReopening) {
    TempDir dir;
    const fs::path path = dir.path() / PrefsStore::kFileName;
    {
        PrefsStore store = PrefsStore::Open(path);
        ASSERT_TRUE(store.IsPersistent());
        // Nothing is written yet, so each read must give the caller's default or an absent result.
        EXPECT_FALSE(store.HasKey("tapkey"));
        EXPECT_EQ(store.GetInt("cru", 1), 1);
        EXPECT_EQ(store.GetString("optionData", "fallback"), "fallback");
        EXPECT_FALSE(store.GetBytes("bytes"));

        EXPECT_TRUE(store.SetInt("tapkey", 3));
        EXPECT_TRUE(store.SetInt("low", INT_MIN));
        EXPECT_TRUE(store.SetString("optionData", R"({"sound":0,"vibration":1,"language":23})"));
        EXPECT_TRUE(store.SetString("empty", ""));
        EXPECT_TRUE(store.SetBytes("noBytes", {}));
        EXPECT_TRUE(store.SetBytes("bytes", {0, 1, 255}));
        // Text first, then an int under the same key: the second write must replace the first, not
        // sit beside it.
        EXPECT_TRUE(store.SetString("kind", "text"));
        EXPECT_TRUE(store.SetInt("kind", 5));
        EXPECT_TRUE(store.SetInt("gone", 1));
        EXPECT_TRUE(store.DeleteKey("gone"));
        // Deleting a key that was never there counts as success.
        EXPECT_TRUE(store.DeleteKey("never-set"));
        ExpectFilledState(store);
    }
    {
        PrefsStore store = PrefsStore::Open(path);
        ExpectFilledState(store);
        // Clearing must leave the store usable: the write after it is the only key that the third
        // opening finds.
        EXPECT_TRUE(store.DeleteAll());
        EXPECT_TRUE(store.Keys().empty());
        EXPECT_TRUE(store.SetInt("upads", 1));
    }
    PrefsStore store = PrefsStore::Open(path);
    EXPECT_EQ(store.Keys(), std::vector<std::string>{"upads"});
    EXPECT_EQ(store.GetInt("cru", 1), 1);
}

TEST(PrefsStoreTest, WhatAChildProcessWroteIsReadByTheParent) {
    TempDir dir;
    const fs::path path = dir.path() / PrefsStore::kFileName;
    {
        // The parent's store is closed before fork(), so the child inherits no open store and
        // opens its own. The three values are there to be overwritten and deleted.
        PrefsStore store = PrefsStore::Open(path);
        store.SetInt("review", 0);
        store.SetString("optionData", "before");
        store.SetInt("tuto", 1);
    }
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        PrefsStore store = PrefsStore::Open(path);
        // The child uses no gtest checks, because failures recorded there would be lost with its
        // process. The && chain folds the four results into the exit code instead: one false makes
        // it 1.
        const bool ok = store.SetInt("review", 1) && store.SetString("optionData", "after") &&
                        store.DeleteKey("tuto") && store.SetInt("7", 7);
        // No destructor runs: the values must already be on disk.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    // Waiting here puts all of the child's writes before the parent's reads.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Must come before WEXITSTATUS, which has a meaning only for a normal exit. A child killed by
    // a signal fails here.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    PrefsStore store = PrefsStore::Open(path);
    EXPECT_EQ(store.GetInt("review"), 1);
    EXPECT_EQ(store.GetString("optionData"), "after");
    EXPECT_FALSE(store.HasKey("tuto"));
    EXPECT_EQ(store.GetInt("7"), 7);
}

TEST(PrefsStoreTest, AnUnavailableFileKeepsValuesInMemoryAndIsWrittenOnceItOpens) {
    TempDir dir;
    // A plain file where the store's folder should be: nothing can be created below it.
    const fs::path blocker = dir.path() / "data";
    std::ofstream(blocker) << "in the way";
    const fs::path path = blocker / PrefsStore::kFileName;

    // Capturing starts before Open, which is the call that logs the error.
    LogCapture log;
    PrefsStore store = PrefsStore::Open(path);
    EXPECT_FALSE(store.IsPersistent());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find(path.string()), std::string::npos);

    // A setter returns false when the value did not reach the disk, yet keeps it: the read of
    // "cru" below gives 0, not its default 1.
    EXPECT_FALSE(store.SetInt("cru", 0));
    EXPECT_FALSE(store.SetString("optionData", "{}"));
    // Set and deleted while there is no file, so "bru" must be missing from the file written later
    // as well.
    EXPECT_FALSE(store.SetInt("bru", 1));
    EXPECT_FALSE(store.DeleteKey("bru"));
    EXPECT_EQ(store.GetInt("cru", 1), 0);
    EXPECT_FALSE(store.HasKey("bru"));
    // Failed retries are not reported again.
    EXPECT_EQ(log.Errors().size(), 1u);

    // With the obstacle gone, the next write opens the file and carries the earlier values along:
    // "cru" and "optionData" are found on reopening although their own setters returned false.
    fs::remove(blocker);
    EXPECT_TRUE(store.SetInt("tapkey", 2));
    EXPECT_TRUE(store.IsPersistent());

    PrefsStore reopened = PrefsStore::Open(path);
    EXPECT_EQ(reopened.Keys(), (std::vector<std::string>{"cru", "optionData", "tapkey"}));
    EXPECT_EQ(reopened.GetInt("cru", 1), 0);
    EXPECT_EQ(reopened.GetString("optionData"), "{}");
}

// Makes `path` a file that is not a usable store.
void WriteGarbage(const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 200; ++i) out << "not a database, just bytes " << i << '\n';
}

// A sound SQLite file with a table kv of one column, x. Nothing in it is damaged, so only the
// table's shape can give it away.
void WriteForeignTable(const fs::path& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE kv(x INTEGER); INSERT INTO kv VALUES(1);", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
}

// A real store whose file is cut short, as a full disk or a bad copy would leave it.
void WriteTruncatedStore(const fs::path& path) {
    {
        PrefsStore store = PrefsStore::Open(path);
        // 400 values of 200 characters make 80,000 bytes, so halving the file takes real content
        // away and not just slack. The letter cycles with the index: key27 holds 'b's.
        for (int i = 0; i < 400; ++i)
            store.SetString("key" + std::to_string(i), std::string(200, 'a' + i % 26));
    }
    fs::resize_file(path, fs::file_size(path) / 2);
}

TEST(PrefsStoreTest, AnUnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"garbage", WriteGarbage},
        {"foreign table", WriteForeignTable},
        {"truncated", WriteTruncatedStore},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path path = dir.path() / PrefsStore::kFileName;
        c.make(path);
        // Read before Open, which moves the file away, to compare with the .corrupt copy
        // afterwards.
        const std::string bad = ReadBytes(path);

        LogCapture log;
        {
            PrefsStore store = PrefsStore::Open(path);
            EXPECT_EQ(log.Errors().size(), 1u);
            EXPECT_TRUE(store.Keys().empty());
            EXPECT_TRUE(store.IsPersistent());
            EXPECT_TRUE(store.SetInt("tuto", 1));
        }
        // Compared as a whole: the bytes are not worth printing.
        EXPECT_TRUE(ReadBytes(path.string() + ".corrupt") == bad);
        PrefsStore reopened = PrefsStore::Open(path);
        EXPECT_EQ(reopened.Keys(), std::vector<std::string>{"tuto"});
        // Still the one error from the first opening: the replacement file opens without
        // complaint.
        EXPECT_EQ(log.Errors().size(), 1u);
    }
}

}  // namespace
