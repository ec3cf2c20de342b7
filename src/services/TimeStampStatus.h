#pragma once
// Whether a time came from the service ("Online") or from the device ("Offline"). Compare
// values, not objects: each ONLINE() or OFFLINE() is a fresh one.
#include <string>
#include <utility>

namespace Platform {

class TimeStampStatus {
public:
    static TimeStampStatus ONLINE() { return TimeStampStatus("Online"); }
    static TimeStampStatus OFFLINE() { return TimeStampStatus("Offline"); }

    const std::string& Value() const { return _value; }
    const std::string& ToString() const { return _value; }
    bool operator==(const TimeStampStatus& other) const { return _value == other._value; }

private:
    explicit TimeStampStatus(std::string value) : _value(std::move(value)) {}
    std::string _value;
};

}  // namespace Platform
