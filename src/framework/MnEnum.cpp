/*
 * Turns the source text of an enumeration's member list into pairs of value and name, then finds
 * names by value. The constructor cuts the text at commas, trims each item and lets ParseInteger
 * read explicit values. It also notes whether the values run 0, 1, 2 and so on, which decides
 * whether Find indexes directly or scans.
 */
#include "framework/MnEnum.h"

#include <cassert>
#include <charconv>

namespace {

// Returns a view into the caller's text, empty when the text is blank; nothing is copied.
std::string_view Trim(std::string_view text) {
    const char* space = " \t\r\n";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

bool ParseInteger(std::string_view text, long long& value) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        // Sign and 0x prefix are stripped by hand because from_chars takes neither for an unsigned
        // value: "-0x10" is read as 16 in base 16, then negated to -16.
        text = Trim(text.substr(1));
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    unsigned long long magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // Integer suffixes such as 10u are allowed after the digits.
    for (const char* p = end; p != text.data() + text.size(); ++p)
        if (*p != 'u' && *p != 'U' && *p != 'l' && *p != 'L') return false;
    if (error != std::errc()) return false;
    value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return true;
}

}  // namespace

MnEnumInfo::MnEnumInfo(std::string_view typeName, std::string_view enumerators)
    : _typeName(typeName) {
    // Counts as the language does: "A = 0, B, C = 5, D" gives 0, 1, 5 and 6.
    long long next = 0;
    while (!enumerators.empty()) {
        const auto comma = enumerators.find(',');
        std::string_view item = enumerators.substr(0, comma);
        enumerators =
            comma == std::string_view::npos ? std::string_view{} : enumerators.substr(comma + 1);
        item = Trim(item);
        if (item.empty()) continue;  // a trailing comma
        long long value = next;
        const auto equals = item.find('=');
        if (equals != std::string_view::npos) {
            const bool parsed = ParseInteger(item.substr(equals + 1), value);
            assert(parsed && "MN_ENUM values must be integer literals");
            // With asserts compiled out, an unreadable value falls back to the implicit one.
            if (!parsed) value = next;
            item = Trim(item.substr(0, equals));
        }
        _members.emplace_back(value, std::string(item));
        next = value + 1;
    }
    for (std::size_t i = 0; i < _members.size(); ++i)
        if (_members[i].first != static_cast<long long>(i)) _dense = false;
}

// The pointer refers into _members, so it is valid only as long as this object. When several names
// share a value, the first one declared is returned.
const std::string* MnEnumInfo::Find(long long value) const {
    if (_dense) {
        if (value < 0 || value >= static_cast<long long>(_members.size())) return nullptr;
        return &_members[static_cast<std::size_t>(value)].second;
    }
    for (const auto& [number, name] : _members)
        if (number == value) return &name;
    return nullptr;
}
