#pragma once
// The scene the game starts in: the game camera, the interface camera and root ("Canvas"),
// the splash with the version label and the loading group on it, the intro picture over them,
// and the root object "MainFrame" that is handed those parts. Waking MainFrame starts the game,
// so Build is the app's one call once the engine runs.
#include <memory>
#include <nlohmann/json.hpp>

namespace engine {
class Scene;
}
class MainFrame;

class StartupScene {
public:
    // The layout as an object template (cameras and canvas, splash, labels, loading group,
    // intro picture): art keys, sizes and colours in one place.
    static nlohmann::json Layout();
    // Once per process, before anything is instantiated: registers every component type the
    // templates name and lets each layer (battle, ads, pause) install its hooks. The app and
    // the start-up benchmark both start the game through it.
    static void PrepareGame();
    // Builds the layout into the scene, then creates MainFrame with its references and wakes
    // it. Null (reported) when the layout can't be built.
    static MainFrame* Build(engine::Scene& scene);
};
