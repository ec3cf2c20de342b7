// Saved and downloaded JSON records (the profile, the remote configuration, the options):
// any text reads as a record or as nothing, and a record written back reads again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzSupport.h"
#include "data/ConfigInfo.h"
#include "data/JsonHelper.h"
#include "data/OptionInfo.h"
#include "data/PlayerInfo.h"
#include "data/Settings.h"

namespace {

template <class T>
void RoundTrip(const std::optional<T>& record) {
    if (record && !T::FromJson(JsonHelper::ToJson(*record))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SilenceDiagnostics();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    RoundTrip(PlayerInfo::FromJson(text));
    RoundTrip(ConfigInfo::FromJson(text));
    RoundTrip(OptionData::FromJson(text));
    JsonHelper::RecordFromJson<Settings>(text, "Settings");
    return 0;
}
