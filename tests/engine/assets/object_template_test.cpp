/*
 * Tests how JSON object templates are parsed and then built into scene objects. Parsing rejects
 * malformed text with an error that names the place, while building reports a bad component and
 * carries on with the rest. Two test components are registered with factories, and they record in
 * a shared list when they wake. The tests compare that list with the tree to pin down the order:
 * objects are placed, components are made and filled in, failed ones are removed, and only then
 * does Awake run.
 */
#include <gtest/gtest.h>

#include "AssetTestSupport.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ObjectTemplate.h"

using namespace engine;
using namespace assets_test;
using nlohmann::json;

namespace {

// Shared by all components in the process, in the order they woke. SetUp clears it, and a test
// that checks a second build clears it again.
std::vector<std::string> g_awake;

// A component with properties that records, at Awake, what it could see of its tree.
struct TestLabel : Component {
    // The factory fills in text, size and positionWhenMade, Awake sets the two fields between
    // them, and Update counts frames. Comparing them shows what was already in place at each
    // stage.
    std::string text;
    int size = 0;
    bool sawWholeTree = false;
    std::size_t labelsAtAwake = 0;
    Vector3 positionWhenMade;
    int updates = 0;
    void Awake() override {
        g_awake.push_back(text);
        // Climbs to the topmost object and looks downwards from there, so a label on the root sees
        // Box1/Title only if its descendants were built before it woke.
        GameObject* root = gameObject();
        while (root->parent()) root = root->parent();
        sawWholeTree = root->Find("Box1/Title") != nullptr;
        labelsAtAwake = gameObject()->GetComponents<TestLabel>().size();
    }
    void Update(float) override { ++updates; }
};

// Adds itself and then reports a bad value, as a factory may.
struct HalfMade : Component {
    void Awake() override { g_awake.push_back("HalfMade"); }
};

// SetUp calls this for each test, so the same two names are registered repeatedly.
void RegisterTestComponents() {
    ComponentRegistry::Register("TestLabel", [](GameObject& o, const json& p, std::string*) {
        // The fields are assigned after AddComponent returns, so Awake has to be held back until
        // the factory is done; otherwise it would record an empty text.
        auto* c = o.AddComponent<TestLabel>();
        c->text = p.value("text", std::string());
        // By the time this throws, the component is already on the object, so whoever called the
        // factory has to take it off again.
        c->size = p.value("size", 0);  // throws on a non-number, as real factories may
        c->positionWhenMade = o.transform().localPosition();
        return c;
    });
    // Fails the other way: it returns null and sets the error text instead of throwing, again with
    // a component left behind on the object.
    ComponentRegistry::Register("HalfMade", [](GameObject& o, const json&, std::string* error) {
        o.AddComponent<HalfMade>();
        *error = "HalfMade: \"speed\" must be a number";
        return static_cast<Component*>(nullptr);
    });
}

// Box2 is an inactive object and Box3 an active object with a disabled component. The tests rely
// on the difference: "hidden" does not wake at all, while "off" wakes but gets no updates.
const char* kPanel = R"({
  "name": "Panel", "tag": "Menu", "layer": 5,
  "components": [{"type": "TestLabel", "text": "first"}, {"type": "TestLabel", "text": "second"}],
  "children": [
    {"name": "Box1", "position": [1.5, -2], "rotation": 90, "scale": [2, 3],
     "children": [
       {"name": "Title", "components": [{"type": "TestLabel", "text": "Hello", "size": 42}]}
     ]},
    {"name": "Box2", "active": false,
     "components": [{"type": "TestLabel", "text": "hidden"}]},
    {"name": "Box3", "components": [{"type": "TestLabel", "text": "off", "enabled": false}]}
  ]
})";

class ObjectTemplateTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterTestComponents();
        g_awake.clear();
    }

    // A failed parse is recorded as a non-fatal failure and null is returned, because gtest's
    // ASSERT macros cannot be used in a function that returns a value.
    static std::shared_ptr<ObjectTemplate> Parse(const std::string& text,
                                                 const std::string& name = "Prefabs/UI/Panel") {
        std::string error;
        auto t = ObjectTemplate::Parse(text, name, &error);
        EXPECT_NE(t, nullptr) << error;
        return t;
    }
};

TEST_F(ObjectTemplateTest, NestedTreeCopiesNamesPlacementAndComponents) {
    auto t = Parse(kPanel);
    ASSERT_NE(t, nullptr);
    GameObject* panel = t->Instantiate(scene());

    EXPECT_EQ(panel->name(), "Panel");
    EXPECT_EQ(panel->tag(), "Menu");
    EXPECT_EQ(panel->layer(), 5);
    GameObject* title = scene().Find("Panel/Box1/Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(panel->Find("Box1/Title"), title);
    auto* label = title->GetComponent<TestLabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Hello");
    EXPECT_EQ(label->size, 42);

    const Transform& box1 = panel->Find("Box1")->transform();
    // The template gives two numbers for each vector. The missing third is 0 for a position but 1
    // for a scale, so depth is not flattened.
    EXPECT_EQ(box1.localPosition(), (Vector3{1.5f, -2.0f, 0.0f}));
    EXPECT_EQ(box1.localRotation(), 90.0f);
    EXPECT_EQ(box1.localScale(), (Vector3{2.0f, 3.0f, 1.0f}));

    // Components in listed order; Awake only once the whole tree exists; Box2 stays asleep.
    auto labels = panel->GetComponents<TestLabel>();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->text, "first");
    // A parent's components come before its children's, and children follow in listed order. The
    // disabled "off" is in the list, and "hidden" is not.
    EXPECT_EQ(g_awake, (std::vector<std::string>{"first", "second", "Hello", "off"}));
    EXPECT_TRUE(labels[0]->sawWholeTree);
    EXPECT_FALSE(panel->Find("Box2")->activeSelf());

    auto* off = panel->Find("Box3")->GetComponent<TestLabel>();
    engine->RunFrames(2);
    EXPECT_FALSE(off->Enabled());
    EXPECT_EQ(off->updates, 0);
    EXPECT_EQ(label->updates, 2);

    // Every instantiation is a copy of its own.
    GameObject* other = t->Instantiate(scene());
    EXPECT_NE(other->Find("Box1/Title"), title);
    // Changes one copy, then checks both an older copy and a newly made one, so neither the
    // siblings nor the template may share this text.
    other->Find("Box1/Title")->GetComponent<TestLabel>()->text = "changed";
    EXPECT_EQ(label->text, "Hello");
    EXPECT_EQ(t->Instantiate(scene())->Find("Box1/Title")->GetComponent<TestLabel>()->text,
              "Hello");
}

TEST_F(ObjectTemplateTest, InactiveCopiesSleepUntilActivated) {
    auto t = Parse(kPanel);
    ASSERT_NE(t, nullptr);
    // The flag applies to the root alone. Box1 keeps its own active flag and sleeps only because
    // its parent does.
    GameObject* panel = t->Instantiate(scene(), nullptr, /*active=*/false);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(panel->Find("Box1")->activeSelf()) << "children keep their own flags";
    engine->RunFrames(3);
    EXPECT_TRUE(g_awake.empty());

    // The list is checked with no frame in between, so SetActive itself must wake the tree, in the
    // same order as an active build.
    panel->SetActive(true);
    EXPECT_EQ(g_awake, (std::vector<std::string>{"first", "second", "Hello", "off"}));

    // A template whose root is inactive gives inactive copies, as pooled objects want.
    g_awake.clear();
    auto pooled = Parse(R"({"name": "Pooled", "active": false,
                            "components": [{"type": "TestLabel", "text": "pooled"}]})");
    GameObject* copy = pooled->Instantiate(scene());
    EXPECT_FALSE(copy->activeSelf());
    engine->RunSimulatedFrame();
    EXPECT_TRUE(g_awake.empty());
    copy->SetActive(true);
    EXPECT_EQ(g_awake, (std::vector<std::string>{"pooled"}));
}

TEST_F(ObjectTemplateTest, PlacementUnderAParentAndAtAPointIsSetBeforeComponents) {
    // The JSON has no "name", so the root takes the last part of the template name:
    // Prefabs/Battle/Ball gives Ball.
    auto t = Parse(R"({"position": [1, 1], "components": [{"type": "TestLabel"}]})",
                   "Prefabs/Battle/Ball");
    ASSERT_NE(t, nullptr);
    GameObject* folder = scene().CreateGameObject("Folder");
    folder->transform().SetLocalPosition({10, 0, 0});
    GameObject* a = t->Instantiate(scene(), folder);
    EXPECT_EQ(a->name(), "Ball") << "the root is named after the template";
    EXPECT_EQ(a->parent(), folder);
    EXPECT_EQ(folder->children().back(), a);
    // The template's position is local to the parent: 10 + 1 = 11 across and 0 + 1 = 1 up. The
    // factory saw the local value (1, 1, 0), already set when it ran.
    EXPECT_EQ(a->transform().position(), (Vector3{11, 1, 0}));
    EXPECT_EQ(a->GetComponent<TestLabel>()->positionWhenMade, (Vector3{1, 1, 0}));

    // This overload replaces the template's own position instead of adding to it: the factory sees
    // (-3, 4, 0) and not (-2, 5, 0).
    GameObject* b = t->Instantiate(scene(), Vector3{-3, 4, 0}, 45.0f);
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(b->GetComponent<TestLabel>()->positionWhenMade, (Vector3{-3, 4, 0}));
    EXPECT_EQ(b->transform().localRotation(), 45.0f);
}

TEST_F(ObjectTemplateTest, BadComponentsAreReportedAndSkippedWhileTheRestBuilds) {
    // The first three components fail in different ways: an unknown type, a factory that returns
    // null, and a factory that throws. The fourth is good and comes last, so it is built only if
    // the earlier failures do not stop the loop.
    auto t = Parse(R"({"name": "Root", "children": [{"name": "Body", "components": [
        {"type": "NoSuchThing"},
        {"type": "HalfMade", "speed": "fast"},
        {"type": "TestLabel", "text": "ok", "size": "big"},
        {"type": "TestLabel", "text": "kept"}
      ], "children": [{"name": "Leaf"}]}]})",
                   "Prefabs/Test/Broken");
    ASSERT_NE(t, nullptr);
    LogCapture log;
    GameObject* root = t->Instantiate(scene());

    auto errors = log.Errors();
    // One message for each failure, in listed order, which the indexed checks below depend on.
    // Each starts with the template name and the object's path.
    ASSERT_EQ(errors.size(), 3u);
    for (const std::string& e : errors) {
        EXPECT_EQ(e.find("[ObjectTemplate] Prefabs/Test/Broken: Root/Body: "), 0u) << e;
        EXPECT_EQ(e.find('\n'), std::string::npos) << e;
    }
    EXPECT_NE(errors[0].find("NoSuchThing"), std::string::npos);
    EXPECT_NE(errors[1].find("speed"), std::string::npos);
    EXPECT_NE(errors[2].find("TestLabel"), std::string::npos);

    GameObject* body = root->Find("Body");
    ASSERT_NE(body->Find("Leaf"), nullptr);
    EXPECT_EQ(g_awake, (std::vector<std::string>{"kept"})) << "skipped components never wake";
    // Gone before anything woke: a neighbour's Awake must not find (and keep) a skipped one.
    EXPECT_EQ(body->GetComponent<HalfMade>(), nullptr);
    // The label with text "ok" was added before its factory threw, so a count of 1 shows that it
    // was removed. labelsAtAwake shows that this had happened before the remaining label woke.
    ASSERT_EQ(body->GetComponents<TestLabel>().size(), 1u);
    EXPECT_EQ(body->GetComponent<TestLabel>()->text, "kept");
    EXPECT_EQ(body->GetComponent<TestLabel>()->labelsAtAwake, 1u);
    // Looks again after a frame, so that a removal or a wake-up put off until then would also be
    // noticed.
    engine->RunSimulatedFrame();
    EXPECT_EQ(body->GetComponents<TestLabel>().size(), 1u);
}

TEST_F(ObjectTemplateTest, MalformedTemplatesNameThePlaceAndTheProblem) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"{\"name\": \"A\",\n \"children\": [}", "invalid JSON at byte 28 (line 2, column 15)"},
        {R"([])", "UI_Top: an object must be a JSON object"},
        {R"({"name": 3})", "UI_Top: \"name\" must be a string"},
        {R"({"children": [{"name": "B", "chidren": []}]})", "UI_Top/B: unknown field \"chidren\""},
        {R"({"children": [{"name": "B", "scale": [1]}]})", "UI_Top/B: \"scale\" must be"},
        {R"({"children": [{"name": "B", "position": [0, "1"]}]})", "UI_Top/B: \"position\""},
        {R"({"layer": 1.5})", "UI_Top: \"layer\" must be an integer"},
        {R"({"active": "yes"})", "UI_Top: \"active\" must be true or false"},
        {R"({"children": {}})", "UI_Top: \"children\" must be an array"},
        {R"({"components": [{"text": "x"}]})", "UI_Top component 0: a component needs a \"type\""},
        {R"({"components": [{"type": "T", "enabled": 1}]})", "\"enabled\" must be true or false"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(ObjectTemplate::Parse(c.text, "Prefabs/UI/UI_Top", &error), nullptr) << c.text;
        // Only part of the message is matched, so its wording can grow as long as the place and
        // the problem stay in it.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << "\n  gave: " << error;
    }

    // Hostile nesting is refused instead of exhausting the stack.
    std::string deep;
    // Builds 201 objects inside one another: 200 openings, an empty innermost object and 200
    // closings. The text is well-formed JSON with known fields, which leaves depth as the only
    // reason to refuse it.
    for (int i = 0; i < 200; ++i) deep += R"({"children": [)";
    deep += "{}";
    for (int i = 0; i < 200; ++i) deep += "]}";
    std::string error;
    EXPECT_EQ(ObjectTemplate::Parse(deep, "Deep", &error), nullptr);
    EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
}

}  // namespace
