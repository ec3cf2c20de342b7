#pragma once
// Field-by-field JSON mapping for plain records (table rows, profile, configuration, settings).
// A record lists its fields once, in declaration order, from `static constexpr auto Fields()`:
//     static constexpr auto Fields() { return std::tuple{JsonFields::Field{"index",
//     &TblBall::index}}; }
// Reading takes the keys it knows and leaves every other field at its default; a key that is
// not a field is ignored; null counts as absent. Writing emits every field in that order.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Chars.h"
#include "framework/MnDebug.h"

namespace JsonFields {

using Json = nlohmann::ordered_json;

template <class T, class M>
struct Field {
    const char* name;
    M T::*member;
};
template <class T, class M>
Field(const char*, M T::*) -> Field<T, M>;

template <class T>
concept Record = requires {
    T::Fields();
};

template <class V>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

template <Record T>
void ReadRecord(const Json& object, T& out, std::string_view tag);

// Reads one value into `out`; false when the JSON value has another type or does not fit,
// in which case `out` is left as it was.
template <class V>
bool ReadValue(const Json& j, V& out, std::string_view tag) {
    if constexpr (std::is_same_v<V, std::string>) {
        if (!j.is_string()) return false;
        out = j.get<std::string>();
        return true;
    } else if constexpr (std::is_same_v<V, bool>) {
        if (!j.is_boolean()) return false;
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_integral_v<V>) {
        using Limits = std::numeric_limits<V>;
        if (j.is_number_unsigned()) {
            const auto u = j.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(Limits::max())) return false;
            out = static_cast<V>(u);
            return true;
        }
        if (j.is_number_integer()) {
            const auto s = j.get<std::int64_t>();
            if (s < static_cast<std::int64_t>(Limits::min()) ||
                s > static_cast<std::int64_t>(Limits::max()))
                return false;
            out = static_cast<V>(s);
            return true;
        }
        if (j.is_number_float()) {
            // 3.0 reads as 3; 2.5 or a value out of range is a data error, not a truncation.
            const double d = j.get<double>();
            const double low = static_cast<double>(Limits::min());
            const double high = static_cast<double>(Limits::max()) + 1.0;
            if (!std::isfinite(d) || d != std::trunc(d) || d < low || d >= high) return false;
            out = static_cast<V>(d);
            return true;
        }
        return false;
    } else if constexpr (std::is_floating_point_v<V>) {
        if (!j.is_number()) return false;
        const double d = j.get<double>();
        if (std::fabs(d) > static_cast<double>(std::numeric_limits<V>::max())) return false;
        out = static_cast<V>(d);
        return true;
    } else if constexpr (IsVector<V>::value) {
        if (!j.is_array()) return false;
        V items;
        items.reserve(j.size());
        for (const auto& element : j) {
            typename V::value_type item{};
            if (!ReadValue(element, item, tag)) return false;
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return true;
    } else {
        static_assert(Record<V>, "no JSON mapping for this field type");
        if (!j.is_object()) return false;
        ReadRecord(j, out, tag);
        return true;
    }
}

template <Record T>
void ReadRecord(const Json& object, T& out, std::string_view tag) {
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    const auto it = object.find(field.name);
                    if (it == object.end() || it->is_null()) return;
                    if (!ReadValue(*it, out.*(field.member), tag))
                        MnDebug::LogWarning("[" + std::string(tag) +
                                            "] Field has the wrong type and keeps its default. "
                                            "field : " +
                                            field.name);
                }(),
                ...);
        },
        T::Fields());
}

// A float as the double whose shortest text is the float's shortest text, so 0.1f is written
// as 0.1 rather than 0.10000000149011612 and reads back as the same float.
inline double FloatForText(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    char buf[32];
    const auto written = std::to_chars(buf, buf + sizeof buf, value);
    double out = static_cast<double>(value);
    engine::FromChars(buf, written.ptr, out);
    return out;
}

template <Record T>
Json WriteRecord(const T& record);

template <class V>
Json WriteValue(const V& value) {
    if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, bool>) {
        return Json(value);
    } else if constexpr (std::is_integral_v<V>) {
        return Json(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_same_v<V, float>) {
        return Json(FloatForText(value));
    } else if constexpr (std::is_floating_point_v<V>) {
        return Json(static_cast<double>(value));
    } else if constexpr (IsVector<V>::value) {
        Json array = Json::array();
        for (const auto& item : value) array.push_back(WriteValue(item));
        return array;
    } else {
        static_assert(Record<V>, "no JSON mapping for this field type");
        return WriteRecord(value);
    }
}

template <Record T>
Json WriteRecord(const T& record) {
    Json object = Json::object();
    std::apply(
        [&](const auto&... field) {
            ((object[field.name] = WriteValue(record.*(field.member))), ...);
        },
        T::Fields());
    return object;
}

}  // namespace JsonFields
