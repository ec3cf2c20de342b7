#pragma once
// Enumerations whose members are known by name, for handler names, diagnostics and the trace.
//     MN_ENUM(BallState, BallStateNone = 0, BallStateMove = 1);
// declares `enum class BallState` with those members and makes MnEnumName(value) and
// MnEnumInfoOf(value) available. Explicit values must be integer literals.
#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class MnEnumInfo {
public:
    // enumerators: the members as written in the declaration ("A = 0, B, C = 5").
    MnEnumInfo(std::string_view typeName, std::string_view enumerators);

    const std::string& TypeName() const { return _typeName; }
    // The member name of a value; nullptr for a value the enumeration does not name.
    const std::string* Find(long long value) const;
    const std::vector<std::pair<long long, std::string>>& Members() const { return _members; }

private:
    std::string _typeName;
    std::vector<std::pair<long long, std::string>> _members;
    bool _dense = true;  // values 0..n-1 in order: a value is its own index
};

// An enumeration declared with MN_ENUM (or given a MnEnumInfoOf overload of its own).
template <class E>
concept MnNamedEnum = std::is_enum_v<E> && requires(E e) {
    { MnEnumInfoOf(e) } -> std::same_as<const MnEnumInfo&>;
};

// The member name of a value ("ScenePlayStateIntro"); the number as text for a value the
// enumeration does not name.
template <MnNamedEnum E>
std::string MnEnumName(E value) {
    const auto number = static_cast<long long>(value);
    const std::string* name = MnEnumInfoOf(value).Find(number);
    return name ? *name : std::to_string(number);
}

#define MN_ENUM(Name, ...)                                   \
    enum class Name { __VA_ARGS__ };                         \
    inline const ::MnEnumInfo& MnEnumInfoOf(Name) {          \
        static const ::MnEnumInfo info(#Name, #__VA_ARGS__); \
        return info;                                         \
    }                                                        \
    static_assert(true)
