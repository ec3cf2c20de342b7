/*
 * Exercises the encrypted string store through its public calls and, by way of Records(), through
 * the raw records beneath it. The tests share a fixture that supplies a temporary folder, one
 * store path and a log capture, so closing a store and opening another on the same path stands in
 * for a restart. Between the two, a test damages records, changes the key texts or leaves the
 * store without a key, then checks what a reader gets back. Records that can't be opened have to
 * read as absent and be logged without showing their value.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "PrefsTestSupport.h"
#include "engine/prefs/EncryptedPrefs.h"
#include "engine/prefs/PrefsStore.h"

namespace {

namespace fs = std::filesystem;
using engine::EncryptedPrefs;
using engine::PrefsStore;

// The tests search files and log lines for the literal pieces 123456789 and group_B, so a change
// to this value must be carried into those searches or they pass without proving anything.
const std::string kProfile = R"({"level":42,"gold":123456789,"configidentifier":"group_B"})";

class EncryptedPrefsTest : public ::testing::Test {
protected:
    // Uses EXPECT because a fatal ASSERT can't be used in a function that returns a value; a
    // failed Initialize is recorded and the test goes on.
    EncryptedPrefs OpenStore() {
        EncryptedPrefs store = EncryptedPrefs::Open(path);
        EXPECT_TRUE(store.Initialize(kTestKeys));
        return store;
    }
    // Errors that name `key`; none may show the value.
    int ReportsOf(const std::string& key) const {
        int n = 0;
        for (const std::string& line : log.Errors()) {
            EXPECT_EQ(line.find("123456789"), std::string::npos) << line;
            // The quotes are part of the search, so a longer key that merely contains this one
            // isn't counted. Each matching line adds one.
            n += line.find('"' + key + '"') != std::string::npos;
        }
        return n;
    }

    // Members are built in declaration order, and path is computed from dir, so dir has to stay
    // first.
    TempDir dir;
    fs::path path = dir.path() / EncryptedPrefs::kFileName;
    LogCapture log;
};

TEST_F(EncryptedPrefsTest, ValuesSurviveReopeningAndNeverReachTheFileInPlain) {
    {
        EncryptedPrefs store = OpenStore();
        EXPECT_FALSE(store.HasKey("playerData"));
        EXPECT_EQ(store.GetString("playerData", "none"), "none");
        EXPECT_TRUE(store.SetString("playerData", kProfile));
        // An empty value is still a stored value: after reopening, HasKey is true and the default
        // "none" isn't returned.
        EXPECT_TRUE(store.SetString("configData", ""));
        EXPECT_TRUE(store.SetString("gone", "x"));
        EXPECT_TRUE(store.DeleteKey("gone"));
        EXPECT_EQ(store.GetString("playerData"), kProfile);
    }
    // Recent writes may sit in the "-wal" file instead of the main one, so both are searched.
    // ReadBytes gives an empty string if a file can't be opened.
    const std::string file = ReadBytes(path) + ReadBytes(path.string() + "-wal");
    EXPECT_EQ(file.find("123456789"), std::string::npos);
    EXPECT_EQ(file.find("group_B"), std::string::npos);

    EncryptedPrefs store = OpenStore();
    EXPECT_EQ(store.GetString("playerData"), kProfile);
    EXPECT_TRUE(store.HasKey("configData"));
    EXPECT_EQ(store.GetString("configData", "none"), "");
    EXPECT_FALSE(store.HasKey("gone"));
    // The same value sealed twice differs: every record has a fresh nonce.
    const auto first = store.Records().GetBytes("playerData");
    store.SetString("playerData", kProfile);
    EXPECT_NE(store.Records().GetBytes("playerData"), first);

    EXPECT_TRUE(store.DeleteAll());
    EXPECT_FALSE(store.HasKey("playerData"));
    // Looking up keys that were never set or were deleted must not count as an error.
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(EncryptedPrefsTest, ABadRecordReadsAsAbsentAndIsReportedOncePerKey) {
    using Bytes = PrefsStore::Bytes;
    // Each case rewrites the raw record of playerData below the encryption. The copied configData
    // record is intact in itself, so that case passes only if a record is tied to the key it was
    // sealed under.
    const struct {
        const char* name;
        std::function<void(PrefsStore&)> spoil;
    } cases[] = {
        {"ciphertext byte flipped",
         [](PrefsStore& r) {
             Bytes b = *r.GetBytes("playerData");
             b[b.size() / 2] ^= 0x01;
             r.SetBytes("playerData", b);
         }},
        {"nonce byte flipped",
         [](PrefsStore& r) {
             Bytes b = *r.GetBytes("playerData");
             b[3] ^= 0x80;
             r.SetBytes("playerData", b);
         }},
        {"tag cut off",
         [](PrefsStore& r) {
             Bytes b = *r.GetBytes("playerData");
             b.resize(b.size() - 16);
             r.SetBytes("playerData", b);
         }},
        {"shorter than a header", [](PrefsStore& r) { r.SetBytes("playerData", Bytes(10, 7)); }},
        {"unknown format",
         [](PrefsStore& r) {
             Bytes b = *r.GetBytes("playerData");
             b[0] = 2;
             r.SetBytes("playerData", b);
         }},
        {"record of another key",
         [](PrefsStore& r) { r.SetBytes("playerData", *r.GetBytes("configData")); }},
        {"plain text in its place", [](PrefsStore& r) { r.SetString("playerData", "{}"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one log and one file, so the report counts below have to start from
        // zero.
        log.lines.clear();
        {
            EncryptedPrefs store = OpenStore();
            // From the second case on, playerData still holds the five bad bytes written at the
            // end of the previous one; this write replaces them.
            store.SetString("playerData", kProfile);
            store.SetString("configData", R"({"configIndex":0})");
            c.spoil(store.Records());
        }
        EncryptedPrefs store = OpenStore();
        EXPECT_FALSE(store.HasKey("playerData"));
        EXPECT_EQ(store.GetString("playerData", "none"), "none");
        EXPECT_EQ(store.GetString("playerData"), "");
        // Three lookups have failed by now, yet only one report is expected.
        EXPECT_EQ(ReportsOf("playerData"), 1);
        // The other key is untouched and still opens.
        EXPECT_EQ(store.GetString("configData"), R"({"configIndex":0})");
        EXPECT_EQ(log.Errors().size(), 1u);

        // A new value opens again, and a later failure of it is reported again.
        store.SetString("playerData", kProfile);
        EXPECT_EQ(store.GetString("playerData"), kProfile);
        store.Records().SetBytes("playerData", PrefsStore::Bytes(5, 0));
        EXPECT_FALSE(store.HasKey("playerData"));
        // The log wasn't cleared since the first failure, so the total is two: one before the
        // rewrite and one after it.
        EXPECT_EQ(ReportsOf("playerData"), 2);
    }
}

TEST_F(EncryptedPrefsTest, AnotherCipherKeyReadsEveryValueAsAbsent) {
    {
        EncryptedPrefs store = OpenStore();
        store.SetString("playerData", kProfile);
        store.SetString("configData", "{}");
    }
    // One character of one text differs; so does the same texts in another order.
    EncryptedPrefs::KeyTexts oneChange = kTestKeys;
    // Flips the lowest bit of the last character, turning "Zc6fGq1o" into "Zc6fGq1n".
    oneChange[4].back() ^= 1;
    EncryptedPrefs::KeyTexts swapped = kTestKeys;
    std::swap(swapped[0], swapped[1]);
    EncryptedPrefs::KeyTexts shifted = kTestKeys;
    // Moves one character across a boundary, giving "k1A8xQ2zP" and "w0rLm7c". All five joined
    // together read the same as before, so this catches a key derived from the plain
    // concatenation.
    shifted[0] += shifted[1].substr(0, 1);
    shifted[1].erase(0, 1);
    for (const auto& keys : {oneChange, swapped, shifted}) {
        log.lines.clear();
        EncryptedPrefs store = EncryptedPrefs::Open(path);
        // Initialize succeeds with the wrong texts too; the mismatch shows only when a record is
        // read.
        ASSERT_TRUE(store.Initialize(keys));
        EXPECT_EQ(store.GetString("playerData", "none"), "none");
        EXPECT_FALSE(store.HasKey("configData"));
        EXPECT_EQ(ReportsOf("playerData"), 1);
        EXPECT_EQ(ReportsOf("configData"), 1);

        // The right texts open them again in the same store.
        ASSERT_TRUE(store.Initialize(kTestKeys));
        // Also shows that the failed reads left the stored record in place.
        EXPECT_EQ(store.GetString("playerData"), kProfile);
    }
}

TEST_F(EncryptedPrefsTest, WithoutAKeyNothingIsReadOrWritten) {
    {
        EncryptedPrefs store = OpenStore();
        store.SetString("playerData", kProfile);
        store.SetString("configData", "{}");
    }
    EncryptedPrefs store = EncryptedPrefs::Open(path);
    EXPECT_FALSE(store.IsInitialized());
    EXPECT_FALSE(store.HasKey("playerData"));
    EXPECT_FALSE(store.SetString("playerData", "plain"));
    // Both the lookup and the write were refused, but together they log a single error.
    EXPECT_EQ(log.Errors().size(), 1u);

    EncryptedPrefs::KeyTexts missing = kTestKeys;
    // One empty text among the five is enough for Initialize to fail, and the store stays without
    // a key.
    missing[2].clear();
    EXPECT_FALSE(store.Initialize(missing));
    EXPECT_FALSE(store.IsInitialized());
    EXPECT_FALSE(store.HasKey("playerData"));

    // Deleting needs no key.
    EXPECT_TRUE(store.DeleteKey("configData"));
    ASSERT_TRUE(store.Initialize(kTestKeys));
    // The old profile is still there, so the refused write of "plain" never touched the record.
    EXPECT_EQ(store.GetString("playerData"), kProfile);
    EXPECT_FALSE(store.HasKey("configData"));
}

}  // namespace
