#pragma once
// Where to hold the finger during play: predicts every ball's flight a moment ahead (gravity,
// walls, the floor's bounce), rules out the cannon positions a ball would land on along the
// way there, and of the rest takes the one under the ball that can be burst soonest, aimed
// where that ball will be when the bullets reach it, or under a falling coin when one is near.
#include <map>
#include <random>

#include "autoplay/Observation.h"

namespace autoplay {

struct PlayStyle {
    double reactionSeconds = 0.0;  // acts on what it saw this long ago
    float fingerSpeed = 40.0f;     // world units a second the finger can slide
    float horizon = 1.0f;          // seconds of flight it looks ahead
    float margin = 0.15f;          // extra room it keeps from a ball
    float aimError = 0.0f;         // spread of its aim in world units
    bool collectsCoins = true;
    bool standsStill = false;  // never moves: holds the finger where play began
};

class FieldPlanner {
public:
    explicit FieldPlanner(PlayStyle style, unsigned seed = 1) : m_style(style), m_rng(seed) {}

    // The world x to hold the finger at, from `seen` (the field as last perceived) and the
    // cannon's x now; `lead` is how old `seen` is in seconds.
    float Choose(const Observation& seen, float cannonX, double lead);

    // Learns each size's floor bounce from what it sees; called with every observation.
    void Watch(const Observation& now);

    // The predicted centre of a ball t seconds after it was seen.
    engine::Vector2 Predict(const Observation& field, const BallView& ball, float t) const;

    void Reset() {
        m_aimOffset = 0;
        m_aimUntil = -1;
        m_targetId = -1;
    }

private:
    // Moves a ball's seen state on by t seconds of flight.
    void Advance(const Observation& field, BallView& ball, float bounce, float t) const;
    float BounceSpeed(const Observation& field, const BallView& ball) const;

    PlayStyle m_style;
    std::mt19937 m_rng;
    std::map<int, float> m_bounce;  // ball size -> upward speed off the floor
    std::map<int, float> m_lastVy;  // ball id -> vertical speed last frame
    int m_targetId = -1;            // the ball it is shooting at
    float m_aimOffset = 0;
    double m_aimUntil = -1;
    double m_damageRate = 4.0;        // numbers knocked off per second, as seen
    std::map<int, int> m_lastNumber;  // ball id -> number last frame
    double m_lastWatch = -1;
};

}  // namespace autoplay
