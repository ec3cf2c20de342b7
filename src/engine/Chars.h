#pragma once
// std::from_chars for every number type, on every standard library: libc++ before 17 (phone
// toolchains) has it for integers only. There the floating-point text is read by strtod in the
// "C" locale, with from_chars's rules: no leading space or plus sign, no hex prefix, and a value
// out of range leaves `value` as it was.
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

#if !defined(__cpp_lib_to_chars)
#include <locale.h>
#endif

namespace engine {

template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    if constexpr (!std::is_floating_point_v<T>) {
        return std::from_chars(first, last, value);
    } else {
        if (first == last || *first == '+' || *first == ' ' || *first == '\t' || *first == '\n' ||
            *first == '\r' || *first == '\f' || *first == '\v')
            return {first, std::errc::invalid_argument};
        std::string text(first, last);
        // "0x1p3" reads as 0 followed by other text, as from_chars's general format has it.
        const std::size_t digits = text[0] == '-' ? 1 : 0;
        if (text.size() > digits + 1 && text[digits] == '0' &&
            (text[digits + 1] == 'x' || text[digits + 1] == 'X'))
            text.resize(digits + 1);
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        char* end = nullptr;
        errno = 0;
        T parsed;
        if constexpr (std::is_same_v<T, float>)
            parsed = strtof_l(text.c_str(), &end, c);
        else if constexpr (std::is_same_v<T, double>)
            parsed = strtod_l(text.c_str(), &end, c);
        else
            parsed = strtold_l(text.c_str(), &end, c);
        if (end == text.c_str()) return {first, std::errc::invalid_argument};
        const char* ptr = first + (end - text.c_str());
        if (errno == ERANGE) return {ptr, std::errc::result_out_of_range};
        value = parsed;
        return {ptr, std::errc()};
    }
#endif
}

}  // namespace engine
