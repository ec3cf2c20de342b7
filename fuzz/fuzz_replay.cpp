// Replay tapes: whatever event lines a tape holds, they are refused with a reason or played
// through a few frames of a real engine.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/Engine.h"
#include "engine/replay/Tape.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SilenceDiagnostics();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<nlohmann::json> events;
    for (std::string line; std::getline(in, line);) {
        nlohmann::json event = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
        if (event.is_discarded()) return 0;
        events.push_back(std::move(event));
    }
    std::string error;
    if (engine::replay::Tape::StartPlaying(events, &error)) {
        engine::Engine engine(engine::EngineOptions{.seed = 1});
        engine.RunFrames(5);
    } else if (error.empty()) {
        std::abort();
    }
    engine::replay::Tape::Stop();
    return 0;
}
