#pragma once
// The player's options. OptionInfo holds the values in force; OptionData is their saved form
// (JSON keys "sound", "vibration", "language").
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "data/JsonFields.h"

class OptionInfo {
public:
    // 0 on, 1 off.
    static inline int Sound = 0;
    static inline int Vibration = 0;
    // A system-language code (10 English, 23 Korean, …); 0 while none was chosen.
    static inline int Language = 0;
};

struct OptionData {
    int sound = 0;
    int vibration = 0;
    int language = 0;

    // Stores the three values and puts them in force.
    void Set(int sound, int vibration, int language);

    std::string ToJson() const;
    // nullopt when the text is not a JSON object.
    static std::optional<OptionData> FromJson(std::string_view json);

    static constexpr auto Fields() {
        using R = OptionData;
        using JsonFields::Field;
        return std::tuple{Field{"sound", &R::sound}, Field{"vibration", &R::vibration},
                          Field{"language", &R::language}};
    }
};
