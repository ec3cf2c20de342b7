/*
 * Holds the opening scene as one JSON text and turns it into live objects. PrepareGame comes
 * first, since the templates need their component types registered; Build then gets the parsed
 * text from Layout, instantiates the roots in array order and passes the parts it finds to
 * MainFrame. The three cameras stack by depth: the play field at 0, the interface at 1 and the
 * effects at 2, where the last two clear only depth and so keep the picture beneath them. The
 * paths used in Build must match the object names in the text.
 */
#include "flow/StartupScene.h"

#include <string>

#include "ads/AdsSetup.h"
#include "battle/BattleComponents.h"
#include "battle/BattleSetup.h"
#include "engine/BuiltinComponents.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/MainFrame.h"
#include "flow/PauseSetup.h"
#include "flow/presentation/Effect.h"
#include "flow/presentation/FontChange.h"
#include "flow/presentation/MainCamera.h"
#include "framework/FrameworkComponents.h"
#include "framework/MnDebug.h"

namespace {

// Root objects in creation order. The interface root must exist before MainFrame wakes: the
// screen manager looks it up by name when it is created. Everything on the canvas is drawn in
// sibling order, so the screens loaded later cover the splash and the intro picture covers
// the splash. The intro picture starts transparent and is faded in at the end of the intro.
constexpr const char* kLayout = R"json([
  {
    "name": "Main Camera",
    "tag": "MainCamera",
    "position": [0, 0, -10],
    "components": [
      // Every layer but the interface (5), the shop's cannon preview (9) and the interface
      // effects (12).
      {"type": "Camera", "backgroundColor": "#1B1E2BFF", "cullingMask": 4294962655, "depth": 0},
      {"type": "MainCamera"}
    ],
    "children": [
      {
        // The interface's sparkles and coin fountains sit in the play field's world (they are
        // placed through GetUIPosition) but must show over the open screens: this camera sees
        // the same view as its parent and draws after the interface camera.
        "name": "EffectCamera",
        "components": [
          {"type": "Camera", "clearFlags": "Depth", "cullingMask": [12], "depth": 2}
        ]
      }
    ]
  },
  {
    "name": "UICamera",
    "layer": 5,
    "position": [100, 0, -10],
    "components": [
      {"type": "Camera", "clearFlags": "Depth", "cullingMask": [5], "depth": 1}
    ]
  },
  {
    "name": "Canvas",
    "layer": 5,
    "components": [{"type": "Canvas", "camera": "UICamera"}],
    "children": [
      {
        "name": "Splash",
        "layer": 5,
        "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0], "sizeDelta": [0, 0]},
          {"type": "Image", "sprite": "Textures/bg_1", "raycastTarget": false}
        ],
        "children": [
          {
            "name": "Logo",
            "layer": 5,
            "components": [
              {"type": "RectTransform", "anchoredPosition": [0, 240], "sizeDelta": [900, 525]},
              {"type": "Image", "sprite": "Textures/ui_logo", "raycastTarget": false}
            ]
          },
          {
            "name": "Version",
            "layer": 5,
            "components": [
              {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "anchoredPosition": [-36, 28], "sizeDelta": [420, 60]},
              {"type": "Text", "font": "Font/UmbaSans-Bold", "fontSize": 34, "color": "#FFFFFFE6", "alignment": "LowerRight", "raycastTarget": false, "text": ""}
            ]
          },
          {
            "name": "Loading",
            "layer": 5,
            "components": [
              {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [0, 440], "sizeDelta": [900, 180]}
            ],
            "children": [
              {
                "name": "LoadingText",
                "layer": 5,
                "components": [
                  {"type": "RectTransform", "anchoredPosition": [0, 50], "sizeDelta": [900, 80]},
                  {"type": "Text", "font": "Font/UmbaSans-Bold", "fontSize": 46, "color": "#363D5AFF", "alignment": "MiddleCenter", "raycastTarget": false, "text": ""}
                ]
              },
              {
                "name": "LoadingBarBack",
                "layer": 5,
                "components": [
                  {"type": "RectTransform", "anchoredPosition": [0, -30], "sizeDelta": [640, 64]},
                  {"type": "Image", "sprite": "Textures/ui_gauge_bg", "raycastTarget": false}
                ]
              },
              {
                "name": "LoadingBar",
                "layer": 5,
                "components": [
                  {"type": "RectTransform", "anchoredPosition": [0, -30], "sizeDelta": [640, 64]},
                  {"type": "Image", "sprite": "Textures/ui_gauge_fill", "color": "#FFC83DFF", "raycastTarget": false,
                   "imageType": "Filled", "fillMethod": "Horizontal", "fillOrigin": 0, "fillAmount": 0}
                ]
              }
            ]
          }
        ]
      },
      {
        "name": "Intro",
        "layer": 5,
        "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0], "sizeDelta": [0, 0]},
          {"type": "Image", "color": "#FFFFFF00", "raycastTarget": false}
        ]
      }
    ]
  }
])json";

// Looks up a component by its path below root, such as Splash/Version below the canvas. A null
// root, a path that finds nothing and an object without a T all end in the same log and a null
// result, so callers need not check the root.
template <class T>
T* PartOf(engine::GameObject* root, const char* path) {
    engine::GameObject* part = root ? root->Find(path) : nullptr;
    T* component = part ? part->GetComponent<T>() : nullptr;
    if (!component) MnDebug::LogError(std::string("[StartupScene] Missing part ") + path);
    return component;
}

}  // namespace

// The text carries // comments, which plain JSON does not allow, so it goes through
// ParseAssetJson. When a layer changes, the camera masks must follow: the main camera's 4294962655
// is the full 32-bit mask 4294967295 less 32, 512 and 4096, the bits of layers 5, 9 and 12.
nlohmann::json StartupScene::Layout() {
    nlohmann::json layout;
    std::string error;
    if (!engine::ParseAssetJson(kLayout, layout, &error))
        MnDebug::LogError("[StartupScene] The layout does not parse: " + error);
    return layout;
}

// A component type newly named in a template has to be registered by one of these calls before the
// first Instantiate, or the template cannot create it.
void StartupScene::PrepareGame() {
    engine::RegisterBuiltinComponents();
    RegisterFrameworkComponents();
    RegisterBattleComponents();
    InstallBattleHooks();
    InstallAdsHooks();
    InstallPauseHooks();
    MainCamera::RegisterTemplateType();
    Effect::RegisterTemplateType();
    FontChange::RegisterTemplateType();
}

MainFrame* StartupScene::Build(engine::Scene& scene) {
    // The layout's first root names MainCamera, so the type must be known before the loop reaches
    // it; PrepareGame registers the same type too.
    MainCamera::RegisterTemplateType();
    const nlohmann::json layouts = Layout();
    if (!layouts.is_array() || layouts.empty()) return nullptr;
    engine::GameObject* canvas = nullptr;
    engine::GameObject* camera = nullptr;
    // Array order matters: UICamera is created before Canvas, which refers to it by name. A root
    // whose template fails ends the build before MainFrame exists, so the game does not start.
    for (const nlohmann::json& root : layouts) {
        std::string error;
        const std::string name = root.value("name", "");
        auto layout = engine::ObjectTemplate::FromJson(root, "StartupScene/" + name, &error);
        if (!layout) {
            MnDebug::LogError("[StartupScene] " + error);
            return nullptr;
        }
        engine::GameObject* object = layout->Instantiate(scene);
        // Only these two roots are needed again below. They are recognised by name, so renaming
        // one in the layout leaves its pointer null and the MainFrame fields taken from it empty.
        if (name == "Canvas") canvas = object;
        if (name == "Main Camera") camera = object;
    }

    // Made inactive and woken once its references are set: its creation code uses them.
    engine::GameObject* rootObject = scene.CreateGameObject("MainFrame");
    rootObject->SetActive(false);
    MainFrame* mainFrame = rootObject->AddComponent<MainFrame>();
    // A missing part is logged by PartOf and leaves its field null; the build still goes on and
    // wakes MainFrame.
    mainFrame->splashImage = PartOf<engine::Image>(canvas, "Splash");
    mainFrame->introBackground = PartOf<engine::Image>(canvas, "Intro");
    mainFrame->version = PartOf<engine::Text>(canvas, "Splash/Version");
    // The loading group is kept as a whole object, while its text and bar are fetched one by one
    // below. PartOf returns components, so this lookup checks the canvas itself and logs nothing
    // when it fails.
    mainFrame->m_loading = canvas ? canvas->Find("Splash/Loading") : nullptr;
    mainFrame->m_loadingText = PartOf<engine::Text>(canvas, "Splash/Loading/LoadingText");
    mainFrame->m_loadingbar = PartOf<engine::Image>(canvas, "Splash/Loading/LoadingBar");
    mainFrame->mainCamera = camera ? camera->GetComponent<MainCamera>() : nullptr;
    // MainFrame's creation code runs from here, so a new reference has to be assigned above this
    // line.
    rootObject->SetActive(true);
    return mainFrame;
}
