/*
 * Moves and scales game objects over time. Starting a tween makes sure the frame hook is
 * installed, retires a running tween of the same kind on that object, reads the present value and
 * adds an entry to one shared list. The hook advances that list in the engine's Late phase, writes
 * each value to the transform and runs completions. Stopping and replacing only mark entries as
 * done; they are removed at the end of an advance, so completions may start or stop tweens while
 * the list is being walked.
 */
#include "engine/render/Tween.h"

// tweeny's headers use the fixed-width integers without including their header.
// clang-format off
#include <cstdint>
#include <tweeny/tweeny.h>
// clang-format on

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

namespace engine {

namespace {

enum class Property { Position, LocalPosition, Scale };

// Position and local position are one property: a new move replaces either.
bool SameSlot(Property a, Property b) {
    auto slot = [](Property p) { return p == Property::Scale ? 1 : 0; };
    return slot(a) == slot(b);
}

using Curve = tweeny::tween<float, float, float>;

Curve MakeCurve(Vector3 from, Vector3 to, Ease ease) {
    // The curve runs over 0..1 of progress; seek() takes the fraction.
    Curve c = tweeny::from(from.x, from.y, from.z).to(to.x, to.y, to.z).during(10000);
    switch (ease) {
        case Ease::Linear:
            c.via(tweeny::easing::linear);
            break;
        case Ease::InQuad:
            c.via(tweeny::easing::quadraticIn);
            break;
        case Ease::OutQuad:
            c.via(tweeny::easing::quadraticOut);
            break;
        case Ease::InOutQuad:
            c.via(tweeny::easing::quadraticInOut);
            break;
        case Ease::InCubic:
            c.via(tweeny::easing::cubicIn);
            break;
        case Ease::OutCubic:
            c.via(tweeny::easing::cubicOut);
            break;
        case Ease::InOutCubic:
            c.via(tweeny::easing::cubicInOut);
            break;
        // This curve swings past the target before settling, so values outside the range from
        // start to target are normal.
        case Ease::OutBack:
            c.via(tweeny::easing::backOut);
            break;
    }
    return c;
}

// Held by pointer in the list, so its address stays the same when the list grows.
struct Active {
    // A destroyed object reads as empty here, which is how its tween ends.
    Ref<GameObject> object;
    Property property;
    Curve curve;
    Vector3 target;
    float duration;
    float elapsed = 0.0f;
    std::function<void()> onComplete;
    bool done = false;
};

struct TweenList {
    // Expires once the engine's hook, which holds the token, is gone.
    std::weak_ptr<int> hookToken;
    std::vector<std::unique_ptr<Active>> tweens;

    static TweenList& Get() {
        static TweenList list;
        return list;
    }

    void Advance(float dt) {
        // Tweens started by completions begin on the next frame.
        const std::size_t count = tweens.size();
        for (std::size_t i = 0; i < count; ++i) {
            // A completion may add tweens and reallocate the vector; the entry itself doesn't
            // move, so this pointer stays good.
            Active* t = tweens[i].get();
            if (t->done) continue;
            GameObject* o = t->object.Get();
            // The tween ends silently: without its object the completion isn't called.
            if (!o) {
                t->done = true;
                continue;
            }
            t->elapsed += dt;
            // With a duration of 0.5 and frames of 0.2, p is 0.4, 0.8 and then 1 instead of 1.2. A
            // duration of zero or less finishes on the first advance.
            const float p = t->duration > 0 ? std::min(1.0f, t->elapsed / t->duration) : 1.0f;
            // The last step writes the target itself, so the end value carries no rounding from
            // the curve.
            Vector3 v = t->target;
            if (p < 1.0f) {
                auto values = t->curve.seek(p);
                v = {std::get<0>(values), std::get<1>(values), std::get<2>(values)};
            }
            Transform& tr = o->transform();
            switch (t->property) {
                case Property::Position:
                    tr.SetPosition(v);
                    break;
                case Property::LocalPosition:
                    tr.SetLocalPosition(v);
                    break;
                case Property::Scale:
                    tr.SetLocalScale(v);
                    break;
            }
            if (p >= 1.0f) {
                // Marked before the callback runs, so a completion that asks IsTweening or starts
                // a follow-up doesn't find this tween still active.
                t->done = true;
                auto complete = std::move(t->onComplete);
                if (complete) complete();
            }
        }
        std::erase_if(tweens, [](const std::unique_ptr<Active>& t) { return t->done; });
    }
};

void Start(GameObject* object, Property property, Vector3 target, float duration,
           std::function<void()> onComplete, Ease ease) {
    if (!object) return;
    // Has to come before the new entry is added, since installing on a new engine clears the list.
    if (Engine* e = Engine::TryCurrent()) Tween::Install(*e);
    TweenList& list = TweenList::Get();
    for (auto& t : list.tweens)
        if (!t->done && t->object == object && SameSlot(t->property, property)) t->done = true;
    const Transform& tr = object->transform();
    // Read at the moment of the call, so a move that replaces another continues from where the
    // object has got to.
    const Vector3 from = property == Property::Position        ? tr.position()
                         : property == Property::LocalPosition ? tr.localPosition()
                                                               : tr.localScale();
    list.tweens.push_back(
        std::make_unique<Active>(Active{object, property, MakeCurve(from, target, ease), target,
                                        duration, 0.0f, std::move(onComplete), false}));
}

}  // namespace

// Repeated calls do nothing while the hook is alive. When it has gone with its engine, tweens left
// over from that time are dropped and a new hook is added.
void Tween::Install(Engine& engine) {
    TweenList& list = TweenList::Get();
    if (!list.hookToken.expired()) return;
    list.tweens.clear();
    // After this function the hook's capture is the only owner, which ties the token's life to the
    // hook's.
    auto token = std::make_shared<int>(0);
    list.hookToken = token;
    engine.AddHook(Engine::Phase::Late, [token](float dt) { TweenList::Get().Advance(dt); });
}

void Tween::Move(GameObject* object, Vector3 target, float duration,
                 std::function<void()> onComplete, Ease ease) {
    Start(object, Property::Position, target, duration, std::move(onComplete), ease);
}

void Tween::MoveLocal(GameObject* object, Vector3 target, float duration,
                      std::function<void()> onComplete, Ease ease) {
    Start(object, Property::LocalPosition, target, duration, std::move(onComplete), ease);
}

void Tween::Scale(GameObject* object, Vector3 target, float duration,
                  std::function<void()> onComplete, Ease ease) {
    Start(object, Property::Scale, target, duration, std::move(onComplete), ease);
}

// Ends moves and scaling alike, leaves the object at its present values and calls no completion.
void Tween::Stop(GameObject* object) {
    for (auto& t : TweenList::Get().tweens)
        if (t->object == object) t->done = true;
}

bool Tween::IsTweening(const GameObject* object) {
    for (auto& t : TweenList::Get().tweens)
        if (!t->done && t->object.Get() == object) return true;
    return false;
}

int Tween::ActiveCount() {
    int n = 0;
    for (auto& t : TweenList::Get().tweens)
        if (!t->done && t->object) ++n;
    return n;
}

}  // namespace engine
