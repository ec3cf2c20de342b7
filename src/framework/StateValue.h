#pragma once
// A state of some state machine: a value together with its enumeration, so the machines of
// different enumerations share one framework and a value of one enumeration never equals a
// value of another. Default-constructed, it is absent (no state yet).
#include <compare>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "framework/MnEnum.h"

class StateValue {
public:
    constexpr StateValue() = default;
    // Converts implicitly, so machines are driven with plain enumerators.
    template <MnNamedEnum E>
    StateValue(E value)  // NOLINT(google-explicit-constructor)
        : _enum(&MnEnumInfoOf(value)), _value(static_cast<long long>(value)) {}

    bool HasValue() const { return _enum != nullptr; }
    explicit operator bool() const { return HasValue(); }

    template <MnNamedEnum E>
    bool Is() const {
        return _enum == &MnEnumInfoOf(E{});
    }
    // The value as E; only meaningful when Is<E>().
    template <MnNamedEnum E>
    E As() const {
        return static_cast<E>(_value);
    }

    const MnEnumInfo* Enumeration() const { return _enum; }
    long long Value() const { return _value; }
    // The member name ("ScenePlayStateIntro"); the number as text for an unnamed value, and
    // empty when absent.
    std::string Name() const;
    // The member name without copying; empty for an absent or unnamed value.
    std::string_view NameView() const;

    friend bool operator==(const StateValue& a, const StateValue& b) {
        return a._enum == b._enum && a._value == b._value;
    }
    // A strict order for table keys: by enumeration, then value.
    friend bool operator<(const StateValue& a, const StateValue& b) {
        if (a._enum != b._enum) return std::less<const MnEnumInfo*>()(a._enum, b._enum);
        return a._value < b._value;
    }

private:
    const MnEnumInfo* _enum = nullptr;
    long long _value = 0;
};

template <>
struct std::hash<StateValue> {
    std::size_t operator()(const StateValue& s) const noexcept {
        return std::hash<const void*>()(s.Enumeration()) ^ (std::hash<long long>()(s.Value()) << 1);
    }
};
