#pragma once
// Small shared helpers: number formats shown on every counter, random choices from the game's
// one generator, parsing, the time scale, scene objects, screen and camera conversions.
// Arithmetic is single precision where the formats say so, with halves rounded to even.
#include <cstdint>
#include <stack>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {
class Camera;
class Rigidbody2D;
class Transform;
}  // namespace engine
class MnIPools;

class Kel_Utils {
public:
    // --- Number formats ---
    static std::string ExchangeNumberForCoins(double n);
    static std::string ExchangeNumberForBalls(std::int64_t n);
    static std::string ExchangeNumberForFirstBall(std::int64_t n);
    static std::string ExchangeNumberForScore(std::int64_t n);
    static std::string ExchangeNumberForTime(double seconds);

    // The shortest text that reads back as the same value (up to 15 significant digits for a
    // double), without separators or trailing zeros: "1.23", "1000", "0.5".
    static std::string DefaultText(double value);
    static std::string DefaultText(float value);

    // --- Random choices, all from the engine's seeded generator ---
    // An integer from a to b - 1 (a when the range is empty).
    static int RandomRange(int a, int b);
    // A value from a to b, both included.
    static float RandomRange(float a, float b);
    // Draws 1..10.1 and compares with percent × 10 × 0.01: 50 is about 44 %, 10 or less never.
    static bool RandomRate(int percent);
    template <class T>
    static std::vector<T>& Shuffle(std::vector<T>& list) {
        const int count = static_cast<int>(list.size());
        for (int i = 0; i + 1 < count; ++i) std::swap(list[i], list[RandomRange(i, count)]);
        return list;
    }
    // Shuffles in place, then pushes in list order, so the stack pops them in reverse order.
    template <class T>
    static std::stack<T> GetShuffleStack(std::vector<T>& list) {
        Shuffle(list);
        std::stack<T> out;
        for (const T& item : list) out.push(item);
        return out;
    }
    template <class T>
    static std::vector<T> ListClone(const std::vector<T>& list) {
        std::vector<T> out;
        out.reserve(list.capacity());
        out.insert(out.end(), list.begin(), list.end());
        return out;
    }

    // --- Parsing and small conversions ---
    // Decimal text to a number; text that is not a number gives 0 and a diagnostic.
    static int StringToInt(const std::string& s);
    static float StringToFloat(const std::string& s);
    // "1.2.10" with '.' gives 1210.
    static int StringToIntSplit(const std::string& s, char separator);
    static float GetPercent(float v) { return v * 0.01f; }
    // "#" + hex as an HTML colour (RGB, RRGGBB, RGBA, RRGGBBAA); white when it doesn't parse.
    static engine::Color HexToRGBColor(const std::string& hex);

    // --- Time ---
    // The global time scale, and the physics step: (1/60 s at 1 or more, else 0.02 s) × scale.
    static void SetTimeScale(float time);

    // --- Screen ---
    // Screen height ÷ width, rounded to one decimal with halves to even.
    static float GetScreenRate();
    static float UIScalar(const void* root = nullptr);
    static float UIScalarForNotch(const void* root = nullptr);
    // World position of the screen's top-right corner as the main camera sees it: the
    // half-size of the visible field, the camera being centred. Zero (with a diagnostic)
    // without a main camera.
    static engine::Vector3 GetScreenSize();
    // The world point under a screen position (pixels, origin bottom left), by the main camera.
    static engine::Vector2 ScreenPointToRay(engine::Vector2 screenPosition);
    // Where, for the main camera, the world lies under the screen spot at which the interface
    // camera shows uiPosition; effects and coins fly there towards interface elements. The
    // interface camera is the camera of the first drawable interface canvas that has one.
    // uiPosition comes back unchanged (with a diagnostic) when either camera is missing.
    static engine::Vector3 GetUIPosition(engine::Vector3 uiPosition);
    static engine::Vector3 GetUIPosition(engine::Vector3 uiPosition,
                                         const engine::Camera& uiCamera);
    // The interface camera as GetUIPosition finds it; null when there is none.
    static engine::Camera* GetUICamera();

    // --- Scene objects ---
    // A new active empty object at the scene's root.
    static engine::GameObject* CreateGameObject(const std::string& name);
    // The same with a T added; T's creation hook runs before this returns.
    template <class T>
    static T* CreateGameObject(const std::string& name) {
        return CreateGameObject(name)->AddComponent<T>();
    }
    // child becomes the last child of parent, then ResetWithTransform.
    static void AttachTo(engine::GameObject* parent, engine::GameObject* child);
    // Local position (0, 0, 0), local scale (1, 1, 1), no rotation.
    static void ResetWithTransform(engine::GameObject* object);
    static void ResetWithTransform(engine::Transform& transform);
    // No velocity and no gravity; returns the body.
    static engine::Rigidbody2D* ResetWithBody(engine::Rigidbody2D* body);
    // The tag on obj and every descendant; a null obj is reported and nothing else happens.
    static void SetTag(engine::GameObject* obj, const std::string& tag);
    // The drawing layer of obj and every descendant.
    static void SetAllLayerChange(engine::GameObject* obj, int layerIndex);

    // --- Device ---
    // False when the run reports the network as unreachable (--offline).
    static bool IsNetworkConnected();

    // --- Effects ---
    // Takes an effect from the pool "FX_UI_Score", sets every particle system on it and below
    // it to emit `count` per second, places it at (0, top of the visible field + 1, 0) and
    // returns it (the pooled component; cast it to the effect class). Null without the pool.
    static MnIPools* PlayToScoreParticle(int count);
};
