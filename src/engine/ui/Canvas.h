#pragma once
// The root of an interface: lays out its RectTransforms and draws its graphics in hierarchy
// order (later siblings on top of earlier ones, children on top of their parent).
//
// Scaling: the canvas keeps its reference resolution (1080 × 1920) in canvas units and scales
// with the screen, matching the width by default (matchWidthOrHeight 0; 1 matches the height,
// values between blend the two logarithmically). Matching the width goes with the camera,
// which always shows the same width of the world: on any screen the canvas is 1080 units wide
// and as tall as the aspect makes it (1080 × 2340 → 1080 × 2340, 720 × 1280 → 1080 × 1920).
//
// Its own camera: with a camera (SetWorldCamera, or "camera": the camera object's name in a
// template) the canvas covers exactly that camera's view, placed in the world in front of it,
// and is drawn by it among the Renderables of its culling mask, by sortingLayer and
// sortingOrder. A canvas whose camera is missing or inactive is not drawn. Without a camera
// it is an overlay: world units are screen pixels and it is drawn after every camera.
// Between canvases, sortingOrder decides (higher on top).
//
// A canvas below another canvas is laid out and drawn as part of that one.
//
// Template JSON (every key optional):
//   {"type": "Canvas", "camera": "UICamera", "referenceResolution": [1080, 1920],
//    "matchWidthOrHeight": 0, "sortingLayer": 0, "sortingOrder": 0, "planeDistance": 10}
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/render/RenderView.h"

namespace engine {

class Camera;
class RectTransform;
class ViewRenderContext;

class Canvas : public Component {
public:
    Vector2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.0f;
    int sortingLayer = 0;
    int sortingOrder = 0;
    // Distance along z from the camera at which the canvas is placed.
    float planeDistance = 10.0f;

    void SetWorldCamera(Camera* camera);
    // Looked up by object name on first use; lets templates name a camera made elsewhere.
    void SetWorldCameraName(std::string name);
    Camera* worldCamera() const;
    bool IsOverlay() const;

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The canvas in canvas units.
    Vector2 size() const;
    bool IsRootCanvas() const;
    // A root canvas that is active, enabled and has what it needs to be seen.
    bool IsDrawable() const;

    // The world rectangle the canvas covers, mapped onto an output of that many pixels.
    RenderView View(int outputWidth, int outputHeight) const;
    Vector2 ScreenToWorld(Vector2 screen) const;
    Vector2 WorldToScreen(Vector2 world) const;

    // Places the canvas and every active element below it.
    void UpdateLayout();
    // Draws every active graphic below it, back to front.
    void Draw(ViewRenderContext& context);

    // Drawable root canvases, back to front (those of cameras by camera depth, then sorting
    // layer and order; overlays after them).
    static std::vector<Canvas*> Ordered();
    static void UpdateAllLayouts();
    static const std::vector<Canvas*>& allCanvases();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    ~Canvas() override;

private:
    void PlaceRoot();

    mutable Ref<Camera> m_camera;
    std::string m_cameraName;
    bool m_cameraSet = false;
    bool m_listed = false;
};

}  // namespace engine
