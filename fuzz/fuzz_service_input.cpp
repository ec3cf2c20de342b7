// What the game-service reads from callers and operators: request form bodies, post items and
// the dates of its command line. Any bytes parse or are refused with a reason.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "PacificTime.h"
#include "Post.h"
#include "server/HttpServer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (!httpserver::ParseForm(text, &error) && error.empty()) std::abort();
    error.clear();
    if (const auto items = service::ParseItems(text, &error)) {
        service::ItemsToJson(*items).dump();
    } else if (error.empty()) {
        std::abort();
    }
    error.clear();
    if (const auto date = service::ParseDate(text, &error)) {
        service::FormatTimestamp(*date);
        service::FormatIsoDate(*date);
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
