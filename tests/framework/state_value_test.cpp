/*
 * Checks a value type that can hold a member of several different enumerations and still tell them
 * apart. The first test covers identity: equality, type queries, and use as a map key. The second
 * covers turning a held value back into the text of its declared member, with gapped, negative and
 * undeclared numbers among the cases.
 */
#include <gtest/gtest.h>

#include <map>

#include "framework/Message.h"
#include "framework/PlayerState.h"
#include "framework/ScenePlayState.h"
#include "framework/StateValue.h"

namespace {
// Mixes explicit and implied values on purpose: SparseNext follows -2 and becomes -1, and
// SparseLast follows 0x10 and becomes 17, so names cannot be looked up by position.
MN_ENUM(Sparse, SparseLow = -2, SparseNext, SparseHex = 0x10, SparseLast);
}

TEST(StateValueTest, ValuesCarryTheirEnumeration) {
    const StateValue none = ScenePlayState::ScenePlayStateNone;
    const StateValue idle = PlayerState::PlayerStateIdle;
    // Both hold the same number, so the inequality on the next line can come only from the
    // enumeration.
    EXPECT_EQ(none.Value(), idle.Value());
    EXPECT_NE(none, idle);
    EXPECT_NE(StateValue(Message::PlayerDie), none);
    EXPECT_EQ(idle, PlayerState::PlayerStateIdle);
    EXPECT_TRUE(idle.Is<PlayerState>());
    EXPECT_FALSE(idle.Is<ScenePlayState>());
    EXPECT_EQ(idle.As<PlayerState>(), PlayerState::PlayerStateIdle);
    EXPECT_FALSE(StateValue().HasValue());
    EXPECT_NE(StateValue(), none);

    // The two keys share a number, so ordering must also take in the enumeration; otherwise idle
    // would count as a duplicate of none and its entry would be dropped.
    std::map<StateValue, int> table{{none, 1}, {idle, 2}};
    EXPECT_EQ(table.at(PlayerState::PlayerStateIdle), 2);
    EXPECT_EQ(table.count(ScenePlayState::ScenePlayStateIntro), 0u);
}

TEST(StateValueTest, NamesAreTheDeclaredMembers) {
    struct Case {
        StateValue value;
        std::string name;
    };
    const Case cases[] = {
        {ScenePlayState::ScenePlayStateReadyToNextLevel, "ScenePlayStateReadyToNextLevel"},
        {ScenePlayState::ScenePlayStateRetry, "ScenePlayStateRetry"},
        {PlayerState::PlayerStateInvincibilityMoveAction, "PlayerStateInvincibilityMoveAction"},
        {Message::PlayerNotInvincibility, "PlayerNotInvincibility"},
        {Sparse::SparseLow, "SparseLow"},
        {Sparse::SparseNext, "SparseNext"},
        {Sparse::SparseLast, "SparseLast"},
        {static_cast<ScenePlayState>(42), "42"},
        {StateValue(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.Name(), c.name);
    // These pin the numbers as well, since a name lookup could succeed even if a member had
    // shifted.
    EXPECT_EQ(static_cast<int>(Sparse::SparseNext), -1);
    EXPECT_EQ(static_cast<int>(Sparse::SparseLast), 17);
    EXPECT_EQ(static_cast<int>(ScenePlayState::ScenePlayStateRetry), 7);
    EXPECT_EQ(static_cast<int>(PlayerState::PlayerStateInvincibilityMoveAction), 6);
    EXPECT_EQ(static_cast<int>(Message::PlayerNotInvincibility), 4);
    EXPECT_EQ(MnEnumName(Sparse::SparseHex), "SparseHex");
}
