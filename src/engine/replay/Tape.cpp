/*
 * Records a run as JSON lines held in memory, or plays such lines back so that a later run gets
 * the same frame lengths, inputs and outside answers. Everything shares one State: FrameDelta
 * opens a frame and stamps its number there, and whatever is noted or served afterwards carries or
 * is compared with that number. Recording appends lines as things happen, while StartPlaying sorts
 * the lines into queues that are consumed from the front, so the order of the lines matters.
 * Starting either mode first calls Stop, which clears the last frame too, so SetLastFrame has to
 * come after StartPlaying. A played run that asks for something else than was recorded is marked
 * as diverged and goes on.
 */
#include "engine/replay/Tape.h"

#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "engine/Engine.h"
#include "engine/MainThreadQueue.h"

namespace engine::replay {

namespace {

using Key = std::pair<std::string, std::uint64_t>;

struct InputEvent {
    std::uint64_t frame = 0;
    Tape::InputKind kind = Tape::InputKind::Down;
    Vector2 p;
};

// A call back into the main thread, at its place in a frame's drain. The key of channel and number
// finds its receiver: in `awaiting` when the line carried a payload, in `held` when a worker has
// to bring the function.
struct Completion {
    std::uint64_t frame = 0;
    std::size_t at = 0;
    Key key;
    bool answer = false;  // an answer given in place of a call (else a held completion)
    nlohmann::json payload;
};

// One per process. Mode and frame are atomic because worker threads read them while drawing
// entropy or posting completions; lines, held functions and recorded values each have their own
// mutex.
struct State {
    std::atomic<Mode> mode{Mode::Off};
    std::atomic<std::uint64_t> frame{0};
    int inputSources = 0;
    std::size_t drainIndex = 0;
    // Negative means that no frame length has been written or played yet.
    double lastDelta = -1.0;

    // Recording. Worker threads append entropy lines, so appends are locked.
    std::mutex linesMutex;
    std::string lines;

    // Playing.
    std::map<std::uint64_t, double> deltas;
    std::vector<InputEvent> inputs;
    std::size_t nextInput = 0;
    std::vector<Completion> completions;
    // Index of the next completion to run. It moves forward by one at a time, so a completion that
    // is not due yet holds back those behind it.
    std::size_t nextCompletion = 0;
    std::map<Key, std::function<void(const nlohmann::json&)>> awaiting;
    std::mutex heldMutex;
    std::condition_variable heldArrived;
    std::map<Key, std::function<void()>> held;
    std::mutex valuesMutex;
    // Per channel, the recorded lines with their frames, oldest first. The whole line is kept,
    // since the readers also need its "s" or "n" field.
    std::map<std::string, std::deque<std::pair<std::uint64_t, nlohmann::json>>, std::less<>> values;
    // Changing values: reads so far and the last value, per channel; numbers handed out.
    std::map<std::string, std::pair<std::uint64_t, std::int64_t>, std::less<>> changing;
    std::map<std::string, std::uint64_t, std::less<>> seqs;
    std::uint64_t lastFrame = 0;
    bool diverged = false;
    std::string divergedReason;
};

// Past the part of the run the tape covers (see SetLastFrame).
bool PastTheTape(const State& s,
                 const std::deque<std::pair<std::uint64_t, nlohmann::json>>* queue) {
    // A last frame of 0 means none was set, and then nothing is past the tape. With a last frame
    // of 100, a value recorded for frame 100 is still served in frame 100, but one recorded for
    // frame 103 is left alone and the read goes live. The queue belongs to `values`, so the caller
    // holds valuesMutex.
    if (s.lastFrame == 0 || s.frame < s.lastFrame) return false;
    return !queue || queue->empty() || queue->front().first != s.frame;
}

State& S() {
    static State s;
    return s;
}

// Adds the line break itself, so a line must contain none: each event is exactly one line.
void Append(std::string_view line) {
    State& s = S();
    std::lock_guard lock(s.linesMutex);
    s.lines.append(line);
    s.lines.push_back('\n');
}

// Later departures usually follow from the first one, so only that reason is kept, prefixed with
// the frame it was found in.
void Diverge(std::string reason) {
    State& s = S();
    if (s.diverged) return;
    s.diverged = true;
    s.divergedReason = "frame " + std::to_string(s.frame.load()) + ": " + std::move(reason);
}

constexpr float kMaxScreenSide = 16384;
// Indexed by InputKind when recording and searched to get the kind back when playing, so both
// lists must keep the same order: "down" is 0 and "size" is 6.
constexpr std::string_view kInputNames[] = {"down",  "move",   "up",  "back",
                                            "pause", "resume", "size"};

// 64-bit FNV-1a. The cast to unsigned char gives bytes above 127 the same hash whether or not
// plain char is signed on the platform.
std::uint64_t Fnv1a(const char* data, std::size_t size) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ static_cast<unsigned char>(data[i])) * 1099511628211ull;
    return h;
}

thread_local bool t_outside = false;

// --- Entropy: libsodium's random source, recorded or served back ---

void LiveBytes(void* out, std::size_t size) {
    // Asks the system source directly. Going through randombytes_buf would come back to
    // EntropyBytes once g_entropy is installed, and recurse.
    randombytes_sysrandom_implementation.buf(out, size);
}

void EntropyBytes(void* out, std::size_t size) {
    State& s = S();
    if (t_outside) {
        LiveBytes(out, size);
        return;
    }
    if (s.mode == Mode::Record) {
        LiveBytes(out, size);
        // Two digits a byte plus the terminating zero that sodium_bin2hex writes: 4 bytes need 9
        // characters, and pop_back then leaves the 8 digits.
        std::string hex(size * 2 + 1, '\0');
        sodium_bin2hex(hex.data(), hex.size(), static_cast<const unsigned char*>(out), size);
        hex.pop_back();
        Append(fmt::format(R"({{"f":{},"c":"entropy","v":"{}"}})", s.frame.load(), hex));
        return;
    }
    if (s.mode == Mode::Play) {
        std::lock_guard lock(s.valuesMutex);
        auto it = s.values.find("entropy");
        if (PastTheTape(s, it == s.values.end() ? nullptr : &it->second)) {
            LiveBytes(out, size);
            return;
        }
        if (it != s.values.end() && !it->second.empty()) {
            const std::string hex = it->second.front().second.at("v").get<std::string>();
            it->second.pop_front();
            std::size_t length = 0;
            // The recorded draw must fill the request exactly. A shorter or longer one may already
            // have written part of `out`, but the live bytes below overwrite the whole buffer.
            if (sodium_hex2bin(static_cast<unsigned char*>(out), size, hex.data(), hex.size(),
                               nullptr, &length, nullptr) == 0 &&
                length == size)
                return;
        }
        Diverge("system entropy asked for more or other bytes than recorded");
    }
    LiveBytes(out, size);
}

// Goes through EntropyBytes, so one random number is a 4-byte draw with its own line on the tape.
std::uint32_t EntropyRandom() {
    std::uint32_t v = 0;
    EntropyBytes(&v, sizeof v);
    return v;
}

const char* EntropyName() {
    return "replay";
}
void EntropyStir() {}

// The empty slots are the bounded-number and close functions. libsodium then derives bounded
// numbers from EntropyRandom, so those are on the tape as well.
randombytes_implementation g_entropy = {EntropyName, EntropyRandom, EntropyStir,
                                        nullptr,     EntropyBytes,  nullptr};

}  // namespace

Mode Tape::GetMode() {
    return S().mode.load(std::memory_order_relaxed);
}

// The mode is switched on last, so the header is in the buffer before any event can be appended
// behind it.
void Tape::StartRecording(std::string headerLine) {
    Stop();
    State& s = S();
    {
        std::lock_guard lock(s.linesMutex);
        // Room for a long run up front: the crash writer reads the buffer in place.
        s.lines.reserve(std::size_t{4} << 20);
        s.lines.assign(headerLine);
        s.lines.push_back('\n');
    }
    s.mode = Mode::Record;
}

void Tape::AppendLine(std::string_view line) {
    if (Recording()) Append(line);
}

// Stop empties this buffer, so the lines have to be saved before the tape is stopped or started
// again.
const std::string& Tape::Lines() {
    return S().lines;
}

// Only returns the line and does not append it, as the check value covers the bytes before it. The
// longest possible line is 56 characters (7 + 20 digits + 10 + 16 + 3), so the buffer is large
// enough.
std::string Tape::EndLine(std::uint64_t frames) {
    char buf[96];
    return std::string(buf, EndLineInto(frames, S().lines.size(), buf, sizeof buf));
}

std::uint64_t Tape::CurrentFrame() {
    return S().frame.load();
}

// Builds the line on the stack and copies it out only when it fits whole; with too little capacity
// it returns 0 and leaves `out` untouched.
std::size_t Tape::EndLineInto(std::uint64_t frames, std::size_t linesLength, char* out,
                              std::size_t capacity) {
    // Plain digits by hand: the crash writer calls this where formatting may not allocate.
    const std::string& lines = S().lines;
    const std::uint64_t check = Fnv1a(lines.data(), std::min(linesLength, lines.size()));
    char text[96];
    std::size_t n = 0;
    auto put = [&](const char* piece) {
        while (*piece && n < sizeof text) text[n++] = *piece++;
    };
    put("{\"end\":");
    char digits[24];
    int d = 0;
    // Digits come out lowest first and are copied back in reverse: 120 is stored as 0, 2, 1. The
    // do-while makes a count of 0 still write one digit.
    do {
        digits[d++] = static_cast<char>('0' + frames % 10);
        frames /= 10;
    } while (frames);
    while (d > 0 && n < sizeof text) text[n++] = digits[--d];
    put(",\"check\":\"");
    for (int shift = 60; shift >= 0; shift -= 4)
        text[n++] = "0123456789abcdef"[(check >> shift) & 0xF];
    put("\"}\n");
    if (n > capacity) return 0;
    std::memcpy(out, text, n);
    return n;
}

// Reads all events before switching to Play. At the first bad line it goes back to Off with
// nothing kept, and the reason counts events from 1. Lines go into their queues in the order given
// and are not sorted, so frames must not decrease.
bool Tape::StartPlaying(const std::vector<nlohmann::json>& events, std::string* error) {
    Stop();
    State& s = S();
    for (std::size_t i = 0; i < events.size(); ++i) {
        const nlohmann::json& e = events[i];
        auto bad = [&](const std::string& why) {
            if (error) *error = "event " + std::to_string(i + 1) + ": " + why;
            Stop();
            return false;
        };
        if (!e.is_object() || !e.contains("f") || !e["f"].is_number_unsigned())
            return bad("no frame");
        const std::uint64_t f = e["f"].get<std::uint64_t>();
        try {
            if (e.contains("dt")) {
                s.deltas[f] = e["dt"].get<double>();
            } else if (e.contains("in")) {
                const std::string name = e["in"].get<std::string>();
                InputEvent in{f};
                bool known = false;
                for (std::size_t k = 0; k < std::size(kInputNames); ++k)
                    if (kInputNames[k] == name) {
                        in.kind = static_cast<InputKind>(k);
                        known = true;
                    }
                if (!known) return bad("unknown input '" + name + "'");
                in.p = {e.value("x", 0.0f), e.value("y", 0.0f)};
                // A screen size is whole pixels a window can have; anything else is no tape of
                // ours.
                if (in.kind == InputKind::Size &&
                    !(in.p.x >= 1 && in.p.y >= 1 && in.p.x <= kMaxScreenSide &&
                      in.p.y <= kMaxScreenSide && in.p.x == std::floor(in.p.x) &&
                      in.p.y == std::floor(in.p.y)))
                    return bad("a size must be whole pixels from 1 to " +
                               std::to_string(kMaxScreenSide));
                s.inputs.push_back(in);
            } else if (e.contains("c")) {
                const std::string channel = e["c"].get<std::string>();
                // A drain place marks a completion; without one the line is a value read on the
                // spot or a noted answer. Among completions, a payload "v" means an answer for an
                // Await receiver, and none means a function that a worker passes to Hold.
                if (e.contains("at")) {
                    s.completions.push_back(Completion{f,
                                                       e["at"].get<std::size_t>(),
                                                       {channel, e["s"].get<std::uint64_t>()},
                                                       e.contains("v"),
                                                       e.value("v", nlohmann::json())});
                } else {
                    if (!e.contains("v")) return bad("a value line without a value");
                    s.values[channel].emplace_back(f, e);
                }
            } else {
                return bad("not a known event");
            }
        } catch (const nlohmann::json::exception& ex) {
            return bad(ex.what());
        }
    }
    s.mode = Mode::Play;
    return true;
}

// The mode goes to Off before anything is cleared, so calls that check it from here on no longer
// use the tape. Functions still held or awaiting an answer are dropped without being run.
void Tape::Stop() {
    State& s = S();
    s.mode = Mode::Off;
    {
        std::lock_guard lock(s.linesMutex);
        s.lines.clear();
    }
    s.frame = 0;
    s.inputSources = 0;
    s.drainIndex = 0;
    s.lastDelta = -1.0;
    s.deltas.clear();
    s.inputs.clear();
    s.nextInput = 0;
    s.completions.clear();
    s.nextCompletion = 0;
    s.awaiting.clear();
    {
        std::lock_guard lock(s.heldMutex);
        s.held.clear();
    }
    {
        std::lock_guard lock(s.valuesMutex);
        s.values.clear();
    }
    s.changing.clear();
    s.seqs.clear();
    s.lastFrame = 0;
    s.diverged = false;
    s.divergedReason.clear();
}

// Must follow StartPlaying, which resets this to 0.
void Tape::SetLastFrame(std::uint64_t frame) {
    S().lastFrame = frame;
}

bool Tape::Diverged() {
    return S().diverged;
}
void Tape::CheckAllTaken() {
    State& s = S();
    if (!Playing() || s.diverged) return;
    // Without a set last frame the current one serves. Both checks below use a strict comparison,
    // so leftovers of the last frame itself are no departure: the run may stop partway through
    // what was recorded there.
    const std::uint64_t last = s.lastFrame ? s.lastFrame : s.frame.load();
    if (s.nextCompletion < s.completions.size() && s.completions[s.nextCompletion].frame < last) {
        const Completion& c = s.completions[s.nextCompletion];
        // Diverge prints the current frame, so it is moved to the one where the answer was
        // recorded. CurrentFrame reports that frame afterwards, which is why this belongs after
        // the last frame.
        s.frame = c.frame;
        Diverge(c.key.first + " answer " + std::to_string(c.key.second) + " was never taken");
        return;
    }
    std::lock_guard lock(s.valuesMutex);
    // Covers the lines of Changing and Note as well, since they wait in the same queues.
    for (const auto& [channel, queue] : s.values)
        if (!queue.empty() && queue.front().first < last) {
            s.frame = queue.front().first;
            Diverge("the recorded " + channel + " " + queue.front().second.dump() +
                    " was never taken");
            return;
        }
}

void Tape::Depart(std::string reason) {
    Diverge(std::move(reason));
}
const std::string& Tape::DivergedReason() {
    return S().divergedReason;
}

// Has to run before anything else in a frame: it sets the number every line is stamped with and
// restarts the drain place.
double Tape::FrameDelta(std::uint64_t frame, double measured) {
    State& s = S();
    s.frame = frame;
    s.drainIndex = 0;
    switch (s.mode.load(std::memory_order_relaxed)) {
        case Mode::Off:
            return measured;
        case Mode::Record:
            // Only changes are written: a headless run has one line for all its frames.
            if (measured != s.lastDelta) {
                s.lastDelta = measured;
                Append(fmt::format(R"({{"f":{},"dt":{}}})", frame, measured));
            }
            return measured;
        case Mode::Play:
            if (auto it = s.deltas.find(frame); it != s.deltas.end()) s.lastDelta = it->second;
            // Before the first recorded length there is nothing to repeat, so the measured one is
            // used.
            return s.lastDelta < 0 ? measured : s.lastDelta;
    }
    return measured;
}

// Saves the earlier value rather than assuming false, so that scopes can nest: an inner scope with
// false puts the entropy back on the tape, and its end takes it off again.
Tape::Outside::Outside(bool outside) : m_saved(std::exchange(t_outside, outside)) {}
Tape::Outside::~Outside() {
    t_outside = m_saved;
}

Tape::InputSource::InputSource() {
    ++S().inputSources;
}
Tape::InputSource::~InputSource() {
    --S().inputSources;
}
// Sets the count of sources to zero for the scope, so NoteInput ignores what the game does
// meanwhile, and puts it back however many sources were open.
Tape::Reaction::Reaction() : m_saved(std::exchange(S().inputSources, 0)) {}
Tape::Reaction::~Reaction() {
    S().inputSources = m_saved;
}

void Tape::NoteInput(InputKind kind, Vector2 p) {
    State& s = S();
    if (s.mode.load(std::memory_order_relaxed) != Mode::Record || s.inputSources <= 0) return;
    const std::string_view name = kInputNames[static_cast<int>(kind)];
    // These three have no position. For a size, x and y carry the width and height.
    if (kind == InputKind::Back || kind == InputKind::Pause || kind == InputKind::Resume)
        Append(fmt::format(R"({{"f":{},"in":"{}"}})", s.frame.load(), name));
    else
        Append(
            fmt::format(R"({{"f":{},"in":"{}","x":{},"y":{}}})", s.frame.load(), name, p.x, p.y));
}

void Tape::ApplyInputs() {
    State& s = S();
    if (!Playing()) return;
    Engine& engine = Engine::Current();
    InputState& input = engine.GetInput();
    const std::uint64_t frame = s.frame;
    // Inputs of an earlier frame that were not applied then are applied now, still in recorded
    // order, rather than blocking the later ones.
    while (s.nextInput < s.inputs.size() && s.inputs[s.nextInput].frame <= frame) {
        const InputEvent& in = s.inputs[s.nextInput++];
        switch (in.kind) {
            case InputKind::Down:
                input.PointerDown(in.p);
                break;
            case InputKind::Move:
                input.PointerMove(in.p);
                break;
            case InputKind::Up:
                input.PointerUp(in.p);
                break;
            case InputKind::Back:
                input.Back();
                break;
            case InputKind::Pause:
                engine.SetApplicationPaused(true);
                break;
            case InputKind::Resume:
                engine.SetApplicationPaused(false);
                break;
            case InputKind::Size:
                engine.SetScreenSize(static_cast<int>(in.p.x), static_cast<int>(in.p.y));
                break;
        }
    }
}

// The place set here is written as "at" by Answer and by completions run through Hold, so the
// queue must set it before it runs each item.
void Tape::DrainAt(std::size_t index) {
    S().drainIndex = index;
}

// Runs at most one completion, and only the next on the tape, so the caller repeats the call until
// it returns false. A completion recorded at place 2 is refused at places 0 and 1 and runs at 2;
// with `anyPlace` it runs wherever the drain has got to. True also covers a completion that was
// used up with nobody to receive it.
bool Tape::RunCompletionAt(std::size_t place, bool anyPlace) {
    State& s = S();
    if (!Playing() || s.nextCompletion >= s.completions.size()) return false;
    Completion& c = s.completions[s.nextCompletion];
    if (c.frame > s.frame || (!anyPlace && c.at != place)) return false;
    // Moved on before anything is called, so a receiver that gets back here does not run the same
    // completion again.
    ++s.nextCompletion;
    s.drainIndex = place;
    if (auto it = s.awaiting.find(c.key); it != s.awaiting.end()) {
        // Taken out of the map before the call, so the receiver can register further answers, even
        // under the same key.
        auto deliver = std::move(it->second);
        s.awaiting.erase(it);
        deliver(c.payload);
        return true;
    }
    // An answer comes from the tape and not from a worker, so there is nothing to wait for when no
    // receiver is registered.
    if (c.answer) {
        Diverge(c.key.first + " answer " + std::to_string(c.key.second) + " was never asked for");
        return true;
    }
    std::function<void()> fn;
    {
        // A worker still busy with it (a slow disk) is waited for: the recorded run had it here.
        std::unique_lock lock(s.heldMutex);
        // The condition is checked before sleeping, so a function that arrived earlier is found at
        // once. The lock is released before the function runs, so that it can call Hold itself.
        s.heldArrived.wait_for(lock, std::chrono::seconds(30),
                               [&] { return s.held.count(c.key) > 0; });
        if (auto it = s.held.find(c.key); it != s.held.end()) {
            fn = std::move(it->second);
            s.held.erase(it);
        }
    }
    if (!fn) {
        Diverge(c.key.first + " answer " + std::to_string(c.key.second) + " was never asked for");
        return true;
    }
    fn();
    return true;
}

void Tape::Hold(MainThreadQueue& queue, std::string_view channel, std::uint64_t seq,
                std::function<void()> fn) {
    State& s = S();
    switch (s.mode.load(std::memory_order_relaxed)) {
        case Mode::Off:
            queue.Post(std::move(fn));
            return;
        case Mode::Record:
            // The line is written when the function runs on the queue, not when the worker posts
            // it, because the frame and place of the run are what playing must repeat. It is
            // appended before fn(), so whatever fn() records comes after it.
            queue.Post([channel = std::string(channel), seq, fn = std::move(fn)] {
                State& st = S();
                Append(fmt::format(R"({{"f":{},"at":{},"c":"{}","s":{}}})", st.frame.load(),
                                   st.drainIndex, channel, seq));
                fn();
            });
            return;
        case Mode::Play: {
            {
                std::lock_guard lock(s.heldMutex);
                // The queue is bypassed: RunCompletionAt decides when this runs. A second function
                // under the same channel and number replaces the first, so numbers must be unique
                // within a channel.
                s.held[{std::string(channel), seq}] = std::move(fn);
            }
            s.heldArrived.notify_all();
            return;
        }
    }
}

void Tape::Answer(std::string_view channel, std::uint64_t seq, nlohmann::ordered_json payload) {
    State& s = S();
    if (!Recording()) return;
    // The payload is dumped without indentation to stay on one line. Invalid UTF-8 in it is
    // replaced rather than making dump throw.
    Append(fmt::format(R"({{"f":{},"at":{},"c":"{}","s":{},"v":{}}})", s.frame.load(), s.drainIndex,
                       channel, seq,
                       payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
}

// Registers in any mode. A receiver stays until its answer is delivered or the tape is stopped.
void Tape::Await(std::string_view channel, std::uint64_t seq,
                 std::function<void(const nlohmann::json&)> deliver) {
    S().awaiting[{std::string(channel), seq}] = std::move(deliver);
}

// When playing, `live` can be called with valuesMutex held, so it must not read from the tape
// itself.
std::int64_t Tape::Value(std::string_view channel, const std::function<std::int64_t()>& live) {
    State& s = S();
    switch (s.mode.load(std::memory_order_relaxed)) {
        case Mode::Off:
            return live();
        case Mode::Record: {
            const std::int64_t v = live();
            Append(fmt::format(R"({{"f":{},"c":"{}","v":{}}})", s.frame.load(), channel, v));
            return v;
        }
        case Mode::Play: {
            std::lock_guard lock(s.valuesMutex);
            auto it = s.values.find(channel);
            if (PastTheTape(s, it == s.values.end() ? nullptr : &it->second)) return live();
            if (it == s.values.end() || it->second.empty()) {
                Diverge("read " + std::string(channel) + " more often than recorded");
                return live();
            }
            // Moved out first, as pop_front destroys the entry. A value recorded for another frame
            // is still returned, after the departure is noted.
            auto [frame, line] = std::move(it->second.front());
            it->second.pop_front();
            if (frame != s.frame) Diverge(std::string(channel) + " read in another frame");
            return line.at("v").get<std::int64_t>();
        }
    }
    return live();
}

// Reads are numbered from 0 per channel. Live values 5, 5, 7 write lines for n 0 and n 2. When
// playing, read 1 sees n 2 at the front, leaves it there and repeats 5, and read 2 takes the 7.
// `live` is not called when playing, and after the last recorded change that value is repeated for
// good.
std::int64_t Tape::Changing(std::string_view channel, const std::function<std::int64_t()>& live) {
    State& s = S();
    const Mode mode = s.mode.load(std::memory_order_relaxed);
    if (mode == Mode::Off) return live();
    auto at = s.changing.find(channel);
    if (at == s.changing.end())
        at = s.changing.emplace(std::string(channel), std::pair{0, 0}).first;
    auto& [reads, last] = at->second;
    const std::uint64_t n = reads++;
    if (mode == Mode::Record) {
        const std::int64_t v = live();
        if (n == 0 || v != last) {
            last = v;
            Append(
                fmt::format(R"({{"f":{},"c":"{}","n":{},"v":{}}})", s.frame.load(), channel, n, v));
        }
        return v;
    }
    std::lock_guard lock(s.valuesMutex);
    auto it = s.values.find(channel);
    if (it != s.values.end() && !it->second.empty() &&
        it->second.front().second.value("n", ~0ull) == n) {
        last = it->second.front().second.at("v").get<std::int64_t>();
        it->second.pop_front();
    }
    return last;
}

// Counts in every mode, and Stop starts it over. A recorded number finds its caller again only if
// both runs number their calls in the same order.
std::uint64_t Tape::NextSeq(std::string_view channel) {
    State& s = S();
    auto it = s.seqs.find(channel);
    if (it == s.seqs.end()) it = s.seqs.emplace(std::string(channel), 0).first;
    return ++it->second;
}

// Writes no drain place, and that is what makes StartPlaying file the line under `values`, where
// TakeNoted and TakeNotedOfFrame look.
void Tape::Note(std::string_view channel, std::uint64_t seq, nlohmann::ordered_json payload) {
    State& s = S();
    if (!Recording()) return;
    Append(fmt::format(R"({{"f":{},"c":"{}","s":{},"v":{}}})", s.frame.load(), channel, seq,
                       payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
}

std::optional<nlohmann::json> Tape::TakeNoted(std::string_view channel, std::uint64_t seq) {
    State& s = S();
    if (!Playing()) return std::nullopt;
    std::lock_guard lock(s.valuesMutex);
    auto it = s.values.find(channel);
    if (it == s.values.end() || it->second.empty()) return std::nullopt;
    auto& [frame, line] = it->second.front();
    // Only the front line is compared. When it has another number it stays on the tape for a later
    // call, so answers are taken strictly in recorded order.
    if (line.value("s", std::uint64_t{0}) != seq) return std::nullopt;
    // The answer is still handed over in the wrong frame; the run is only marked as diverged.
    if (frame != s.frame)
        Diverge(std::string(channel) + " answer " + std::to_string(seq) + " came in another frame");
    nlohmann::json v = std::move(line.at("v"));
    it->second.pop_front();
    return v;
}

std::vector<std::pair<std::uint64_t, nlohmann::json>> Tape::TakeNotedOfFrame(
    std::string_view channel) {
    State& s = S();
    std::vector<std::pair<std::uint64_t, nlohmann::json>> out;
    if (!Playing()) return out;
    std::lock_guard lock(s.valuesMutex);
    auto it = s.values.find(channel);
    if (it == s.values.end()) return out;
    // Lines of earlier frames are taken as well, each noted as a departure, since they would
    // otherwise block the front of the queue.
    while (!it->second.empty() && it->second.front().first <= s.frame) {
        auto& [frame, line] = it->second.front();
        if (frame != s.frame)
            Diverge(std::string(channel) + " answer " + line.value("s", nlohmann::json()).dump() +
                    " was not asked for in time");
        out.emplace_back(line.value("s", std::uint64_t{0}), std::move(line.at("v")));
        it->second.pop_front();
    }
    return out;
}

std::chrono::system_clock::time_point Tape::SystemNow() {
    // Nanoseconds on the tape, as the clock's own tick differs between standard libraries, and
    // whole microseconds (libc++'s tick), so that every library reads the same times.
    using Clock = std::chrono::system_clock;
    using std::chrono::microseconds;
    using std::chrono::nanoseconds;
    const std::int64_t ns = Value("clock", [] {
        // Cuts to whole microseconds before widening: 1.234567891 s becomes 1234567 µs and is
        // recorded as 1234567000 ns.
        const auto us = std::chrono::duration_cast<microseconds>(Clock::now().time_since_epoch());
        return static_cast<std::int64_t>(nanoseconds(us).count());
    });
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(nanoseconds(ns)));
}

// Must run before libsodium is initialised. libsodium keeps the pointer, so g_entropy has to live
// as long as the program. With the tape off, the source simply passes on system bytes.
void Tape::InstallEntropySource() {
    randombytes_set_implementation(&g_entropy);
}

}  // namespace engine::replay
