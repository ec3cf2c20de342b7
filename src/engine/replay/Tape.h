#pragma once
// The run as a replay: every input that reached the engine and every outside answer that reached
// the game, each with its frame, so that a later run fed from the tape takes exactly the same
// frames. Recording keeps JSON lines in memory (the README describes the format);
// playing serves them back at the points where the live run received them:
//   - frame lengths, at the start of each frame;
//   - inputs (pointer, back key, pause/resume, screen size) made by the input sources;
//   - completions that worker threads posted to the main-thread queue (HTTP answers, asset
//     loads), at the same place in the same frame's drain;
//   - values read on the spot (the wall clock, system entropy), in reading order.
// Off (tests, tools) costs one branch at each point. Main thread only, except Hold and the
// entropy source, which worker threads may use.
#include <chrono>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Math.h"

namespace engine {
class MainThreadQueue;
}

namespace engine::replay {

enum class Mode { Off, Record, Play };

class Tape {
public:
    static Mode GetMode();
    static bool Recording() { return GetMode() == Mode::Record; }
    static bool Playing() { return GetMode() == Mode::Play; }

    // Starts recording; `headerLine` is the first line (JSON text without the line break).
    static void StartRecording(std::string headerLine);
    // Appends a line of its own (the data-folder snapshot); recording only.
    static void AppendLine(std::string_view line);
    // The lines so far, each ending in a line break. The crash writer reads it in place.
    static const std::string& Lines();
    // The closing line: the frame count and a check value over every byte before it.
    static std::string EndLine(std::uint64_t frames);
    // The same over the first `linesLength` bytes of Lines(), written into `out` without
    // allocating (for the crash writer); returns its length.
    static std::size_t EndLineInto(std::uint64_t frames, std::size_t linesLength, char* out,
                                   std::size_t capacity);
    // The frame running now (0 before the first).
    static std::uint64_t CurrentFrame();

    // Starts playing the event lines of a replay (everything after the header and snapshot, the
    // end line excluded). False with a one-line reason when a line is not a known event.
    static bool StartPlaying(const std::vector<nlohmann::json>& events, std::string* error);
    // The last frame the replay plays (the recorded end, or fewer). From it on, reads the tape
    // has no more values for (the run's quit, when it stops short of the recording's end) take
    // live ones instead of counting as a departure.
    static void SetLastFrame(std::uint64_t frame);
    // Back to Off; forgets everything.
    static void Stop();
    // Set once the played run no longer matches the tape; the first reason is kept.
    static bool Diverged();
    // Playing, after the last frame: an answer recorded before the last frame that the run
    // never took is a departure too.
    static void CheckAllTaken();
    // Playing: notes that the run no longer matches the tape (a stand-in's check).
    static void Depart(std::string reason);
    static const std::string& DivergedReason();

    // --- Frame loop (Engine) ---
    static double FrameDelta(std::uint64_t frame, double measured);
    // Inputs are recorded while an input source (the event pump, a script, a playing agent)
    // makes them; the same calls made by the game or the stand-ins are theirs and replay by
    // themselves.
    class InputSource {
    public:
        InputSource();
        ~InputSource();
        InputSource(const InputSource&) = delete;
        InputSource& operator=(const InputSource&) = delete;
    };
    // What the game does in answer to an input (the broadcast of a pause) is no input.
    class Reaction {
    public:
        Reaction();
        ~Reaction();
        Reaction(const Reaction&) = delete;
        Reaction& operator=(const Reaction&) = delete;

    private:
        int m_saved;
    };
    // What an embedded stand-in of an outside service does inside a call (draw entropy for its
    // own ids and keys) is the outside's, not the run's: off the tape while `outside` is true
    // on this thread. The answer it hands back is the run's again (scope it with false).
    class Outside {
    public:
        explicit Outside(bool outside);
        ~Outside();
        Outside(const Outside&) = delete;
        Outside& operator=(const Outside&) = delete;

    private:
        bool m_saved;
    };
    enum class InputKind { Down, Move, Up, Back, Pause, Resume, Size };
    // Recording: notes an input an input source made.
    static void NoteInput(InputKind kind, Vector2 p = {});
    // Playing: the recorded inputs of the current frame, in order. The first Input hook.
    static void ApplyInputs();
    // The queue tells where in its drain it is, so recorded completions keep their place.
    static void DrainAt(std::size_t index);
    // Playing: runs the next recorded completion of this frame when its place in the drain is
    // `place` (or whatever its place, once the queue's own items are done); true when one ran.
    static bool RunCompletionAt(std::size_t place, bool anyPlace);

    // --- Outside answers ---
    // Completions worker threads post. Recording: notes (channel, seq) with its frame and drain
    // place when it runs. Playing: held, and run where the recorded one ran. Any thread.
    static void Hold(MainThreadQueue& queue, std::string_view channel, std::uint64_t seq,
                     std::function<void()> fn);
    // Answers made in place of a service call (HTTP). Recording: `Answer` notes the payload with
    // its frame and drain place as it is delivered. Playing: `Await` registers who receives
    // it, and the payload is handed over where the recorded one was.
    static void Answer(std::string_view channel, std::uint64_t seq, nlohmann::ordered_json payload);
    static void Await(std::string_view channel, std::uint64_t seq,
                      std::function<void(const nlohmann::json& payload)> deliver);
    // A value read on the spot: recording notes live(); playing answers the next recorded one.
    static std::int64_t Value(std::string_view channel, const std::function<std::int64_t()>& live);
    // A value read often that seldom changes (a server's change counter): recording notes it
    // only when it differs from the last read, with the read's number; playing repeats the
    // recorded value until the read that changed it.
    static std::int64_t Changing(std::string_view channel,
                                 const std::function<std::int64_t()>& live);
    // Numbers for the calls of a channel, 1, 2, … from the start of the run.
    static std::uint64_t NextSeq(std::string_view channel);
    // Answers handed over at a point of the answering side's own rather than through the
    // queue: inside the call that asked (an embedded service), or at a stand-in's clock.
    // Recording: `Note` keeps the payload with its frame and number.
    static void Note(std::string_view channel, std::uint64_t seq, nlohmann::ordered_json payload);
    // Playing: the recorded answer of this frame numbered `seq` when it is the channel's next
    // one, taken off the tape; else none (it comes later, or through Await).
    static std::optional<nlohmann::json> TakeNoted(std::string_view channel, std::uint64_t seq);
    // Playing: every answer of the channel recorded for this frame, in order, taken off the
    // tape (number and payload). One recorded for an earlier frame is a departure.
    static std::vector<std::pair<std::uint64_t, nlohmann::json>> TakeNotedOfFrame(
        std::string_view channel);
    // The device's wall clock, a value read on the spot like the others ("clock", in
    // nanoseconds since 1970 whatever the library's tick).
    static std::chrono::system_clock::time_point SystemNow();
    // System entropy through libsodium, recorded or served back; installed by StartRecording and
    // StartPlaying, before anything initialises libsodium.
    static void InstallEntropySource();
};

}  // namespace engine::replay
