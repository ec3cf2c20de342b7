/*
 * Scrolls a content rectangle behind a viewport by dragging, by inertia and by normalized
 * position. BeginDrag records the pointer and the content's position, Drag places the content
 * relative to that start, and after EndDrag the Update method springs the content back or lets it
 * coast on m_velocity, and reports changes to the listeners. Both bounds are in the viewport's
 * local space and hold the state of the last UpdateBounds call, so they are refreshed before
 * offsets are computed and again after the content moves.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/Callbacks.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEventSystem.h"

namespace engine {

namespace {
float& Axis(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float Axis(const Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
}  // namespace

// A critically damped spring: the result depends on the velocity carried between calls, so the
// caller must pass the same variable each frame.
float ScrollRect::SmoothDamp(float current, float target, float& velocity, float smoothTime,
                             float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float originalTo = target;
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // Never overshoot the target.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        // The output already equals the target here, so the velocity becomes 0 either way.
        velocity = deltaTime > 0 ? (output - originalTo) / deltaTime : 0.0f;
    }
    return output;
}

// Damps a pull past the edge; the result keeps the sign and approaches viewSize without reaching
// it. For a view of 100, a pull of 50 gives (1 - 1 / 1.275) × 100, about 21.6.
float ScrollRect::RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0.0f;
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

void ScrollRect::SetContent(RectTransform* content) {
    m_content = content;
    // Without this, content() would look up the old path again as soon as the pointer is empty.
    m_contentPath.clear();
}

void ScrollRect::SetContentPath(std::string path) {
    m_contentPath = std::move(path);
    m_content.Reset();
}

RectTransform* ScrollRect::content() const {
    // Looked up on first use and kept; while the path finds nothing, each call searches again.
    if (!m_content && !m_contentPath.empty())
        if (GameObject* o = gameObject()->Find(m_contentPath))
            m_content = o->GetComponent<RectTransform>();
    return m_content.Get();
}

void ScrollRect::SetViewport(RectTransform* viewport) {
    m_viewport = viewport;
    m_viewportPath.clear();
}

void ScrollRect::SetViewportPath(std::string path) {
    m_viewportPath = std::move(path);
    m_viewport.Reset();
}

RectTransform* ScrollRect::viewport() const {
    if (!m_viewport && !m_viewportPath.empty())
        if (GameObject* o = gameObject()->Find(m_viewportPath))
            m_viewport = o->GetComponent<RectTransform>();
    if (m_viewport) return m_viewport.Get();
    // Without a separate viewport, the object's own rectangle serves as the view.
    return GetComponent<RectTransform>();
}

void ScrollRect::Awake() {
    UIEventSystem::EnsureInstalled();
}

void ScrollRect::OnDisable() {
    if (m_dragging) {
        m_dragging = false;
    }
    m_velocity = {};
}

void ScrollRect::UpdateBounds() const {
    RectTransform* view = viewport();
    RectTransform* c = content();
    if (!view) return;
    const Rect vr = view->rect();
    m_viewBounds = Bounds{{vr.x, vr.y}, {vr.x + vr.width, vr.y + vr.height}};
    if (!c) {
        // With equal bounds CalculateOffset finds no gap, so nothing is pulled back.
        m_contentBounds = m_viewBounds;
        return;
    }
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    Vector2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vector2 hi{-lo.x, -lo.y};
    for (const Vector3& w : corners) {
        // The corners go through world space because the content may be scaled or rotated relative
        // to the viewport; the box around them is what scrolls.
        const Vector3 l = view->transform().InverseTransformPoint(w);
        lo = {std::min(lo.x, l.x), std::min(lo.y, l.y)};
        hi = {std::max(hi.x, l.x), std::max(hi.y, l.y)};
    }
    // Content smaller than the view acts as the view's size, placed by the content's pivot.
    Vector2 size = hi - lo;
    Vector2 center = (lo + hi) * 0.5f;
    const Vector2 excess = m_viewBounds.size() - size;
    const Vector2 pivot = c->pivot();
    // A content 40 high at 60..100 in a view of 0..100, with its pivot at the top (1), has an
    // excess of 60: the centre moves from 80 to 50 and the bounds become 0..100. It thus rests at
    // the top instead of being pulled to the bottom.
    if (excess.x > 0) {
        center.x -= excess.x * (pivot.x - 0.5f);
        size.x = m_viewBounds.size().x;
    }
    if (excess.y > 0) {
        center.y -= excess.y * (pivot.y - 0.5f);
        size.y = m_viewBounds.size().y;
    }
    m_contentBounds = Bounds{center - size * 0.5f, center + size * 0.5f};
}

// The correction that closes a gap between content and view edge after the content has moved by
// delta. With a view of 0..100 and content at 10..210 the low side has a gap of 10, so the offset
// is -10. Unrestricted movement and switched-off axes give 0.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset{};
    if (movementType == MovementType::Unrestricted) return offset;
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        const float min = Axis(m_contentBounds.min, axis) + Axis(delta, axis);
        const float max = Axis(m_contentBounds.max, axis) + Axis(delta, axis);
        const float minOffset = Axis(m_viewBounds.min, axis) - min;
        const float maxOffset = Axis(m_viewBounds.max, axis) - max;
        if (minOffset < -0.001f)
            Axis(offset, axis) = minOffset;
        else if (maxOffset > 0.001f)
            Axis(offset, axis) = maxOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content();
    if (!c) return;
    const Vector2 now = c->anchoredPosition();
    // A switched-off axis keeps its present position, whatever the caller computed for it.
    if (!horizontal) position.x = now.x;
    if (!vertical) position.y = now.y;
    if (position != now) {
        c->SetAnchoredPosition(position);
        UpdateBounds();
    }
}

bool ScrollRect::ScreenToViewLocal(Vector2 screen, Vector2& local) const {
    RectTransform* view = viewport();
    Canvas* canvas = view ? view->canvas() : nullptr;
    if (!canvas) return false;
    const Vector3 l = view->transform().InverseTransformPoint(canvas->ScreenToWorld(screen));
    local = {l.x, l.y};
    return true;
}

void ScrollRect::BeginDrag(Vector2 screen) {
    RectTransform* c = content();
    if (!c || !IsActiveAndEnabled()) return;
    UpdateBounds();
    if (!ScreenToViewLocal(screen, m_pointerStart)) return;
    // Start values are stored only once the pointer could be converted, so a drag never begins
    // from a stale point.
    m_contentStart = c->anchoredPosition();
    m_dragging = true;
    Invoke(onBeginDrag);
}

void ScrollRect::Drag(Vector2 screen) {
    RectTransform* c = content();
    if (!m_dragging || !c || !IsActiveAndEnabled()) return;
    Vector2 local;
    if (!ScreenToViewLocal(screen, local)) return;
    UpdateBounds();
    // Measured from the start of the drag rather than from the last call, so the damping below
    // doesn't build up from call to call.
    Vector2 position = m_contentStart + (local - m_pointerStart);
    const Vector2 offset = CalculateOffset(position - c->anchoredPosition());
    position += offset;
    if (movementType == MovementType::Elastic) {
        // The offset has already put the content at the edge; taking off the damped part lets it
        // pass the edge again by less than the pointer did.
        if (offset.x != 0) position.x -= RubberDelta(offset.x, m_viewBounds.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, m_viewBounds.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::EndDrag() {
    if (!m_dragging) return;
    // The velocity is left alone, so Update can carry the movement on.
    m_dragging = false;
    Invoke(onEndDrag);
}

void ScrollRect::Update(float) {
    RectTransform* c = content();
    if (!c) return;
    // Unscaled time keeps scrolling alive while the game's time is slowed or stopped.
    const float dt = Time::unscaledDeltaTime();
    UpdateBounds();
    const Vector2 offset = CalculateOffset({});
    if (!m_dragging && dt > 0 && (offset != Vector2{} || m_velocity != Vector2{})) {
        Vector2 position = c->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            float& v = Axis(m_velocity, axis);
            if (movementType == MovementType::Elastic && Axis(offset, axis) != 0) {
                const float now = Axis(position, axis);
                // The spring aims at the position where the content's edge meets the view's edge.
                Axis(position, axis) = SmoothDamp(now, now + Axis(offset, axis), v, elasticity, dt);
                if (std::fabs(v) < 1) v = 0;
            } else if (inertia) {
                // The rate is the share of speed left after one second, whatever the frame rate:
                // at 0.1, a speed of 1000 drops to 100.
                v *= std::pow(decelerationRate, dt);
                // The decay alone never reaches zero; the cut-off ends the movement.
                if (std::fabs(v) < 1) v = 0;
                Axis(position, axis) += v * dt;
            } else {
                v = 0;
            }
        }
        // Coasting may have run past the edge in this step, so the new position is corrected
        // before it is applied.
        if (movementType == MovementType::Clamped)
            position += CalculateOffset(position - c->anchoredPosition());
        SetContentAnchoredPosition(position);
    }
    if (m_dragging && inertia && dt > 0) {
        const Vector2 moved = (c->anchoredPosition() - m_prevPosition) / dt;
        // Blends the measured speed in over several frames, about 16% at a dt of 0.016, so one
        // uneven frame before release doesn't decide the throw.
        m_velocity = Vector2::LerpUnclamped(m_velocity, moved, std::min(1.0f, dt * 10.0f));
    }
    if (m_viewBounds != m_prevViewBounds || m_contentBounds != m_prevContentBounds ||
        c->anchoredPosition() != m_prevPosition) {
        // Stored before the listeners run, so a move made by one of them is noticed in the next
        // Update.
        m_prevPosition = c->anchoredPosition();
        m_prevViewBounds = m_viewBounds;
        m_prevContentBounds = m_contentBounds;
        const Vector2 value = normalizedPosition();
        // A copy, so a listener may add or remove listeners during the loop.
        const auto listeners = onValueChanged;
        for (const auto& fn : listeners)
            if (fn) fn(value);
    }
}

float ScrollRect::NormalizedOnAxis(int axis) const {
    UpdateBounds();
    const float contentSize = Axis(m_contentBounds.size(), axis);
    const float viewSize = Axis(m_viewBounds.size(), axis);
    const float viewMin = Axis(m_viewBounds.min, axis);
    const float contentMin = Axis(m_contentBounds.min, axis);
    // UpdateBounds stretches smaller content to the view's size, so nothing is hidden and the
    // division below would be by zero; the answer is then just one end or the other.
    if (contentSize <= viewSize + 0.001f) return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / (contentSize - viewSize);
}

void ScrollRect::SetNormalizedOnAxis(float value, int axis) {
    RectTransform* c = content();
    if (!c) return;
    UpdateBounds();
    const float hidden = Axis(m_contentBounds.size(), axis) - Axis(m_viewBounds.size(), axis);
    // With 300 of content in a view of 100 starting at 0, 200 is hidden; a value of 0.25 puts the
    // content's lower edge at -50, which NormalizedOnAxis reads back as 50 / 200.
    const float wantMin = Axis(m_viewBounds.min, axis) - value * hidden;
    Vector2 position = c->anchoredPosition();
    const float next = Axis(position, axis) + wantMin - Axis(m_contentBounds.min, axis);
    if (std::fabs(Axis(position, axis) - next) > 0.01f) {
        Axis(position, axis) = next;
        c->SetAnchoredPosition(position);
        // Leftover speed would carry the content away from the position just set.
        Axis(m_velocity, axis) = 0;
        UpdateBounds();
    }
}

Vector2 ScrollRect::normalizedPosition() const {
    return {NormalizedOnAxis(0), NormalizedOnAxis(1)};
}
void ScrollRect::SetNormalizedPosition(Vector2 value) {
    SetNormalizedOnAxis(value.x, 0);
    SetNormalizedOnAxis(value.y, 1);
}
float ScrollRect::horizontalNormalizedPosition() const {
    return NormalizedOnAxis(0);
}
void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    SetNormalizedOnAxis(value, 0);
}
float ScrollRect::verticalNormalizedPosition() const {
    return NormalizedOnAxis(1);
}
void ScrollRect::SetVerticalNormalizedPosition(float value) {
    SetNormalizedOnAxis(value, 1);
}

}  // namespace engine
