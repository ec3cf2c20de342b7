/*
 * Turns JSON into a tree of plain template records, then copies that tree into a scene as often as
 * asked. Parse hands the parsed text to FromJson, where Parser checks the fields and stops at the
 * first problem. Instantiate creates the root object, deactivates it, lets Builder fill it
 * recursively and only then sets its final active state. Malformed structure rejects the whole
 * template, while a component that can't be made is logged and skipped when the copy is built.
 */
#include "engine/assets/ObjectTemplate.h"

#include <algorithm>
#include <exception>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/assets/ComponentRegistry.h"

namespace engine {

using nlohmann::json;

bool ParseAssetJson(std::string_view text, json& out, std::string* error) {
    try {
        out = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true,
                          /*ignore_comments=*/true);
        return true;
    } catch (const json::parse_error& e) {
        // nlohmann's own message quotes the input, which may span lines; report the place only.
        // e.byte counts the characters read, the offending one included; report its offset.
        std::size_t offset = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < offset; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        if (error)
            *error = "invalid JSON at byte " + std::to_string(offset) + " (line " +
                     std::to_string(line) + ", column " + std::to_string(column) + ")";
    } catch (const std::exception& e) {
        if (error) *error = std::string("invalid JSON: ") + e.what();
    }
    return false;
}

namespace {

// Deep enough for any interface; bounds the recursion on hostile files.
constexpr int kMaxDepth = 64;

// Recursive reader that fills the output in place. After a failure the output may be half filled,
// so the caller has to drop it.
struct Parser {
    std::string* error;

    // The result is false in every case, so a caller can report and give up in a single return
    // statement.
    bool Fail(const std::string& path, const std::string& problem) {
        if (error) *error = path + ": " + problem;
        return false;
    }

    // [x, y] or [x, y, z]; a missing z takes `z`.
    static bool ReadVector(const json& v, float z, Vector3& out) {
        // The size is checked first because the indexing below relies on at least two elements.
        if (!v.is_array() || v.size() < 2 || v.size() > 3) return false;
        for (const auto& n : v)
            if (!n.is_number()) return false;
        // [2, 3] becomes (2, 3, 0) as a position but (2, 3, 1) as a scale, since each caller
        // passes its own neutral z.
        out = {v[0].get<float>(), v[1].get<float>(), v.size() == 3 ? v[2].get<float>() : z};
        return true;
    }

    bool ReadComponent(const json& j, const std::string& path, TemplateComponent& out) {
        if (!j.is_object()) return Fail(path, "a component must be an object");
        auto type = j.find("type");
        if (type == j.end() || !type->is_string() || type->get<std::string>().empty())
            return Fail(path, "a component needs a \"type\" name");
        out.type = type->get<std::string>();
        if (auto en = j.find("enabled"); en != j.end()) {
            if (!en->is_boolean())
                return Fail(path, out.type + ": \"enabled\" must be true or false");
            out.enabled = en->get<bool>();
        }
        // Whatever remains after the two erased keys goes to the factory. Unknown keys are not
        // rejected here, unlike those of an object, because only the factory knows its properties.
        out.properties = j;
        out.properties.erase("type");
        out.properties.erase("enabled");
        return true;
    }

    bool ReadObject(const json& j, const std::string& parentPath, const std::string& defaultName,
                    int depth, TemplateObject& out) {
        // Errors found before the real name is known use the default one: under "Menu", a child
        // with a bad "name" is reported as "Menu/GameObject", and later errors in a child named
        // "Icon" as "Menu/Icon".
        const std::string here = parentPath.empty() ? defaultName : parentPath + "/" + defaultName;
        // The root has depth 0, so depth 64 is still accepted and 65 fails.
        if (depth > kMaxDepth) return Fail(here, "objects nested too deeply");
        if (!j.is_object()) return Fail(here, "an object must be a JSON object");
        out.name = defaultName;
        // The name is read ahead of the loop because json objects iterate in key order: "children"
        // and "components" come before "name", and their error paths need it.
        if (auto n = j.find("name"); n != j.end()) {
            if (!n->is_string()) return Fail(here, "\"name\" must be a string");
            out.name = n->get<std::string>();
        }
        const std::string path = parentPath.empty() ? out.name : parentPath + "/" + out.name;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const json& v = it.value();
            if (key == "name") {
                continue;
            } else if (key == "tag") {
                if (!v.is_string()) return Fail(path, "\"tag\" must be a string");
                out.tag = v.get<std::string>();
            } else if (key == "layer") {
                if (!v.is_number_integer()) return Fail(path, "\"layer\" must be an integer");
                out.layer = v.get<int>();
            } else if (key == "active") {
                if (!v.is_boolean()) return Fail(path, "\"active\" must be true or false");
                out.active = v.get<bool>();
            } else if (key == "position") {
                if (!ReadVector(v, 0.0f, out.position))
                    return Fail(path, "\"position\" must be [x, y] or [x, y, z]");
            } else if (key == "rotation") {
                if (!v.is_number()) return Fail(path, "\"rotation\" must be a number of degrees");
                out.rotation = v.get<float>();
            } else if (key == "scale") {
                if (!ReadVector(v, 1.0f, out.scale))
                    return Fail(path, "\"scale\" must be [x, y] or [x, y, z]");
            } else if (key == "components") {
                if (!v.is_array()) return Fail(path, "\"components\" must be an array");
                // Sized up front so that each entry is read straight into its slot; array order is
                // kept and becomes the order of creation.
                out.components.resize(v.size());
                for (std::size_t i = 0; i < v.size(); ++i)
                    if (!ReadComponent(v[i], path + " component " + std::to_string(i),
                                       out.components[i]))
                        return false;
            } else if (key == "children") {
                if (!v.is_array()) return Fail(path, "\"children\" must be an array");
                out.children.resize(v.size());
                for (std::size_t i = 0; i < v.size(); ++i)
                    if (!ReadObject(v[i], path, "GameObject", depth + 1, out.children[i]))
                        return false;
            } else {
                // A misspelt key fails the load instead of silently leaving a default in place.
                return Fail(path, "unknown field \"" + key + "\"");
            }
        }
        return true;
    }
};

// "UI/Menu" gives "Menu", a name without a slash is returned whole, and "UI/" or an empty name
// falls back to "GameObject".
std::string LastSegment(const std::string& name) {
    std::size_t slash = name.find_last_of('/');
    std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    return last.empty() ? std::string("GameObject") : last;
}

// Copies one template into one scene. It holds only references, so it must not outlive the
// Instantiate call that makes it.
class Builder {
public:
    Builder(const ObjectTemplate& t, Scene& scene) : m_template(t), m_scene(scene) {}

    // Placement comes before the components: factories (rect transforms) may read it.
    void Fill(const TemplateObject& node, GameObject& object, const std::string& path,
              Vector3 position, float rotation) {
        // Position and rotation come from the arguments, not from the node, so that a caller can
        // place the root elsewhere; children are passed their own template values.
        object.SetTag(node.tag);
        object.SetLayer(node.layer);
        Transform& t = object.transform();
        t.SetLocalPosition(position);
        t.SetLocalRotation(rotation);
        t.SetLocalScale(node.scale);
        for (const TemplateComponent& c : node.components) AddComponent(c, object, path);
        // A node's own components are made before its children exist, so a factory can't find
        // those children on the object yet.
        for (const TemplateObject& childNode : node.children) {
            GameObject* child = m_scene.CreateGameObject(childNode.name, &object);
            if (!childNode.active) child->SetActive(false);
            Fill(childNode, *child, path + "/" + childNode.name, childNode.position,
                 childNode.rotation);
        }
    }

private:
    void AddComponent(const TemplateComponent& c, GameObject& object, const std::string& path) {
        // Marks where this component starts. If the object had 2 components and the factory added
        // one before failing, the cleanup below discards from the back until 2 are left, which
        // spares the earlier ones.
        const std::size_t before = object.components().size();
        std::string reason;
        Component* made = nullptr;
        // Factories read properties with nlohmann accessors, which throw on a wrong type.
        try {
            // A factory can fail by returning nullptr or by throwing; both paths end with a reason
            // and a null result, so one branch below handles them.
            made = ComponentRegistry::Create(c.type, object, c.properties, &reason);
        } catch (const std::exception& e) {
            reason = c.type + ": " + e.what();
            made = nullptr;
        }
        if (!made) {
            Log::Error("[ObjectTemplate] " + m_template.name + ": " + path + ": " + reason +
                       " (component skipped)");
            // A failing factory may already have added its component: it goes before any
            // neighbour wakes and could keep a pointer to it (the object is still inactive).
            while (object.components().size() > before)
                m_scene.Discard(object.components().back().get());
            return;
        }
        // Done while the root is still inactive, so the component is already disabled when the
        // tree is activated.
        if (!c.enabled) made->SetEnabled(false);
    }

    const ObjectTemplate& m_template;
    Scene& m_scene;
};

}  // namespace

std::shared_ptr<ObjectTemplate> ObjectTemplate::Parse(std::string_view text,
                                                      const std::string& name, std::string* error) {
    json j;
    // Syntax errors carry a byte position from here; structural ones carry an object path from
    // FromJson.
    if (!ParseAssetJson(text, j, error)) return nullptr;
    return FromJson(j, name, error);
}

std::shared_ptr<ObjectTemplate> ObjectTemplate::FromJson(const json& j, const std::string& name,
                                                         std::string* error) {
    auto t = std::make_shared<ObjectTemplate>();
    t->name = name;
    Parser parser{error};
    try {
        // The empty parent path makes the root's path just its name. On failure the half-filled
        // tree is released together with t.
        if (!parser.ReadObject(j, "", LastSegment(name), 0, t->root)) return nullptr;
    } catch (const std::exception& e) {
        if (error) *error = std::string("bad template data: ") + e.what();
        return nullptr;
    }
    return t;
}

// Uses the template's own placement for the root; everything else happens in the other overload.
GameObject* ObjectTemplate::Instantiate(Scene& scene, GameObject* parent, bool active) const {
    return Instantiate(scene, root.position, root.rotation, parent, active);
}

GameObject* ObjectTemplate::Instantiate(Scene& scene, Vector3 position, float rotation,
                                        GameObject* parent, bool active) const {
    GameObject* object = scene.CreateGameObject(root.name, parent);
    // Built inactive: components are added before any of them (or their children) wakes.
    object->SetActive(false);
    // The given position and rotation replace those of the root, but its scale still comes from
    // the template.
    Builder(*this, scene).Fill(root, *object, root.name, position, rotation);
    // Has to stay last, since activating earlier would wake components before their neighbours and
    // children exist. A root marked inactive stays so even when `active` is true.
    object->SetActive(active && root.active);
    return object;
}

}  // namespace engine
