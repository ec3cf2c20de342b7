#pragma once
// What a pooled ball is given each time it is used: the numbers of its size's row, where it
// enters, and for a split piece the side it is thrown to.
#include <any>

#include "data/tables/TblBall.h"
#include "engine/Math.h"

// The side a split piece is thrown to; MAX is the count.
enum class BallSpreadDirection { LEFT = 0, RIGHT = 1, MAX = 2 };

struct BallData {
    int ballIndex = 0;  // the row's index: 1 smallest .. 4 biggest
    float moveSpeed = 0.0f;
    float timeBeforeDrop = 0.0f;  // copied, not read
    int point = 0;
    float cameraShakeAmount = 0.0f;
    float cameraShakeAmountForDestroyed = 0.0f;
    float cameraShakeDuration = 0.0f;
    engine::Vector2 ballSpawnPosition;
    int health = 0;  // not read
    // The body colour last applied; bullet hit effects take it.
    engine::Color _currentColor;
    // A split piece's BallSpreadDirection; empty for a scheduled ball.
    std::any customData;

    static BallData Make(const TblBall& row, engine::Vector2 ballSpawnPosition,
                         std::any customData = {}) {
        BallData data;
        data.ballIndex = row.index;
        data.moveSpeed = row.moveSpeed;
        data.timeBeforeDrop = row.timeBeforeDrop;
        data.point = row.point;
        data.cameraShakeAmount = row.cameraShakeAmount;
        data.cameraShakeAmountForDestroyed = row.cameraShakeAmountForDestroyed;
        data.cameraShakeDuration = row.cameraShakeDuration;
        data.ballSpawnPosition = ballSpawnPosition;
        data.customData = std::move(customData);
        return data;
    }
};
