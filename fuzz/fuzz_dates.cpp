// The game's date texts: parsing never overflows, and what parses formats and parses again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/DateTime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Both parsers get the same bytes, and a date from either must be written in a form that Parse
    // itself accepts.
    for (const auto& parsed : {DateTimeText::Parse(text), DateTimeText::ParseIso8601(text)}) {
        if (!parsed) continue;
        const std::string written = DateTimeText::Format(*parsed);
        if (!DateTimeText::Parse(written)) std::abort();
        // The results are dropped: these calls only exercise the arithmetic, 365 days each way, on
        // whatever extreme date was parsed.
        DateTimes::Plus(*parsed, std::chrono::hours(24 * 365));
        DateTimes::Plus(*parsed, -std::chrono::hours(24 * 365));
        DateTimes::LocalDate(*parsed);
    }
    return 0;
}
