#pragma once
// An orthographic camera. It shows a fixed width of the world (10 units by default, so a
// 1080-pixel-wide screen has 108 pixels per unit) centred on its object's position; the height
// follows the screen's aspect: orthographicSize (the half-height) = viewWidth ÷ aspect ÷ 2.
// Rotation of the camera's object is ignored.
//
// Screen positions are pixels with the origin at the bottom left (y up), the engine's input
// convention; viewport positions are 0..1 over the screen; z is carried along (world z =
// camera z + the given z), as 3D engines do for orthographic cameras.
//
// Cameras draw in order of depth. Each draws the Renderables whose object's layer is in its
// cullingMask, and the canvases that name it as their camera. Camera::main() is the first
// active camera whose object is tagged "MainCamera".
//
// Template JSON (every key optional):
//   {"type": "Camera", "viewWidth": 10, "backgroundColor": "#1E2A3CFF",
//    "clearFlags": "SolidColor" | "Depth", "cullingMask": -1 | [0, 1, 5], "depth": 0}
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/RenderView.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction{0.0f, 0.0f, 1.0f};
};

class Camera : public Component {
public:
    // The layer the interface lives on; an interface camera's mask usually holds only it.
    static constexpr int kUILayer = 5;
    static constexpr std::uint32_t kEverything = 0xFFFFFFFFu;

    enum class ClearFlags { SolidColor, Depth };

    float viewWidth = 10.0f;
    Color backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    // SolidColor clears the screen to backgroundColor before drawing; Depth draws over what
    // earlier cameras drew (an interface camera).
    ClearFlags clearFlags = ClearFlags::SolidColor;
    std::uint32_t cullingMask = kEverything;
    float depth = 0.0f;

    static Camera* main();
    // Active and enabled cameras, in the order they became so.
    static const std::vector<Camera*>& allCameras();

    bool SeesLayer(int layer) const {
        return layer >= 0 && layer < 32 && (cullingMask & (1u << layer)) != 0;
    }

    // Width ÷ height of the engine's screen.
    float aspect() const;
    float orthographicSize() const { return viewWidth / aspect() / 2.0f; }
    // The world rectangle this camera shows, mapped onto an output of that many pixels.
    RenderView View(int outputWidth, int outputHeight) const;

    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // The ray of an orthographic camera through a screen point: it starts on the camera's plane
    // under that point and looks along +z.
    Ray ScreenPointToRay(Vector3 screen) const;

    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;

private:
    bool m_listed = false;
};

}  // namespace engine
