#pragma once
// The schedule of one level: how many balls of each size, how many bursts clear it, the
// points of the balls in play and the position in the health sequence. Made new when a level
// begins, from the account's level and the balance in force.
#include <array>

class BallSpawnData {
public:
    // Bursts needed to clear the level.
    int currentLevelMaxBallCount = 0;
    // Bursts so far.
    int currentLevelBallCount = 0;
    // Smallest-size bursts the scheduled balls yield (the coins are paced by it).
    int currentLevelMaxSmallBall = 0;
    int currentLevelSmallBallCount = 0;  // not used
    // Sum of the points of the balls in play.
    int currentPoint = 0;
    // Position in the health sequence; 0 before the first release.
    int ballOrder = 0;
    // Scheduled balls per size: [0] smallest .. [3] biggest.
    std::array<int, 4> ballCount{};

    // Works out the counts of the account's level.
    BallSpawnData();

    const std::array<int, 4>& GetBallCount() const { return ballCount; }
    // The next scheduled ball may enter: the points in play are below the threshold of the
    // ball released last.
    bool ConditionForCreate() const;
    // Health of the ball being released (the first ball of a level: the level number). Wraps
    // ballOrder back to "repeatInitOrder" once it passes the table's last order.
    int GetBallHealth();
    bool CanLevelClear() const { return currentLevelMaxBallCount == currentLevelBallCount; }

    // Balls of one size for the account's level, before the level's percentage.
    static int GetSpawnCount(float balanceA, float balanceB);
    // Bursts of all scheduled balls plus the first ball's three.
    static int GetBallMaxCount(int s, int m, int b, int bb);
    // Smallest-size bursts of the scheduled balls.
    static int GetSmallBallMaxCount(int s, int m, int b, int bb);
};
