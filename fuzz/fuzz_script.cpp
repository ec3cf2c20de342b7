// Script files given with --script: any bytes either load or give one line naming the fault.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/ScriptInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto script = engine::ScriptInput::Parse(text, "fuzz.json", &error);
    if (!script && (error.empty() || error.find('\n') != std::string::npos)) std::abort();
    return 0;
}
