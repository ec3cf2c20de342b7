/*
 * Turns a locale name into the numeric language code used by the language table. Current picks the
 * environment variable and FromLocale splits its value and looks up the code.
 */
#include "data/SystemLanguage.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values other than EOF,
// which a plain char can hold.
std::string Lower(std::string_view text) {
    std::string out;
    for (char c : text)
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

}  // namespace

int SystemLanguage::FromLocale(std::string_view locale) {
    // "ll_RR.codeset@modifier": the language, then the region (Chinese needs it).
    const std::string name = Lower(locale.substr(0, locale.find_first_of(".@")));
    // "zh_TW.UTF-8" has become "zh_tw" by now; it splits into "zh" and "tw" and gives 41, while
    // "zh_CN" gives 40.
    const std::string language = name.substr(0, name.find_first_of("_-"));
    // Without a separator the language is the whole name, and substr past its end would throw,
    // hence the size test.
    const std::string region =
        language.size() < name.size() ? name.substr(language.size() + 1) : std::string();
    if (language == "zh") {
        const bool traditional =
            region == "tw" || region == "hk" || region == "mo" || region == "hant";
        return traditional ? 41 : 40;
    }
    // Indonesian is listed twice because "in" is its older language code and "id" the present one.
    static constexpr struct {
        const char* language;
        int code;
    } kCodes[] = {
        {"ar", 1},  {"en", 10}, {"fr", 14}, {"de", 15}, {"id", 20},
        {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23}, {"pt", 28},
        {"ru", 30}, {"es", 34}, {"th", 36}, {"tr", 37}, {"vi", 39},
    };
    for (const auto& entry : kCodes)
        if (language == entry.language) return entry.code;
    return Unknown;
}

int SystemLanguage::Current() {
    // The first non-empty variable decides even if it has no code: LC_ALL=C with LANG=ko_KR gives
    // Unknown, not 23.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return FromLocale(value);
    }
    return Unknown;
}
