#pragma once
// Moves and scales of scene objects over a duration, eased (tweeny underneath).
//
// The default easing is quadratic ease-in-out: slow start, fast middle, slow end. Tweens
// advance once a frame in the engine's Late phase (after Update and the routines) with the
// scaled deltaTime, so a time scale of 0 holds them. A tween ends on its last frame by putting
// the object exactly on the target and then calling its completion, once. A tween whose object
// is destroyed ends silently. A new tween of the same object and property (position — world
// or local — or scale) replaces the old one, whose completion is never called. Completions may
// start tweens, on the same object too.
//
// Installed on the current engine by the first tween, or by Install; one per engine.
#include <functional>

#include "engine/Math.h"

namespace engine {

class Engine;
class GameObject;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, OutBack };

class Tween {
public:
    static constexpr Ease kDefaultEase = Ease::InOutQuad;

    // World position.
    static void Move(GameObject* object, Vector3 target, float duration,
                     std::function<void()> onComplete = {}, Ease ease = kDefaultEase);
    static void MoveLocal(GameObject* object, Vector3 target, float duration,
                          std::function<void()> onComplete = {}, Ease ease = kDefaultEase);
    // Local scale.
    static void Scale(GameObject* object, Vector3 target, float duration,
                      std::function<void()> onComplete = {}, Ease ease = kDefaultEase);

    // Ends the object's tweens where they are, without completions.
    static void Stop(GameObject* object);
    static bool IsTweening(const GameObject* object);
    static int ActiveCount();

    static void Install(Engine& engine);
};

}  // namespace engine
