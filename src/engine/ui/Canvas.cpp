/*
 * Keeps the list of enabled canvases, places each root canvas in the world, and draws the object
 * tree below it. Placement turns canvas units into world units through the root's scale: a share
 * of the camera's view width, or screen pixels for an overlay. Draw reads that scale back from the
 * transform, so layout has to run before it. Size, placement and coordinate conversion all start
 * from the same screen size, which keeps them consistent.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/ViewRenderContext.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEventSystem.h"

namespace engine {

namespace {

// Holds enabled canvases, nested ones included, in the order they were enabled. OnEnable adds to
// it; OnDisable or the destructor removes.
std::vector<Canvas*>& Live() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

// Without an engine, or while a dimension is not positive, 1080 × 1920 stands in, so the
// logarithms and divisions built on it get a positive size.
void ScreenSize(float& w, float& h) {
    Engine* e = Engine::TryCurrent();
    w = e && e->ScreenWidth() > 0 ? static_cast<float>(e->ScreenWidth()) : 1080.0f;
    h = e && e->ScreenHeight() > 0 ? static_cast<float>(e->ScreenHeight()) : 1920.0f;
}

void DrawObject(GameObject& object, CanvasDrawContext& dc) {
    if (!object.activeInHierarchy()) return;
    for (auto& c : object.components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->IsActiveAndEnabled()) {
            if (dc.view.ClipIsEmpty()) continue;
            g->DrawGraphic(dc);
            ++dc.view.Stats().graphics;
        }
    // The mask is pushed after the object's own graphics, so it clips only the children. With an
    // empty clip the walk still goes on, but graphics are skipped and not counted.
    auto* mask = object.GetComponent<RectMask2D>();
    const bool clips = mask && mask->IsActiveAndEnabled();
    if (clips) dc.view.PushClip(mask->PixelRect(dc.view.View()));
    for (GameObject* child : object.children()) DrawObject(*child, dc);
    if (clips) dc.view.PopClip();
}

}  // namespace

void Canvas::SetWorldCamera(Camera* camera) {
    m_camera = camera;
    m_cameraSet = camera != nullptr;
    m_cameraName.clear();
}

void Canvas::SetWorldCameraName(std::string name) {
    m_cameraName = std::move(name);
    m_camera.Reset();
    m_cameraSet = !m_cameraName.empty();
}

Camera* Canvas::worldCamera() const {
    // A failed lookup is repeated on the next call, and so is one whose camera has gone.
    // m_cameraSet stays true meanwhile, so the canvas waits undrawn and does not turn into an
    // overlay.
    if (!m_camera && !m_cameraName.empty())
        if (GameObject* o = GetScene().Find(m_cameraName)) m_camera = o->GetComponent<Camera>();
    return m_camera.Get();
}

bool Canvas::IsOverlay() const {
    return !m_cameraSet;
}

float Canvas::scaleFactor() const {
    float w, h;
    ScreenSize(w, h);
    const float logW = std::log2(w / referenceResolution.x);
    const float logH = std::log2(h / referenceResolution.y);
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blending logarithms gives a geometric mean: on 1080 × 2340 with match 0.5 the ratios 1 and
    // 1.21875 give about 1.104, the square root of their product.
    return std::exp2(logW + (logH - logW) * m);
}

Vector2 Canvas::size() const {
    float w, h;
    ScreenSize(w, h);
    const float s = scaleFactor();
    return {w / s, h / s};
}

bool Canvas::IsRootCanvas() const {
    for (GameObject* o = gameObject()->parent(); o; o = o->parent())
        if (o->GetComponent<Canvas>()) return false;
    return true;
}

bool Canvas::IsDrawable() const {
    if (!IsActiveAndEnabled() || !IsRootCanvas()) return false;
    if (IsOverlay()) return true;
    Camera* c = worldCamera();
    return c && c->IsActiveAndEnabled();
}

RenderView Canvas::View(int outputWidth, int outputHeight) const {
    if (!IsOverlay()) {
        if (Camera* c = worldCamera()) return c->View(outputWidth, outputHeight);
    }
    float w, h;
    ScreenSize(w, h);
    RenderView v;
    v.center = {w / 2.0f, h / 2.0f};
    v.halfWidth = w / 2.0f;
    v.halfHeight = h / 2.0f;
    v.outputWidth = outputWidth;
    v.outputHeight = outputHeight;
    return v;
}

Vector2 Canvas::ScreenToWorld(Vector2 screen) const {
    float w, h;
    ScreenSize(w, h);
    return View(static_cast<int>(w), static_cast<int>(h)).ScreenToWorld(screen);
}

Vector2 Canvas::WorldToScreen(Vector2 world) const {
    float w, h;
    ScreenSize(w, h);
    return View(static_cast<int>(w), static_cast<int>(h)).WorldToScreen(world);
}

void Canvas::PlaceRoot() {
    if (!IsRootCanvas()) return;
    auto* rt = GetComponent<RectTransform>();
    if (rt) {
        // Marks the rectangle as driven by this canvas; OnDestroy clears the mark only if it is
        // still its own.
        rt->m_drivenBy = this;
        rt->m_pivot = {0.5f, 0.5f};
    }
    Vector3 position;
    float unitScale = 1.0f;
    Camera* c = IsOverlay() ? nullptr : worldCamera();
    if (c) {
        const Vector3 cp = c->transform().position();
        position = {cp.x, cp.y, cp.z + planeDistance};
        // World units per canvas unit: a view 10.8 wide over 1080 canvas units gives 0.01.
        unitScale = c->viewWidth / size().x;
    } else {
        float w, h;
        ScreenSize(w, h);
        position = {w / 2.0f, h / 2.0f, 0.0f};
        unitScale = scaleFactor();
    }
    Transform& t = transform();
    if (t.position() != position) t.SetPosition(position);
    if (t.rotation() != 0.0f) t.SetRotation(0.0f);
    Vector3 parentScale = t.parent() ? t.parent()->lossyScale() : Vector3::one();
    // Divides the parent's scale out so that the world scale comes out as unitScale: 0.01 under a
    // parent scaled by 2 becomes 0.005 locally. A zero parent scale is left out to avoid dividing
    // by it.
    Vector3 local{parentScale.x != 0 ? unitScale / parentScale.x : unitScale,
                  parentScale.y != 0 ? unitScale / parentScale.y : unitScale, 1.0f};
    if (t.localScale() != local) t.SetLocalScale(local);
}

void Canvas::UpdateLayout() {
    if (!IsRootCanvas()) return;
    PlaceRoot();
    // Without a rectangle on the root, each active direct child that has one starts its own layout
    // pass.
    if (auto* rt = GetComponent<RectTransform>())
        rt->SyncTree();
    else
        for (GameObject* child : gameObject()->children())
            if (auto* crt = child->GetComponent<RectTransform>(); crt && child->activeInHierarchy())
                crt->SyncTree();
}

void Canvas::Draw(ViewRenderContext& context) {
    CanvasDrawContext dc{context, *this,
                         context.View().PixelsPerUnitX() * transform().lossyScale().x};
    DrawObject(*gameObject(), dc);
}

std::vector<Canvas*> Canvas::Ordered() {
    std::vector<Canvas*> out;
    for (Canvas* c : Live())
        if (c->IsDrawable()) out.push_back(c);
    // Compared left to right: camera canvases (0) come before overlays (1), then depth, layer and
    // order. The instance id settles ties, so equal canvases keep a stable order between frames.
    auto key = [](const Canvas* c) {
        const Camera* cam = c->IsOverlay() ? nullptr : c->worldCamera();
        return std::make_tuple(cam ? 0 : 1, cam ? cam->depth : 0.0f, c->sortingLayer,
                               c->sortingOrder, c->InstanceId());
    };
    std::sort(out.begin(), out.end(),
              [&](const Canvas* a, const Canvas* b) { return key(a) < key(b); });
    return out;
}

void Canvas::UpdateAllLayouts() {
    // A copy: laying out never enables canvases, but stays safe if a listener did.
    std::vector<Canvas*> canvases = Live();
    for (Canvas* c : canvases)
        if (c->IsActiveAndEnabled()) c->UpdateLayout();
}

const std::vector<Canvas*>& Canvas::allCanvases() {
    return Live();
}

void Canvas::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
    UIEventSystem::EnsureInstalled();
}

void Canvas::OnEnable() {
    // m_listed prevents a second entry and lets the destructor remove a canvas that was not
    // disabled first, so no dangling pointer stays in the list.
    if (!m_listed) Live().push_back(this);
    m_listed = true;
    UpdateLayout();
}

void Canvas::OnDisable() {
    if (m_listed) std::erase(Live(), this);
    m_listed = false;
}

void Canvas::OnDestroy() {
    // The rectangle outlives a canvas removed on its own; it lays out like any element again.
    if (auto* rt = GetComponent<RectTransform>(); rt && rt->m_drivenBy == this)
        rt->m_drivenBy = nullptr;
}

Canvas::~Canvas() {
    if (m_listed) std::erase(Live(), this);
}

}  // namespace engine
