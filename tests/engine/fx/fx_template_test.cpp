/*
 * Builds effects from JSON and checks that the resulting components hold the parsed values and
 * behave accordingly once frames run. Instantiate turns a whole object template, children
 * included, into objects of the test's scene. The last two tests call ComponentRegistry::Create
 * with a properties object alone, to compare defaults and to check that bad input is refused with
 * a message. All of this relies on SetUp having registered the effect components by name.
 */
#include <gtest/gtest.h>

#include "FxTestSupport.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/fx/Animation.h"
#include "engine/fx/Animator.h"
#include "engine/fx/FxComponents.h"
#include "engine/fx/ParticleSystem.h"

using namespace engine;
using nlohmann::json;

class FxTemplateTest : public FxTest {
protected:
    void SetUp() override {
        // The base part creates the engine and the log capture that the tests and helpers rely on.
        FxTest::SetUp();
        RegisterFxComponents();
    }
    // A text that does not parse is recorded as a failure together with the parser's message, and
    // null is returned. The tests therefore stop with ASSERT_TRUE before they use the object.
    GameObject* Instantiate(const char* text) {
        std::string error;
        auto t = ObjectTemplate::Parse(text, "Prefabs/Test", &error);
        EXPECT_TRUE(t) << error;
        return t ? t->Instantiate(scene()) : nullptr;
    }
};

TEST_F(FxTemplateTest, PopupTemplateOpensWithItsAnimation) {
    // Each key is an array with the time first and the property's values after it. Scale is given
    // here both with two values and with one, and a colour either as a hex string or as four
    // numbers. A curve without a "path" targets the object that has the Animation.
    GameObject* popup = Instantiate(R"({
        "name": "UI_Popup",
        "components": [{"type": "Animation", "clip": "UI_Popup_top_Open",
          "clips": [
            {"name": "UI_Popup_top_Open", "length": 0.3,
             "curves": [{"path": "Panel", "property": "scale", "keys": [[0, 0.8, 0.8], [0.3, 1, 1]]},
                        {"path": "Panel/Title", "property": "alpha", "keys": [[0, 0], [0.3, 1]]}]},
            {"name": "UI_Popup_top_close", "length": 0.2, "wrap": "once",
             "curves": [{"path": "Panel", "property": "scale", "interpolation": "constant",
                         "keys": [[0, 1], [0.1, 0.5]]}]},
            {"name": "Blink", "wrap": "loop",
             "curves": [{"property": "color", "keys": [[0, "#FFFFFFFF"], [1, 1, 0, 0, 1]]}]}]}],
        "children": [{"name": "Panel", "children": [{"name": "Title", "components": []}]}]
    })");
    ASSERT_TRUE(popup);
    auto* anim = popup->GetComponent<Animation>();
    ASSERT_TRUE(anim);
    ASSERT_EQ(anim->GetClipCount(), 3u);
    EXPECT_EQ(anim->GetClip("Blink")->wrapMode, WrapMode::Loop);
    // Blink gives no "length", so it is taken from its last key, at 1 s.
    EXPECT_FLOAT_EQ(anim->GetClip("Blink")->Length(), 1.0f);

    GameObject* panel = popup->Find("Panel");
    EXPECT_TRUE(anim->IsPlaying("UI_Popup_top_Open"));  // playAutomatically on activation
    // No frame has run since the template was instantiated, so 0.8 is the first key applied on
    // activation.
    EXPECT_FLOAT_EQ(panel->transform().localScale().x, 0.8f);
    RunSeconds(0.5);
    EXPECT_FLOAT_EQ(panel->transform().localScale().y, 1.0f);
    EXPECT_EQ(anim->EndCount(), 1);

    anim->Play("UI_Popup_top_close");
    RunSeconds(0.05);
    EXPECT_FLOAT_EQ(panel->transform().localScale().x, 1.0f);  // constant: a step at 0.1
    // 0.15 s in all: the step at 0.1 s has been passed, so x is now 0.5.
    RunSeconds(0.1);
    EXPECT_FLOAT_EQ(panel->transform().localScale().x, 0.5f);
    // The streamed part is evaluated only if the check fails, which is when the list has a first
    // entry to show.
    EXPECT_TRUE(diagnostics.empty()) << diagnostics.front();
}

TEST_F(FxTemplateTest, AnimatorTemplateFollowsItsParameter) {
    // "*" as the source matches any state, and "when" maps each parameter to the value it must
    // have. The Open clip brings y from 5 to 0 and the Close clip takes it back, so y tells which
    // clip ran last.
    GameObject* top = Instantiate(R"({
        "name": "UI_Top",
        "components": [{"type": "Animator",
          "parameters": {"isOpen": false},
          "clips": [{"name": "UI_Top_Open", "curves": [{"property": "position", "keys": [[0, 0, 5], [0.25, 0, 0]]}]},
                    {"name": "UI_Top_Close", "curves": [{"property": "position", "keys": [[0, 0, 0], [0.25, 0, 5]]}]}],
          "states": [{"name": "Hidden"}, {"name": "Open", "clip": "UI_Top_Open"},
                     {"name": "Close", "clip": "UI_Top_Close"}],
          "defaultState": "Hidden",
          "transitions": [{"from": "*", "to": "Open", "when": {"isOpen": true}},
                          {"from": "Open", "to": "Close", "when": {"isOpen": false}},
                          {"from": "Close", "to": "Hidden", "atEnd": true}]}]
    })");
    ASSERT_TRUE(top);
    auto* a = top->GetComponent<Animator>();
    ASSERT_TRUE(a);
    engine->RunSimulatedFrame();
    EXPECT_EQ(a->CurrentState(), "Hidden");
    a->SetBool("isOpen", true);
    RunSeconds(0.5);
    EXPECT_EQ(a->CurrentState(), "Open");
    EXPECT_FLOAT_EQ(top->transform().localPosition().y, 0.0f);
    a->SetBool("isOpen", false);
    // Enough for two transitions: into Close on the cleared parameter, then into Hidden after the
    // 0.25 s clip. Hidden has no clip, so y stays at the 5 that Close left.
    RunSeconds(0.5);
    EXPECT_EQ(a->CurrentState(), "Hidden");
    EXPECT_FLOAT_EQ(top->transform().localPosition().y, 5.0f);
}

TEST_F(FxTemplateTest, ParticleTemplateSetsEveryProperty) {
    // The root has a rate of 0 and no bursts; it serves to pass Play on to Star, whose fields are
    // checked one after another. Range properties accept a pair of minimum and maximum or a single
    // number.
    GameObject* fx = Instantiate(R"({
        "name": "FX_UI_Score",
        "components": [{"type": "ParticleSystem", "duration": 2, "looping": false,
          "playOnAwake": false, "rateOverTime": 0, "maxParticles": 50}],
        "children": [{"name": "Star", "components": [{"type": "ParticleSystem",
          "duration": 1, "looping": false, "playOnAwake": false, "startDelay": 0.5,
          "startLifetime": [0.5, 1.5], "startSpeed": 2, "startSize": [0.1, 0.2],
          "startRotation": [0, 90], "startColor": "#FF800080", "gravityModifier": 0.3,
          "simulationSpace": "local", "maxParticles": 40, "rateOverTime": 8,
          "bursts": [{"time": 0, "count": 6, "cycles": 2, "interval": 0.2}],
          "shape": {"type": "circle", "radius": 0.5, "arc": 180, "rotation": 45},
          "colorOverLifetime": [[0, 1, 1, 1, 1], [1, "#FFFFFF00"]],
          "sizeOverLifetime": [[0, 1], [1, 0]], "sortingLayer": 2, "sortingOrder": 7}]}]
    })");
    ASSERT_TRUE(fx);
    auto* root = fx->GetComponent<ParticleSystem>();
    auto* star = root->GetChildEmitter("Star");
    ASSERT_TRUE(star);
    EXPECT_TRUE(root->isStopped());  // playOnAwake false
    EXPECT_FLOAT_EQ(star->duration, 1.0f);
    EXPECT_FALSE(star->looping);
    EXPECT_FLOAT_EQ(star->startLifetime.min, 0.5f);
    EXPECT_FLOAT_EQ(star->startLifetime.max, 1.5f);
    // Given as the single number 2, which has to fill the range.
    EXPECT_FLOAT_EQ(star->startSpeed.max, 2.0f);
    EXPECT_FLOAT_EQ(star->startRotation.max, 90.0f);
    // "#FF800080" is read as red, green, blue, alpha. Hex 80 is 128, so green and alpha both
    // become 128 / 255.
    EXPECT_NEAR(star->startColor.g, 128.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(star->startColor.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(star->gravityModifier, 0.3f);
    EXPECT_EQ(star->simulationSpace, SimulationSpace::Local);
    EXPECT_EQ(star->maxParticles, 40);
    ASSERT_EQ(star->bursts.size(), 1u);
    EXPECT_EQ(star->bursts[0].cycles, 2);
    EXPECT_EQ(star->shape.type, ParticleShape::Circle);
    EXPECT_FLOAT_EQ(star->shape.arc, 180.0f);
    EXPECT_FLOAT_EQ(star->shape.rotation, 45.0f);
    EXPECT_EQ(star->colorOverLifetime.keys.size(), 2u);
    // The second key takes its colour from "#FFFFFF00", whose last pair is the alpha, 0. Index 3
    // is the alpha channel.
    EXPECT_FLOAT_EQ(star->colorOverLifetime.keys[1].value[3], 0.0f);
    EXPECT_EQ(star->sizeOverLifetime.keys.size(), 2u);
    EXPECT_EQ(star->sortingLayer, 2);
    EXPECT_EQ(star->sortingOrder, 7);

    // Playing the effect's root plays the child: nothing during its delay, then the bursts.
    root->Play();
    // Still inside the start delay of 0.5 s.
    RunSeconds(0.45);
    EXPECT_EQ(star->particleCount(), 0);
    // 0.55 s in all, so 0.05 s after the delay. The first burst has given its 6, and the rate has
    // produced only 8 × 0.05 = 0.4 of a particle.
    RunSeconds(0.1);
    EXPECT_EQ(star->particleCount(), 6);
    // Now 0.25 s after the delay: the burst's second cycle at 0.2 s makes 12, and the rate adds 8
    // × 0.25 = 2. Nothing has expired, because the shortest lifetime is 0.5 s.
    RunSeconds(0.2);
    EXPECT_NEAR(star->particleCount(), 12 + 2, 1);  // second burst, and 0.25 s of the rate
}

TEST_F(FxTemplateTest, DefaultsMatchACodeBuiltComponent) {
    GameObject* o = Make("Plain");
    std::string error;
    // With an empty properties object every field keeps its default. The cast matches the type
    // named in the call; Create itself returns a more general pointer.
    auto* ps = static_cast<ParticleSystem*>(
        ComponentRegistry::Create("ParticleSystem", *o, json::object(), &error));
    ASSERT_TRUE(ps) << error;
    // Belongs to no game object and is used just for reading the field defaults.
    ParticleSystem reference;
    EXPECT_FLOAT_EQ(ps->duration, reference.duration);
    EXPECT_EQ(ps->looping, reference.looping);
    EXPECT_FLOAT_EQ(ps->rateOverTime, reference.rateOverTime);
    EXPECT_TRUE(ps->isEmitting());  // playOnAwake on an active object
    auto* anim =
        static_cast<Animation*>(ComponentRegistry::Create("Animation", *o, json::object(), &error));
    ASSERT_TRUE(anim) << error;
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_TRUE(ComponentRegistry::Create("Animator", *o, json::object(), &error)) << error;
}

TEST_F(FxTemplateTest, MalformedPropertiesAreRefusedWithAReason) {
    struct Case {
        const char* type;
        const char* props;
        const char* reason;
    };
    // Each entry holds a component type, its properties and a piece of the message they must
    // produce. The texts are all valid JSON, so json::parse succeeds and the fault is left for
    // Create to find. For example, the position key [0, 1] has a time and one value where two are
    // needed, and the Animator entries name a clip, a parameter or a state that was never
    // declared.
    const Case cases[] = {
        {"ParticleSystem", R"({"startSize": "big"})", "'startSize' must be a number or [min, max]"},
        {"ParticleSystem", R"({"duration": 0})", "'duration' must be positive"},
        {"ParticleSystem", R"({"startColor": "#12"})", "\"startColor\" must be"},
        {"ParticleSystem", R"({"shape": {"type": "star"}})", "shape.type"},
        {"ParticleSystem", R"({"bursts": [{"count": 1.5}]})", "\"count\" must be a whole number"},
        {"ParticleSystem", R"({"simulationSpace": "screen"})", "simulationSpace"},
        {"ParticleSystem", R"({"colorOverLifetime": [[0, 1, 1]]})", "colorOverLifetime"},
        {"Animation", R"({"clips": [{"length": 1}]})", "needs a 'name'"},
        {"Animation", R"({"clips": [{"name": "A", "wrap": "bounce"}]})", "'wrap'"},
        {"Animation",
         R"({"clips": [{"name": "A", "curves": [{"property": "size", "keys": [[0, 1]]}]}]})",
         "unknown property 'size'"},
        {"Animation",
         R"({"clips": [{"name": "A", "curves": [{"property": "position", "keys": [[0, 1]]}]}]})",
         "2 value(s)"},
        {"Animation",
         R"({"clips": [{"name": "A", "curves": [{"property": "color", "keys": [[0, "FF0000"]]}]}]})",
         "bad colour in key"},
        {"Animation", R"({"clip": "Missing", "clips": []})", "default clip 'Missing'"},
        {"Animator", R"({"states": [{"name": "S", "clip": "Nope"}]})", "names no clip 'Nope'"},
        {"Animator",
         R"({"states": [{"name": "S"}], "transitions": [{"to": "S", "when": {"go": true}}]})",
         "unknown parameter 'go'"},
        {"Animator", R"({"states": [{"name": "S"}], "transitions": [{"to": "T"}]})",
         "unknown state 'T'"},
        {"Animator", R"({"parameters": {"isOpen": 1}})", "parameter 'isOpen'"},
        {"Animator", R"({"states": [{"name": "S"}], "transitions": [{"to": "S", "atEnd": 1}]})",
         "[Animator] \"atEnd\" must be true or false"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.props);
        // A new object for each case, so that nothing added in one case can affect the next.
        GameObject* o = Make("Bad");
        std::string error;
        // Refusal means a null result together with a filled `error`, not an exception or a
        // component with some of its fields set.
        EXPECT_EQ(ComponentRegistry::Create(k.type, *o, json::parse(k.props), &error), nullptr);
        // The reason may stand anywhere in the message, so the wording around it can change
        // without breaking the table.
        EXPECT_NE(error.find(k.reason), std::string::npos) << error;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(error.rfind(std::string("["), 0), 0u) << error;  // "[Owner] …"
    }
}
