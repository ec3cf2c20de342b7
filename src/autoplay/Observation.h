#pragma once
// What a player sees, as numbers: the balls with their numbers and motion, the coins, the
// cannon, the open screens with their buttons, the coin counter and the upgrade prices.
// Taken once a frame by the playing agent; reading it changes nothing in the game.
//
// World values are in world units (y up, the screen 10 units across); screen values in pixels
// with the origin at the top left, as a finger would touch them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {
class Engine;
}

namespace autoplay {

struct BallView {
    int id = 0;             // tells one ball from the next between frames
    int size = 1;           // 1 smallest .. 4 biggest
    int number = 0;         // the number shown on it
    bool entering = false;  // still sliding in from the side, not yet falling
    engine::Vector2 position;
    engine::Vector2 velocity;
    float radius = 0.5f;
    float gravity = 0.0f;  // downward acceleration in units/s², as its arc shows
};

struct CoinView {
    engine::Vector2 position;
    engine::Vector2 velocity;
    float gravity = 0.0f;
    bool collectable = false;  // in the lower half, falling free, not yet picked up
};

struct ButtonView {
    std::string path;                           // below its screen, e.g. "Panel/Button_Retry"
    float x = 0, y = 0, width = 0, height = 0;  // screen pixels, top left origin
    bool interactable = true;
    bool reachable = true;  // nothing covers its centre
    float CentreX() const { return x + width * 0.5f; }
    float CentreY() const { return y + height * 0.5f; }
};

struct ScreenView {
    std::string name;  // "Upgrade", "AskExtraLife", ...
    std::vector<ButtonView> buttons;
    bool hand = false;  // a tutorial hand points at something on it
    const ButtonView* Find(const std::string& path) const;
};

struct UpgradeView {
    std::int64_t price = 0;
    bool atCap = false;
    bool tabShown = false;  // the tab can be selected
    int level = 0;
};

struct Observation {
    double time = 0;  // unscaled seconds since the start
    int screenWidth = 0, screenHeight = 0;
    std::string flow;  // the scene flow's state ("ScenePlayStatePlay", ...); empty before it
    int level = 0;
    std::int64_t gold = 0;
    int extraLives = 0;

    bool hasCannon = false;
    engine::Vector2 cannon;      // its origin, on the floor
    engine::Vector2 cannonHalf;  // half extents of its body
    float cannonBodyY = 0;       // centre of the body above the origin
    float muzzleHeight = 0;      // where bullets leave, above the origin
    bool shielded = false;
    float bulletSpeed = 0;  // of a bullet in flight, 0 when none is seen

    float floorY = 0;                    // top of the floor
    float wallLeft = -5, wallRight = 5;  // inner faces of the walls
    float fieldTop = 8.9f;               // world y of the screen's top edge

    std::vector<BallView> balls;
    std::vector<CoinView> coins;
    std::vector<ScreenView> screens;
    UpgradeView upgrades[4];  // fire rate, power, coin value, offline earnings
    // Rows of the screen (fractions from the top, 0.05 apart) that the interface leaves free
    // from edge to edge: a touch there lands on the field.
    std::vector<float> freeRows;

    const ScreenView* Screen(const std::string& name) const;
    // World point to screen pixels (top left origin) through the game camera.
    engine::Vector2 WorldToScreen(engine::Vector2 world) const;
    float worldToPixelX = 54, worldOriginPixelX = 270;  // x mapping of the game camera
    float worldToPixelY = -54, worldOriginPixelY = 480;
};

// Reads the running engine's scene; nothing in it is changed. The screens' buttons are read
// only with `detail` (without it the screens come with their names only) and the free rows
// only with `rows`: they cost tens and hundreds of hit tests.
Observation Observe(engine::Engine& engine, bool detail = true, bool rows = true);

}  // namespace autoplay
