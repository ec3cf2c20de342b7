/*
 * Plays named clips through AnimationCustom on the simulated clock and checks when the completion
 * callback runs. The fixture puts an engine Animation with two scale clips and an AnimationCustom
 * on one object. The tests start a clip, run a counted number of frames at 60 per second and then
 * look at the playing state, the callback count or the object's scale. The last test builds its
 * object from a parsed template instead.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/fx/Animation.h"
#include "engine/fx/FxComponents.h"
#include "framework/AnimationCustom.h"
#include "framework/FrameworkComponents.h"

namespace {

class AnimationCustomTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<engine::Engine>();
        engine::GameObject* popup = engine->GetScene().CreateGameObject("Popup");
        auto* animation = popup->AddComponent<engine::Animation>();
        // Both clips scale from 0.5 to 1 and differ in length, 30 and 15 frames, so a test can
        // tell the first pose from the last by the scale alone.
        for (auto [name, length] :
             {std::pair{"UI_Popup_top_Open", 0.5f}, {"UI_Popup_top_close", 0.25f}}) {
            engine::AnimationClip clip;
            clip.name = name;
            clip.AddCurve("", engine::AnimatedProperty::Scale,
                          {{0, {0.5f, 0.5f}}, {length, {1, 1}}});
            animation->AddClip(clip);
        }
        custom = popup->AddComponent<AnimationCustom>();
    }
    void TearDown() override { engine.reset(); }
    // Frames that cover this many seconds.
    void RunSeconds(double seconds) { engine->RunFrames(static_cast<int>(seconds * 60.0 + 0.5)); }

    std::unique_ptr<engine::Engine> engine;
    // Points into the engine's scene and is not owned here, so it must not be used once TearDown
    // has reset the engine.
    AnimationCustom* custom = nullptr;
};

TEST_F(AnimationCustomTest, CompletionOnceAfterTheClipEnds) {
    int done = 0;
    custom->Play("UI_Popup_top_Open", [&] { ++done; });
    EXPECT_TRUE(custom->isPlaying);
    EXPECT_TRUE(custom->IsPlaying());
    EXPECT_EQ(done, 0) << "never inside Play";
    // 0.4 s is 24 frames of the clip's 30; the 0.2 s below brings the total to 36, past its end.
    RunSeconds(0.4);
    EXPECT_EQ(done, 0);
    RunSeconds(0.2);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(custom->isPlaying);
    EXPECT_FALSE(custom->IsPlaying());
    RunSeconds(1);
    EXPECT_EQ(done, 1);

    // The completion may start the next clip with a completion of its own.
    std::vector<std::string> order;
    custom->Play("UI_Popup_top_Open", [&] {
        order.push_back("open");
        custom->Play("UI_Popup_top_close", [&] { order.push_back("close"); });
    });
    // 72 frames leave room for both clips one after the other, 30 + 15, with the second started
    // from inside the first one's callback.
    RunSeconds(1.2);
    EXPECT_EQ(order, (std::vector<std::string>{"open", "close"}));
}

TEST_F(AnimationCustomTest, SecondPlayReplacesTheCompletion) {
    int first = 0, second = 0;
    custom->Play("UI_Popup_top_Open", [&] { ++first; });
    // 15 frames, half of the first clip, so its completion is still pending when the second Play
    // drops it.
    RunSeconds(0.25);
    custom->Play("UI_Popup_top_close", [&] { ++second; });
    RunSeconds(1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(AnimationCustomTest, SwitchedOffOrStoppedNeverCompletes) {
    int done = 0;
    custom->gameObject()->SetActive(false);
    custom->Play("UI_Popup_top_Open", [&] { ++done; });
    EXPECT_FALSE(custom->isPlaying);
    // Switching the object on again must not start the refused clip late.
    custom->gameObject()->SetActive(true);
    RunSeconds(1);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(custom->IsPlaying());

    custom->Play("UI_Popup_top_Open", [&] { ++done; });
    RunSeconds(0.1);
    custom->Stop("UI_Popup_top_Open");
    EXPECT_FALSE(custom->isPlaying);
    EXPECT_FALSE(custom->IsPlaying());
    RunSeconds(1);
    EXPECT_EQ(done, 0);
}

TEST_F(AnimationCustomTest, ResetShowsTheFirstPose) {
    custom->Play("UI_Popup_top_Open", nullptr);
    RunSeconds(0.6);
    EXPECT_FLOAT_EQ(custom->transform().localScale().x, 1.0f);
    // No frame runs between Reset and the checks, so the first key has to be applied inside the
    // call.
    custom->Reset("UI_Popup_top_Open");
    EXPECT_FALSE(custom->IsPlaying());
    EXPECT_FLOAT_EQ(custom->transform().localScale().x, 0.5f);
}

TEST_F(AnimationCustomTest, MadeFromATemplate) {
    // The template names its components by type string, so the types are registered before it is
    // parsed and instantiated.
    engine::RegisterFxComponents();
    RegisterFrameworkComponents();
    std::string error;
    auto tmpl = engine::ObjectTemplate::Parse(R"({
        "name": "UI_Pause",
        "components": [
          {"type": "AnimationCustom"},
          {"type": "Animation", "clips": [{"name": "UI_Pause_press", "length": 0.2,
            "curves": [{"property": "alpha", "keys": [[0, 0], [0.2, 1]]}]}]}
        ]})",
                                              "Prefabs/UI/UI_Pause", &error);
    ASSERT_NE(tmpl, nullptr) << error;
    engine::GameObject* copy = tmpl->Instantiate(engine->GetScene());
    auto* made = copy->GetComponent<AnimationCustom>();
    ASSERT_NE(made, nullptr);
    // The template lists AnimationCustom before Animation, so the link must not depend on the
    // order of the components.
    EXPECT_EQ(made->_animation, copy->GetComponent<engine::Animation>()) << "taken at creation";
    int done = 0;
    made->Play("UI_Pause_press", [&] { ++done; });
    RunSeconds(0.4);
    EXPECT_EQ(done, 1);
}

}  // namespace
