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
    // Builds the layout into the scene, then creates MainFrame with its references and wakes
    // it. Null (reported) when the layout can't be built.
    static MainFrame* Build(engine::Scene& scene);
};
