#include "autoplay/FieldPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace autoplay {

namespace {

constexpr float kSampleStep = 1.0f / 60.0f;
constexpr float kCandidateStep = 0.25f;
// Samples (1/60 s each) by which the cannon must be out of a ball's way before it comes.
constexpr int kLeadSamples = 8;

struct Blocked {
    float low, high;
};

}  // namespace

float FieldPlanner::BounceSpeed(const Observation& field, const BallView& ball) const {
    auto it = m_bounce.find(ball.size);
    if (it != m_bounce.end()) return it->second;
    // Until a bounce has been seen: as high as it is now, without loss.
    const float h = std::max(0.0f, ball.position.y - ball.radius - field.floorY);
    return std::sqrt(ball.velocity.y * ball.velocity.y + 2.0f * ball.gravity * h);
}

void FieldPlanner::Advance(const Observation& field, BallView& ball, float bounce, float t) const {
    if (ball.entering) {
        ball.position.x += ball.velocity.x * t;
        return;
    }
    const float left = field.wallLeft + ball.radius, right = field.wallRight - ball.radius;
    const float floor = field.floorY + ball.radius;
    const float step = 1.0f / 60.0f;
    float x = ball.position.x, y = ball.position.y, vx = ball.velocity.x, vy = ball.velocity.y;
    for (float done = 0; done + 1e-6f < t; done += step) {
        const float dt = std::min(step, t - done);
        vy -= ball.gravity * dt;
        x += vx * dt;
        y += vy * dt;
        if (x < left) {
            x = 2 * left - x;
            vx = std::fabs(vx);
        } else if (x > right) {
            x = 2 * right - x;
            vx = -std::fabs(vx);
        }
        if (y < floor && vy < 0) {
            y = floor;
            vy = bounce;
        }
    }
    ball.position = {x, y};
    ball.velocity = {vx, vy};
}

engine::Vector2 FieldPlanner::Predict(const Observation& field, const BallView& ball,
                                      float t) const {
    BallView b = ball;
    Advance(field, b, BounceSpeed(field, ball), t);
    return b.position;
}

void FieldPlanner::Watch(const Observation& now) {
    std::map<int, float> vys;
    std::map<int, int> numbers;
    int knocked = 0;
    for (const BallView& b : now.balls) {
        vys[b.id] = b.velocity.y;
        numbers[b.id] = b.number;
        auto last = m_lastVy.find(b.id);
        if (!b.entering && last != m_lastVy.end() && last->second < 0 && b.velocity.y > 0 &&
            b.position.y - b.radius - now.floorY < 0.6f)
            m_bounce[b.size] = b.velocity.y;
        auto n = m_lastNumber.find(b.id);
        if (n != m_lastNumber.end() && n->second > b.number) knocked += n->second - b.number;
    }
    if (m_lastWatch >= 0 && now.time > m_lastWatch) {
        const double dt = now.time - m_lastWatch;
        const double rate = knocked / dt;
        // A slow average: the rate is what the cannon does while it is under a ball.
        if (knocked > 0) m_damageRate = 0.9 * m_damageRate + 0.1 * std::max(rate, 1.0);
    }
    m_lastWatch = now.time;
    m_lastVy = std::move(vys);
    m_lastNumber = std::move(numbers);
}

float FieldPlanner::Choose(const Observation& seen, float cannonX, double lead) {
    const float lo = seen.wallLeft + 0.5f, hi = seen.wallRight - 0.5f;
    if (m_style.standsStill) return cannonX;
    const float now = static_cast<float>(lead);
    const int samples = std::max(1, static_cast<int>(m_style.horizon / kSampleStep));

    // Where each ball blocks the cannon, sample by sample from now on; each flight is stepped
    // once, frame by frame.
    const float bodyY = seen.cannon.y + seen.cannonBodyY;
    const float hx = seen.cannonHalf.x + m_style.margin, hy = seen.cannonHalf.y + m_style.margin;
    std::vector<std::vector<Blocked>> blocked(samples + 1);
    for (const BallView& b : seen.balls) {
        if (b.entering) continue;
        BallView moving = b;
        const float bounce = BounceSpeed(seen, b);
        Advance(seen, moving, bounce, now);
        for (int k = 0; k <= samples; ++k) {
            if (k > 0) Advance(seen, moving, bounce, kSampleStep);
            const engine::Vector2 p = moving.position;
            const float dy = std::max(0.0f, std::fabs(p.y - bodyY) - hy);
            if (dy >= b.radius) continue;
            const float w = hx + std::sqrt(b.radius * b.radius - dy * dy);
            blocked[k].push_back({p.x - w, p.x + w});
        }
    }
    // The first sample at which a cannon sliding from cannonX to x would be hit; samples + 1
    // when never. Between two samples the cannon sweeps the stretch from one to the next.
    // The cannon trails the finger a little; the plan counts with the slower of the two.
    const float slide = m_style.fingerSpeed * 0.75f;
    // The first sample at which a cannon sliding from cannonX to x would be hit; samples + 1
    // when never. Between two samples the cannon sweeps the stretch from one to the next, and
    // it must be out of a ball's way a little before the ball comes (kLeadSamples).
    // `crosses` tells whether the way there runs under a ball at any time in the horizon.

    auto firstHit = [&](float x, bool* crosses, int lead = kLeadSamples) {
        const float dir = x > cannonX ? 1.0f : -1.0f;
        const float distance = std::fabs(x - cannonX);
        float previous = cannonX;
        if (crosses) {
            *crosses = false;
            const float a = std::min(cannonX, x), z = std::max(cannonX, x);
            for (const auto& bands : blocked)
                for (const Blocked& band : bands)
                    if (z > band.low && a < band.high &&
                        !(cannonX > band.low && cannonX < band.high))
                        *crosses = true;
        }
        for (int k = 0; k <= samples; ++k) {
            const float travelled = std::min(distance, slide * k * kSampleStep);
            const float p = cannonX + dir * travelled;
            const float a = std::min(previous, p), z = std::max(previous, p);
            for (int j = std::max(0, k - 1); j <= std::min(samples, k + lead); ++j)
                for (const Blocked& band : blocked[j])
                    if (z > band.low && a < band.high) return k;
            previous = p;
        }
        return samples + 1;
    };

    // The aim: a falling coin about to reach the cannon, else the ball burst soonest.
    float aim = cannonX;
    bool haveAim = false;
    const float muzzle = seen.cannon.y + seen.muzzleHeight;
    const float bulletSpeed = seen.bulletSpeed > 1.0f ? seen.bulletSpeed : 25.0f;
    if (m_style.collectsCoins) {
        float soonest = std::numeric_limits<float>::max();
        const float catchY = seen.cannon.y + seen.cannonBodyY + seen.cannonHalf.y;
        for (const CoinView& c : seen.coins) {
            if (!c.collectable || c.position.y < catchY) continue;
            // Time to fall to the top of the cannon.
            const float v = -c.velocity.y, g = std::max(c.gravity, 0.1f);
            const float d = c.position.y - catchY;
            const float t = (-v + std::sqrt(std::max(0.0f, v * v + 2 * g * d))) / g;
            const float x = c.position.x + c.velocity.x * t;
            if (x < lo || x > hi) continue;
            if (std::fabs(x - cannonX) / m_style.fingerSpeed > t + 0.3f) continue;
            if (t < soonest) {
                soonest = t;
                aim = x;
                haveAim = true;
            }
        }
    }
    int target = -1;
    if (!haveAim) {
        double best = std::numeric_limits<double>::max();
        for (const BallView& b : seen.balls) {
            if (b.position.x < seen.wallLeft || b.position.x > seen.wallRight) continue;
            // Where it will be when bullets fired after the slide reach it.
            float t = now;
            engine::Vector2 p = Predict(seen, b, t);
            for (int i = 0; i < 3; ++i) {
                const float slide = std::fabs(p.x - cannonX) / m_style.fingerSpeed;
                const float flight = std::max(0.0f, p.y - muzzle) / bulletSpeed;
                t = now + slide + flight;
                p = Predict(seen, b, t);
            }
            double cost = b.number / m_damageRate + std::fabs(p.x - cannonX) / m_style.fingerSpeed;
            // Sticks with its ball unless another is clearly quicker: switching back and
            // forth leaves the cannon between two balls.
            if (b.id == m_targetId) cost -= 0.5;
            if (cost < best) {
                best = cost;
                aim = p.x;
                haveAim = true;
                target = b.id;
            }
        }
    }
    m_targetId = target;
    if (m_style.aimError > 0) {
        if (seen.time >= m_aimUntil) {
            std::normal_distribution<float> spread(0.0f, m_style.aimError);
            m_aimOffset = spread(m_rng);
            m_aimUntil = seen.time + 0.7;
        }
        aim += m_aimOffset;
    }
    aim = std::clamp(aim, lo, hi);

    // The safe position nearest the aim, where a way that runs under a ball counts as longer.
    // Safe means out of every ball's way a moment before it comes; when no position is, out
    // of its way in time at all; and when none is even that, the one hit latest.
    constexpr float kCrossingPenalty = 3.0f;
    float choice = cannonX;
    float bestDistance = std::numeric_limits<float>::max();
    for (int lead : {kLeadSamples, 0}) {
        for (float x = lo; x <= hi + 1e-4f; x += kCandidateStep) {
            bool crosses = false;
            if (firstHit(x, &crosses, lead) <= samples) continue;
            const float d = std::fabs(x - aim) + (crosses ? kCrossingPenalty : 0.0f);
            if (d < bestDistance) {
                bestDistance = d;
                choice = x;
            }
        }
        if (bestDistance < std::numeric_limits<float>::max()) break;
    }
    int latest = -1;
    float latestChoice = cannonX;
    for (float x = lo; x <= hi + 1e-4f; x += kCandidateStep) {
        const int hit = firstHit(x, nullptr, 0);
        if (hit > latest) {
            latest = hit;
            latestChoice = x;
        }
    }
    if (bestDistance == std::numeric_limits<float>::max()) return latestChoice;
    // Exactly on the aim when that is as safe as the grid point next to it.
    if (std::fabs(choice - aim) < kCandidateStep && firstHit(aim, nullptr) > samples) return aim;
    return choice;
}

}  // namespace autoplay
