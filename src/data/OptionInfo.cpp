/*
 * Converts the sound, vibration and language options to and from JSON; Set also puts them in force
 * in OptionInfo, whereas FromJson leaves that to its caller.
 */
#include "data/OptionInfo.h"

#include "data/JsonHelper.h"

void OptionData::Set(int sound, int vibration, int language) {
    this->sound = sound;
    this->vibration = vibration;
    this->language = language;
    OptionInfo::Sound = sound;
    OptionInfo::Vibration = vibration;
    OptionInfo::Language = language;
}

std::string OptionData::ToJson() const {
    return JsonHelper::ToJson(*this);
}

std::optional<OptionData> OptionData::FromJson(std::string_view json) {
    return JsonHelper::RecordFromJson<OptionData>(json, "OptionData");
}
