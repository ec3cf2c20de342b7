#pragma once
// The app's side of replays. Every run that does not play a replay records itself (the crash
// report carries the run so far); `--record FILE` also writes it at the end. `--replay FILE`
// checks the file, puts the recorded data folder into a fresh temporary one, takes the seed,
// screen, settings and environment of the recorded run and plays its inputs and outside answers
// back, headless or in a window.
//
// The file: gzip-compressed JSON lines (plain text is read too):
//   {"replay":2,"game":"0.1.0","content":"…","seed":…,"width":…,"height":…,"offline":…,
//    "serviceUrl":"…","backendUrl":"…","env":{…}}
//   {"file":"prefs.db","data":"<base64>"}     the data folder as the run found it, one per file
//   {"f":1,"dt":0.016666668}                  the frame length from frame f on
//   {"f":0,"in":"size","x":540,"y":960}       inputs: down/move/up (x, y in screen pixels),
//                                             back, pause, resume, size
//   {"f":3,"at":0,"c":"http","s":1,"v":{…}}   an answer delivered at place `at` of frame f's drain
//   {"f":5,"at":2,"c":"asset","s":7}          a loaded asset delivered there
//   {"f":4,"c":"backend","s":2,"v":{…}}       an answer given inside the call (embedded backend),
//                                             or at the ad network's clock ("ad")
//   {"f":6,"c":"backend-version","n":5,"v":3}  the backend's change counter, at read n, when it
//   moved
//   {"f":7,"c":"clock","v":…}                 a device clock reading (ns since 1970, whole µs)
//   {"f":7,"c":"entropy","v":"<hex>"}         system entropy handed out
//   {"end":600,"check":"<16 hex digits>"}     frames run; FNV-1a 64 of every byte before it
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/AppOptions.h"

namespace engine {
class Engine;
}

namespace app {

class ReplayRun {
public:
    ReplayRun() = default;
    ~ReplayRun();
    ReplayRun(const ReplayRun&) = delete;
    ReplayRun& operator=(const ReplayRun&) = delete;

    // Before anything reads the data folder. Returns the exit status when the run must stop
    // (a replay refused, a record file that can't be written: 2, with one line on stderr).
    std::optional<int> Prepare(const AppOptions& given);
    // The options the run goes on with: the given ones, or the recorded run's for a replay.
    const AppOptions& Options() const { return m_options; }
    bool Playing() const { return m_playing; }

    // Once the data folder is the run's (made and locked): a recording run's crash report goes
    // there.
    void ArmCrashReport();
    // Once the engine exists, before the scene is built.
    void Begin(engine::Engine& engine);
    // After the last frame, before the trace closes: the state digest (runs recorded to a file
    // or replayed), then the record file.
    // Returns the status to end with (a replay that stopped matching its tape ends with 1).
    int End(engine::Engine& engine, int status);

    // The digests of the physics world and of the game's state.
    static std::string PhysicsDigest(engine::Engine& engine);
    static std::string GameDigest(engine::Engine& engine);
    // BLAKE2b of every file of the asset folder, names included, as 32 hex digits.
    static std::string ContentHash(const std::string& assetsDir);

private:
    std::optional<int> PrepareReplay(const AppOptions& given);
    std::optional<int> PrepareRecording(const AppOptions& given);

    AppOptions m_options;
    bool m_playing = false;
    std::string m_recordPath;
    std::string m_tempDataDir;  // a replay's copy of the recorded data folder
    std::uint64_t m_replayFrames = 0;
};

}  // namespace app
