#pragma once
// A scroll view: the content RectTransform moves inside the viewport (the scroll view's own
// rectangle unless one is set) when the pointer drags it, keeps gliding with inertia after
// release (velocity × decelerationRate per second), and is held to the viewport's edges:
// Elastic lets it overshoot with a rubber-band feel and pulls it back within elasticity
// seconds; Clamped never lets it out; Unrestricted lets it go anywhere. Content smaller than
// the viewport counts as the viewport's size, placed by its pivot.
//
// The content is expected to be a child of the viewport (positions are compared in the
// viewport's space). Movement and gliding use unscaled time, so a paused game still scrolls.
// The event system (UIEventSystem.h) hands it the drag: a press on it or on anything below it
// that moves further than the drag threshold.
//
// Template JSON (every key optional):
//   {"type": "ScrollRect", "content": "Viewport/Content", "viewport": "Viewport",
//    "horizontal": true, "vertical": true, "movementType": "Elastic" | "Clamped" |
//    "Unrestricted", "elasticity": 0.1, "inertia": true, "decelerationRate": 0.135}
//   (content and viewport are paths below the scroll view's object)
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class RectTransform;

class ScrollRect : public Component {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;

    // Called with normalizedPosition on frames where the content or the bounds moved.
    std::vector<std::function<void(Vector2)>> onValueChanged;
    std::vector<std::function<void()>> onBeginDrag;
    std::vector<std::function<void()>> onEndDrag;

    void SetContent(RectTransform* content);
    void SetContentPath(std::string path);
    RectTransform* content() const;
    void SetViewport(RectTransform* viewport);
    void SetViewportPath(std::string path);
    RectTransform* viewport() const;

    Vector2 velocity() const { return m_velocity; }
    void SetVelocity(Vector2 v) { m_velocity = v; }
    void StopMovement() { m_velocity = {}; }
    bool isDragging() const { return m_dragging; }

    // 0..1 of the scrollable range on each axis: (0, 0) shows the content's bottom-left end.
    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 value);
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value);
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);

    void Awake() override;
    void OnDisable() override;
    // Gliding and elastic return, once a frame.
    void Update(float deltaTime) override;

    // Drag steps in screen pixels (origin bottom left); the event system calls them, tests and
    // game code may too.
    void BeginDrag(Vector2 screen);
    void Drag(Vector2 screen);
    void EndDrag();

    // Mathf-style critically damped approach used by the elastic return.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                            float deltaTime);
    static float RubberDelta(float overStretching, float viewSize);

private:
    struct Bounds {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
        bool operator==(const Bounds&) const = default;
    };
    void UpdateBounds() const;
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    bool ScreenToViewLocal(Vector2 screen, Vector2& local) const;
    float NormalizedOnAxis(int axis) const;
    void SetNormalizedOnAxis(float value, int axis);

    mutable Ref<RectTransform> m_content;
    mutable Ref<RectTransform> m_viewport;
    std::string m_contentPath;
    std::string m_viewportPath;

    Vector2 m_velocity{};
    bool m_dragging = false;
    Vector2 m_pointerStart{};
    Vector2 m_contentStart{};
    mutable Bounds m_viewBounds{};
    mutable Bounds m_contentBounds{};
    Bounds m_prevViewBounds{};
    Bounds m_prevContentBounds{};
    Vector2 m_prevPosition{};
};

}  // namespace engine
