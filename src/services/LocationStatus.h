#pragma once
// Whether a country came from the service ("Online") or is the local fallback ("Offline"). Compare
// values, not objects: each ONLINE() or OFFLINE() is a fresh one.
#include <string>
#include <utility>

namespace Platform {

class LocationStatus {
public:
    static LocationStatus ONLINE() { return LocationStatus("Online"); }
    static LocationStatus OFFLINE() { return LocationStatus("Offline"); }

    const std::string& Value() const { return _value; }
    const std::string& ToString() const { return _value; }
    bool operator==(const LocationStatus& other) const { return _value == other._value; }

private:
    explicit LocationStatus(std::string value) : _value(std::move(value)) {}
    std::string _value;
};

}  // namespace Platform
