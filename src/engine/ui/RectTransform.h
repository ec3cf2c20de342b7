#pragma once
// The rectangle of an interface element, laid out inside its parent's rectangle; it lives
// beside the object's Transform and keeps it placed.
//
// Units are canvas units (the canvas's reference resolution, 1080 wide). The anchors are
// fractions of the parent's rectangle; the element's size is the distance between its anchors
// plus sizeDelta; anchoredPosition is where the pivot sits relative to the anchor point (the
// anchors blended by the pivot). The object's local position is therefore always
//     parent rect min + parent size × lerp(anchorMin, anchorMax, pivot) + anchoredPosition
// in the parent's space, whose origin is the parent's pivot. Moving the Transform directly
// (tweens, animation clips, game code) moves anchoredPosition along with it; a change of the
// parent's size moves the element by its anchors. offsetMin / offsetMax are the lower-left and
// upper-right corners relative to the anchor corners.
//
// The rectangle of a canvas's own object is the canvas (Canvas.h). A parent without a
// RectTransform counts as an empty rectangle at its origin.
//
// Template JSON (every key optional; defaults of a new element):
//   {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
//    "anchoredPosition": [0, 0], "sizeDelta": [100, 100], "pivot": [0.5, 0.5],
//    "offsetMin": [l, b], "offsetMax": [r, t]}   (offsets, when given, are applied last)
// Without "anchoredPosition" the object's template position is kept as it is.
#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Math.h"

namespace engine {

class Canvas;

class RectTransform : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    Vector2 anchorMin() const { return m_anchorMin; }
    Vector2 anchorMax() const { return m_anchorMax; }
    Vector2 sizeDelta() const { return m_sizeDelta; }
    Vector2 pivot() const { return m_pivot; }
    Vector2 anchoredPosition() const;
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetSizeDelta(Vector2 v);
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    // Sets sizeDelta so that the size along the axis becomes `size`.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The element's rectangle in its own space (origin at the pivot, y up).
    Rect rect() const;
    Vector2 size() const;
    // World corners: bottom left, top left, top right, bottom right.
    void GetWorldCorners(Vector3 corners[4]) const;
    bool ContainsWorldPoint(Vector2 world) const;
    // Bounding box on the screen, pixels with the origin bottom left (through its canvas).
    Rect GetScreenRect() const;
    bool ContainsScreenPoint(Vector2 screen) const;
    // The canvas that draws it (the nearest canvas above it, or the one on its own object).
    Canvas* canvas() const;

    // Brings anchoredPosition and the Transform into agreement (see above); layout passes and
    // the getters call it.
    void Sync() const;
    // Sync for this element and every RectTransform below it, parents first.
    void SyncTree() const;

    // For template factories: values taken as they are, applied when the element is first laid
    // out, after its object has been placed.
    void InitLayout(Vector2 anchorMin, Vector2 anchorMax, Vector2 sizeDelta, Vector2 pivot,
                    const Vector2* anchoredPosition);

private:
    friend class Canvas;
    Vector2 AnchorReference() const;
    Rect ParentRect() const;
    void Reapply();

    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    Vector2 m_sizeDelta{100.0f, 100.0f};
    Vector2 m_pivot{0.5f, 0.5f};
    // Kept in step with the Transform by Sync.
    mutable Vector2 m_anchored{};
    mutable bool m_applied = false;
    mutable bool m_positionGiven = false;
    mutable Vector2 m_appliedLocal{};
    mutable Vector2 m_lastReference{};
    Canvas* m_drivenBy = nullptr;
};

}  // namespace engine
