#pragma once
// The game's clock reading: a date-time and whether it rests on a service answer ("Online")
// or on the device alone ("Offline").
#include <string>

#include "data/DateTime.h"

class Kel_DateTime {
public:
    static constexpr const char* kOnline = "Online";
    static constexpr const char* kOffline = "Offline";

    Kel_DateTime() = default;
    Kel_DateTime(DateTime dateTime, std::string dateTypeCode)
        : dateTime(dateTime), dateTypeCode(std::move(dateTypeCode)) {}

    DateTime dateTime{};
    std::string dateTypeCode;  // "Online" or "Offline"
};
