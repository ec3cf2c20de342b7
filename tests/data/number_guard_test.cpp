/*
 * Exercises a key-value store that holds integers in altered form: a value goes in through Set,
 * comes back through Get, and StoredWords exposes what is held in between. The store is shared
 * state that also backs the account's levels, so the second test needs it to start without the
 * keys it reads.
 */
#include <gtest/gtest.h>

#include <climits>

#include "DataFixture.h"
#include "data/XEncryptionDividedNumberManager.h"

namespace {

using XLib::XEncryptionDividedNumberManager;

class NumberGuard : public DataTest {};

TEST_F(NumberGuard, GivesBackExactlyWhatWasStoredWithoutHoldingIt) {
    // INT_MIN and INT_MAX cover the ends of the range, and 0 checks that even a zero leaves no
    // stored word equal to itself.
    const int values[] = {0, 1, -1, 7, 200, 291, 123456789, INT_MAX, INT_MIN};
    for (int value : values) {
        XEncryptionDividedNumberManager::Set("bps", value);
        EXPECT_EQ(XEncryptionDividedNumberManager::Get("bps"), value);
        // Rewriting the same value stores other words each time.
        const auto first = XEncryptionDividedNumberManager::StoredWords("bps");
        XEncryptionDividedNumberManager::Set("bps", value);
        const auto second = XEncryptionDividedNumberManager::StoredWords("bps");
        EXPECT_EQ(XEncryptionDividedNumberManager::Get("bps"), value);
        EXPECT_NE(first, second) << value;
        for (std::uint32_t word : second)
            EXPECT_NE(word, static_cast<std::uint32_t>(value)) << value;
    }
    // Keys are independent.
    XEncryptionDividedNumberManager::Set("power", 5);
    XEncryptionDividedNumberManager::Set("goldupgrade", 5);
    EXPECT_EQ(XEncryptionDividedNumberManager::Get("power"), 5);
    EXPECT_EQ(XEncryptionDividedNumberManager::Get("goldupgrade"), 5);
    // INT_MIN is the last value the loop stored under bps, so writing the other keys must not have
    // changed it.
    EXPECT_EQ(XEncryptionDividedNumberManager::Get("bps"), INT_MIN);
}

TEST_F(NumberGuard, AnUnsetKeyIsReportedAndReadsZero) {
    LogCapture log;
    EXPECT_FALSE(XEncryptionDividedNumberManager::HasKey("offlineEarnings"));
    EXPECT_EQ(XEncryptionDividedNumberManager::Get("offlineEarnings"), 0);
    EXPECT_TRUE(log.Contains(
        "Error!! XEncryptionDividedNumberManager.Get(), has no key : offlineEarnings"));
    // Counted before the account is read, since that logs a further error; HasKey by itself logs
    // none.
    EXPECT_EQ(log.ErrorCount(), 1);

    // A fresh account reads through the guard, so it reports the same until a profile loads.
    EXPECT_EQ(GameInfo::account.bps(), 0);
    EXPECT_TRUE(log.Contains("has no key : bps"));
}

}  // namespace
