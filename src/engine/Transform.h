#pragma once
// Placement of a scene object: local values relative to the parent, world values derived.
// Rotation is in degrees about the view axis (counter-clockwise positive).
#include <cstdint>
#include <string_view>

#include "engine/Math.h"

namespace engine {

class GameObject;

// 2D affine map: world = M * local.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // [a c tx; b d ty]
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine2 operator*(const Affine2& o) const;
    Affine2 Inverse() const;
    static Affine2 TRS(Vector2 t, float degrees, Vector2 s);
};

class Transform {
public:
    explicit Transform(GameObject* owner) : m_owner(owner) {}

    GameObject* gameObject() const { return m_owner; }
    Transform* parent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    // Relative path among descendants ("Panel/Box1/Title"), inactive ones included.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    Vector3 localPosition() const { return m_localPosition; }
    void SetLocalPosition(Vector3 p);
    float localRotation() const { return m_localRotation; }
    void SetLocalRotation(float degrees);
    Vector3 localScale() const { return m_localScale; }
    void SetLocalScale(Vector3 s);

    Vector3 position() const;
    void SetPosition(Vector3 p);
    float rotation() const;
    void SetRotation(float degrees);
    Vector3 lossyScale() const;
    void Translate(Vector3 delta) { SetPosition(position() + delta); }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Affine2 LocalToWorld() const;

    // Bumps on every local change; consumers compare to notice edits.
    std::uint32_t Version() const { return m_version; }

private:
    GameObject* m_owner;
    Vector3 m_localPosition{};
    float m_localRotation = 0.0f;
    Vector3 m_localScale{1.0f, 1.0f, 1.0f};
    std::uint32_t m_version = 0;
};

}  // namespace engine
