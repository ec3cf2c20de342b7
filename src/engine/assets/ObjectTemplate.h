#pragma once
// A tree of scene objects described in JSON (the format is in assets/README.md), copied into
// the scene on demand. Parsing is pure and may run on any thread; instantiation is main thread.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

class GameObject;
class Scene;

// Parses JSON as asset files are written (comments allowed). On failure: false and
// "invalid JSON at byte N (line L, column C)", one line.
bool ParseAssetJson(std::string_view text, nlohmann::json& out, std::string* error);

// One component of a template object: a type registered with ComponentRegistry and its
// properties (the JSON object without "type" and "enabled"), handed to the factory unchanged.
struct TemplateComponent {
    std::string type;
    bool enabled = true;
    nlohmann::json properties = nlohmann::json::object();
};

// One object of the tree. The defaults are those of a new scene object.
struct TemplateObject {
    std::string name = "GameObject";
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vector3 position{};
    float rotation = 0.0f;  // degrees, counter-clockwise
    Vector3 scale{1.0f, 1.0f, 1.0f};
    std::vector<TemplateComponent> components;  // added, and awoken, in this order
    std::vector<TemplateObject> children;
};

struct ObjectTemplate {
    // Names the template in diagnostics (the asset key when loaded from the store).
    std::string name;
    TemplateObject root;

    // Parses template JSON (comments allowed). `name` also gives the root's default name: its
    // last '/' segment. nullptr and a one-line reason (with the object path) on bad data.
    static std::shared_ptr<ObjectTemplate> Parse(std::string_view text, const std::string& name,
                                                 std::string* error);
    static std::shared_ptr<ObjectTemplate> FromJson(const nlohmann::json& json,
                                                    const std::string& name, std::string* error);

    // A new copy of the tree, as the last child of `parent` (local placement from the template)
    // or at the root. The copy is active only if `active` and the template's root are; no
    // Awake runs before the whole tree is built, and none at all while the copy is inactive.
    // A component whose type is unknown or whose factory fails is reported and left out.
    GameObject* Instantiate(Scene& scene, GameObject* parent = nullptr, bool active = true) const;
    // The same with the root placed at `position` and `rotation` (degrees) before activation.
    GameObject* Instantiate(Scene& scene, Vector3 position, float rotation,
                            GameObject* parent = nullptr, bool active = true) const;
};

}  // namespace engine
