// Scripted input: validation of the file and what reaches the engine frame by frame.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ScriptInput.h"
#include "engine/Time.h"

namespace {

using engine::Engine;
using engine::ScriptInput;
using engine::Vector2;

// Runs each malformed script through Parse and expects no value, plus an error that names the
// file, contains the case's fragment and has no line break.
TEST(ScriptInputParse, RejectsInvalidScriptsWithOneLineNamingFileAndEntry) {
    struct Case {
        std::string text;
        const char* mentions;
    };
    // 1e999 is beyond the range of a double, so it fails as JSON rather than as a bad time. The
    // 80000 nested lists must end in an error and not exhaust the stack. The last case puts a
    // valid entry first to prove that the reported index is that of the faulty one, counted from
    // 0.
    const Case cases[] = {
        {"[{\"t\": 0,", "not valid JSON"},
        {"[{\"t\": 1e999, \"do\": \"back\"}]", "not valid JSON"},
        {std::string(80000, '[') + std::string(80000, ']'), "nested more than"},
        {"", "not valid JSON"},
        {"{\"t\": 0, \"do\": \"back\"}", "expected a JSON list"},
        {"[1]", "entry 0"},
        {"[{\"do\": \"back\"}]", "missing \"t\""},
        {"[{\"t\": \"1\", \"do\": \"back\"}]", "\"t\" must be a number"},
        {"[{\"t\": -0.5, \"do\": \"back\"}]", "\"t\" must be a number"},
        {"[{\"t\": 0}]", "missing \"do\""},
        {"[{\"t\": 0, \"do\": \"jump\"}]", "\"do\" must be one of"},
        {"[{\"t\": 0, \"do\": 3}]", "\"do\" must be one of"},
        {"[{\"t\": 0, \"do\": \"down\", \"x\": 0.5}]", "missing \"y\""},
        {"[{\"t\": 0, \"do\": \"move\", \"y\": 0.5}]", "missing \"x\""},
        {"[{\"t\": 0, \"do\": \"up\", \"x\": 1.5, \"y\": 0}]", "\"x\" must be between 0 and 1"},
        {"[{\"t\": 0, \"do\": \"up\", \"x\": 0, \"y\": -0.1}]", "\"y\" must be between 0 and 1"},
        {"[{\"t\": 0, \"do\": \"down\", \"x\": \"a\", \"y\": 0}]", "\"x\" must be a number"},
        // Positions are optional for keys, but still checked when given.
        {"[{\"t\": 0, \"do\": \"back\", \"x\": 2}]", "\"x\" must be between"},
        {"[{\"t\": 0, \"do\": \"back\"}, {\"t\": 1, \"do\": \"down\"}]", "entry 1"},
    };
    for (const auto& c : cases) {
        // Cut to 80 characters, because the nested case alone is 160000 long.
        SCOPED_TRACE(c.text.substr(0, 80));
        std::string error;
        EXPECT_FALSE(ScriptInput::Parse(c.text, "play.json", &error).has_value());
        EXPECT_NE(error.find("play.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(ScriptInputParse, AcceptsKeysWithoutPositionsAndOrdersByTimeStably) {
    std::string error;
    auto script = ScriptInput::Parse(R"([
        {"t": 2, "do": "resume"},
        {"t": 0.5, "do": "down", "x": 0, "y": 1},
        {"t": 1, "do": "back"},
        {"t": 0.5, "do": "up", "x": 1, "y": 0},
        {"t": 1, "do": "pause"}
    ])",
                                     "s", &error);
    ASSERT_TRUE(script) << error;
    using A = engine::ScriptStep::Action;
    // Times 2, 0.5, 1, 0.5, 1 sort to 0.5, 0.5, 1, 1, 2. Entries with equal times keep their order
    // in the file: down stays before up, and back before pause. An unstable sort could release the
    // pointer before it was pressed.
    std::vector<A> order;
    for (const auto& s : script->Steps()) order.push_back(s.action);
    EXPECT_EQ(order, (std::vector<A>{A::Down, A::Up, A::Back, A::Pause, A::Resume}));

    // An empty list is a valid script with no steps, whereas empty text is rejected above.
    EXPECT_TRUE(ScriptInput::Parse("[]", "empty", &error));
}

TEST(ScriptInputLoad, UnreadableFileIsAnError) {
    std::string error;
    EXPECT_FALSE(ScriptInput::Load("/nonexistent/folder/play.json", &error));
    EXPECT_NE(error.find("/nonexistent/folder/play.json"), std::string::npos) << error;
}

// What the input looked like after each frame of a scripted run.
struct FrameInput {
    // held is a lasting state; down, up and back are true just in the frame where the event
    // happened.
    bool held, down, up, back;
    Vector2 position;
};

// Notes the frame number of each pause or resume call, so the test can check when the calls came
// and that there were no extra ones.
class PauseRecorder : public engine::Component {
public:
    void OnApplicationPause(bool paused) override {
        calls.emplace_back(engine::Time::frameCount(), paused);
    }
    std::vector<std::pair<std::uint64_t, bool>> calls;
};

// Plays one script for 200 frames, stores the input after each, then checks chosen frames and the
// full list of frames for each edge. Frame n acts on steps up to (n - 1) / 60 seconds: the step at
// 0.5 lands in frame 31, since 30 / 60 = 0.5, and those at 1.01 in frame 62, since 60 / 60 is
// still too early.
TEST(ScriptInputApply, StepsActAtTheFrameTheirTimeIsReachedInScreenPixels) {
    std::string error;
    auto script = ScriptInput::Parse(R"([
        {"t": 0, "do": "down", "x": 0.25, "y": 0.1},
        {"t": 0.5, "do": "move", "x": 0.5, "y": 0.5},
        {"t": 1, "do": "up", "x": 1, "y": 1},
        {"t": 1, "do": "back"},
        {"t": 1.01, "do": "down", "x": 0, "y": 0},
        {"t": 1.01, "do": "up", "x": 0, "y": 0},
        {"t": 2, "do": "pause"},
        {"t": 2.5, "do": "resume"},
        {"t": 3, "do": "move", "x": 0.5, "y": 0.25}
    ])",
                                     "s", &error);
    ASSERT_TRUE(script) << error;

    engine::EngineOptions options;
    options.screenWidth = 1000;
    options.screenHeight = 2000;
    Engine engine(options);
    auto* recorder = engine.GetScene().CreateGameObject("Recorder")->AddComponent<PauseRecorder>();
    ScriptInput::Attach(engine, std::move(*script));

    // The blank first entry stands for frame 0, which never runs, so that frames[i] is the input
    // after frame i.
    std::vector<FrameInput> frames{{}};  // index = frame number
    for (int i = 1; i <= 200; ++i) {
        // A resize applies to the steps after it.
        if (i == 150) engine.SetScreenSize(500, 1000);
        // Frame 200 stands at 199 / 60, about 3.3 seconds, so the last step at 3 is reached.
        engine.RunSimulatedFrame();
        const auto& in = engine.GetInput();
        frames.push_back({in.PointerHeld(), in.PointerDownThisFrame(), in.PointerUpThisFrame(),
                          in.BackPressed(), in.PointerPosition()});
    }

    // Takes the position in pixels counted from the bottom left; the trace names the frame when a
    // check fails.
    auto expectAt = [&](int frame, bool held, Vector2 position) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_EQ(frames[frame].held, held);
        EXPECT_FLOAT_EQ(frames[frame].position.x, position.x);
        EXPECT_FLOAT_EQ(frames[frame].position.y, position.y);
    };
    // y is flipped: 0.1 from the top is 1800 px from the bottom.
    expectAt(1, true, {250, 1800});
    expectAt(30, true, {250, 1800});
    expectAt(31, true, {500, 1000});
    // The script's bottom right corner, x 1 and y 1, becomes x 1000 and y 0.
    expectAt(61, false, {1000, 0});
    // A tap inside one frame shows both edges in that frame.
    expectAt(62, false, {0, 2000});
    // The move at 3 seconds comes after the resize to 500 by 1000: 0.5 * 500 = 250 and (1 - 0.25)
    // * 1000 = 750. With the old size it would be 500 and 1500. A move without a press changes the
    // position but leaves held false.
    expectAt(181, false, {250, 750});

    // Lists the frames in which the given flag was set, so a repeated or stray edge fails the
    // comparison as surely as a missing one.
    auto framesWith = [&](bool FrameInput::*flag) {
        std::vector<int> out;
        for (std::size_t f = 0; f < frames.size(); ++f)
            if (frames[f].*flag) out.push_back(static_cast<int>(f));
        return out;
    };
    EXPECT_EQ(framesWith(&FrameInput::down), (std::vector<int>{1, 62}));
    // 61 ends the long press and 62 is the tap, whose down and up share a frame.
    EXPECT_EQ(framesWith(&FrameInput::up), (std::vector<int>{61, 62}));
    EXPECT_EQ(framesWith(&FrameInput::back), (std::vector<int>{61}));

    using Call = std::pair<std::uint64_t, bool>;
    // Pause at 2 seconds gives frame 121 and resume at 2.5 gives frame 151. The script's clock
    // must keep running while the application is paused, or the resume step would never be
    // reached.
    EXPECT_EQ(recorder->calls, (std::vector<Call>{{121, true}, {151, false}}));
    EXPECT_FALSE(engine.ApplicationPaused());
}

}  // namespace
