#pragma once
// The device's language as a system-language code (the numbering the language table's columns
// are chosen by: 10 English, 23 Korean, 40 Simplified Chinese, …; 42 for a language it has no
// code for). On the desktop it comes from the locale environment (LC_ALL, LC_MESSAGES, LANG).
#include <string_view>

class SystemLanguage {
public:
    static constexpr int Unknown = 42;

    // The code of a locale name such as "ko_KR.UTF-8", "pt-BR" or "zh_TW"; Unknown for "C",
    // "POSIX", an empty name or a language without a code.
    static int FromLocale(std::string_view locale);
    // The code of the first locale variable that is set and not empty.
    static int Current();
};
