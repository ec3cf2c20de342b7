#include "data/JsonHelper.h"

#include <algorithm>
#include <exception>

namespace JsonHelper {

std::optional<Json> Parse(std::string_view text, std::vector<std::string>* duplicateKeys) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());

    // The keys seen so far in each object that is still open.
    std::vector<std::vector<std::string>> openObjects;
    auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
                openObjects.emplace_back();
                break;
            case Json::parse_event_t::object_end:
                if (!openObjects.empty()) openObjects.pop_back();
                break;
            case Json::parse_event_t::key:
                if (duplicateKeys && !openObjects.empty() && parsed.is_string()) {
                    auto& keys = openObjects.back();
                    const auto& key = parsed.get_ref<const std::string&>();
                    if (std::find(keys.begin(), keys.end(), key) != keys.end())
                        duplicateKeys->push_back(key);
                    else
                        keys.push_back(key);
                }
                break;
            default:
                break;
        }
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), watch);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace JsonHelper
