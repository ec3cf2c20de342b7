/*
 * Keeps the list of enabled cameras and converts points between screen, viewport and world.
 * Conversions go through viewport space, so the screen-to-world pair just chains two steps. The
 * vertical scale follows from viewWidth and the engine's screen size, read anew at each call.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace engine {

namespace {

// Holds plain pointers without ownership; OnDisable and the destructor take a camera out before
// its pointer goes stale.
std::vector<Camera*>& Live() {
    static std::vector<Camera*> cameras;
    return cameras;
}

void ScreenSize(float& w, float& h) {
    Engine* e = Engine::TryCurrent();
    // Each side falls back on its own when there is no engine or no positive size, so the
    // divisions by w and h never meet zero.
    w = e && e->ScreenWidth() > 0 ? static_cast<float>(e->ScreenWidth()) : 1080.0f;
    h = e && e->ScreenHeight() > 0 ? static_cast<float>(e->ScreenHeight()) : 1920.0f;
}

}  // namespace

Camera* Camera::main() {
    for (Camera* c : Live())
        if (c->gameObject()->CompareTag("MainCamera")) return c;
    return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() {
    return Live();
}

void Camera::OnEnable() {
    // The flag keeps a repeated OnEnable from listing the camera twice.
    if (!m_listed) Live().push_back(this);
    m_listed = true;
}

void Camera::OnDisable() {
    if (m_listed) std::erase(Live(), this);
    m_listed = false;
}

Camera::~Camera() {
    if (m_listed) std::erase(Live(), this);
}

float Camera::aspect() const {
    float w, h;
    ScreenSize(w, h);
    return w / h;
}

RenderView Camera::View(int outputWidth, int outputHeight) const {
    RenderView v;
    Vector3 p = transform().position();
    v.center = {p.x, p.y};
    v.halfWidth = viewWidth / 2.0f;
    // Taken from the engine's screen aspect, not from the output size passed in.
    v.halfHeight = orthographicSize();
    v.outputWidth = outputWidth;
    v.outputHeight = outputHeight;
    return v;
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    float w, h;
    ScreenSize(w, h);
    return {s.x / w, s.y / h, s.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    float w, h;
    ScreenSize(w, h);
    return {v.x * w, v.y * h, v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    const Vector3 p = transform().position();
    const float halfH = orthographicSize();
    // With the camera at (2, 3), width 10 and a 1080x1920 screen, halfH is 8.89, so viewport (1,
    // 1) gives (7, 11.89).
    return {p.x + (v.x - 0.5f) * viewWidth, p.y + (v.y - 0.5f) * 2.0f * halfH, p.z + v.z};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector3 p = transform().position();
    const float halfH = orthographicSize();
    return {(world.x - p.x) / viewWidth + 0.5f, (world.y - p.y) / (2.0f * halfH) + 0.5f,
            world.z - p.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    // A z of 0 puts the origin at the camera's own z.
    Vector3 origin = ScreenToWorldPoint({screen.x, screen.y, 0.0f});
    return Ray{origin, {0.0f, 0.0f, 1.0f}};
}

}  // namespace engine
