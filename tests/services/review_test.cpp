// When the store-review prompt may open.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ServicesFixture.h"
#include "data/GameInfo.h"
#include "services/ReviewManager.h"

using namespace servicestest;

namespace {

// Feeds ReviewManager a review flag, a play state and no screen, through lambdas that read the
// fixture's fields when called, so a test changes an input by assigning a field. Ask adds the
// player's level, and the manager decides from these together with its own popup flag.
class ReviewTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        ReviewManager::SetSources({[this] { return reviewOpen; }, [this] { return state; }, {}});
    }
    void TearDown() override {
        // The sources capture the fixture, so they are dropped here instead of staying in the
        // static manager once the fixture is gone.
        ReviewManager::SetSources({});
        ServicesTest::TearDown();
    }
    bool Ask(int level) {
        GameInfo::account.playerInfo.level = level;
        return ReviewManager::Instance()->CanReviewPopupOpened();
    }

    int reviewOpen = 0;
    ScenePlayState state = ScenePlayState::ScenePlayStateSuccess;
};

TEST_F(ReviewTest, LevelRules) {
    constexpr auto Lobby = ScenePlayState::ScenePlayStateLobby;
    constexpr auto Success = ScenePlayState::ScenePlayStateSuccess;
    constexpr auto Play = ScenePlayState::ScenePlayStatePlay;
    struct Case {
        int reReview;
        int level;
        ScenePlayState state;
        bool opens;
    };
    // For a positive reReview n the rows fit one pattern: level at least 10 and level - 1
    // divisible by n. With n = 5, level 16 passes (15 / 5), 17 does not, and 6 is too low. Level
    // 11 opens in two rows, so asking alone does not use a level up.
    const Case cases[] = {
        {0, 11, Success, true},  {0, 11, Lobby, false},   {0, 12, Success, false},
        {0, 21, Success, false}, {5, 16, Success, true},  {5, 21, Play, true},
        {5, 26, Success, true},  {5, 11, Success, true},  {5, 10, Success, false},
        {5, 17, Success, false}, {5, 16, Lobby, false},   {5, 6, Success, false},
        {-1, 9, Success, false}, {-1, 10, Success, true}, {-1, 13, Success, true},
        {-1, 13, Lobby, false},  {1, 12, Success, true},  {3, 10, Success, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("reReview " + std::to_string(c.reReview) + " level " +
                     std::to_string(c.level));
        GameInfo::configInfo.balance.selectedConfig.reReview = c.reReview;
        state = c.state;
        EXPECT_EQ(Ask(c.level), c.opens);
    }
}

TEST_F(ReviewTest, OncePerLevelInARunAndNeverAfterTheStore) {
    GameInfo::configInfo.balance.selectedConfig.reReview = 5;
    ReviewManager& review = *ReviewManager::Instance();
    EXPECT_EQ(review.GetReviewPopupFlag(), 0);
    ASSERT_TRUE(Ask(21));
    review.SetReviewPopupFlag(21);
    EXPECT_FALSE(Ask(21));
    EXPECT_TRUE(Ask(26));
    reviewOpen = 1;
    // Level 26 was accepted just before, so this refusal comes from reviewOpen alone.
    EXPECT_FALSE(Ask(26));
    EXPECT_FALSE(Ask(11));
}

TEST_F(ReviewTest, OpenHandsTheCompletionToTheScreenOrRunsIt) {
    int closed = 0;
    ReviewManager::Instance()->Open([&] { ++closed; });
    EXPECT_EQ(closed, 1) << "without a screen the popup chain must go on";

    std::function<void()> kept;
    ReviewManager::SetSources({{}, {}, [&](std::function<void()> onClosed) { kept = onClosed; }});
    ReviewManager::Instance()->Open([&] { ++closed; });
    EXPECT_EQ(closed, 1);
    ASSERT_TRUE(kept);
    kept();
    EXPECT_EQ(closed, 2);
}

}  // namespace
