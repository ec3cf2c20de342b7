/*
 * Normalises and checks e-mail addresses and derives account ids from them. IsValidEmail splits
 * the address at its single '@' and gives each side to its own checker. It does not trim, so an
 * address with white space around it is refused unless NormalizeEmail ran first. AccountIdForEmail
 * normalises its input itself but does not check that it is valid.
 */
#include "sdk/identity/EmailAddress.h"

#include <sodium.h>

#include <string_view>

namespace sdk::identity {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
// The ranges are written out so that the answer does not depend on the locale, and bytes outside
// ASCII fail.
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLocalChar(char c) {
    static constexpr std::string_view kSpecials = "!#$%&'*+/=?^_`{|}~.-";
    return IsLetter(c) || IsDigit(c) || kSpecials.find(c) != std::string_view::npos;
}

bool IsValidLocal(std::string_view local) {
    if (local.empty() || local.size() > 64) return false;
    if (local.front() == '.' || local.back() == '.') return false;
    if (local.find("..") != std::string_view::npos) return false;
    for (char c : local)
        if (!IsLocalChar(c)) return false;
    return true;
}

bool IsValidLabel(std::string_view label) {
    if (label.empty() || label.size() > 63) return false;
    if (label.front() == '-' || label.back() == '-') return false;
    for (char c : label)
        if (!IsLetter(c) && !IsDigit(c) && c != '-') return false;
    return true;
}

bool IsValidDomain(std::string_view domain) {
    if (domain.size() > 253) return false;
    int labels = 0;
    std::string_view last;
    for (std::size_t start = 0;;) {
        const std::size_t dot = domain.find('.', start);
        // On the last label `dot` is npos and the length is huge, but substr stops at the end. In
        // "mail.example.com" the passes start at 0, 5 and 13.
        const std::string_view label = domain.substr(start, dot - start);
        // An empty label is refused here, which covers an empty domain, a dot at either end and
        // two dots in a row.
        if (!IsValidLabel(label)) return false;
        ++labels;
        last = label;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (labels < 2 || last.size() < 2) return false;
    for (char c : last)
        if (!IsLetter(c)) return false;
    return true;
}

}  // namespace

std::string NormalizeEmail(std::string_view email) {
    while (!email.empty() && IsSpace(email.front())) email.remove_prefix(1);
    while (!email.empty() && IsSpace(email.back())) email.remove_suffix(1);
    std::string out(email);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool IsValidEmail(std::string_view email) {
    if (email.empty() || email.size() > 254) return false;
    const std::size_t at = email.find('@');
    if (at == std::string_view::npos || email.find('@', at + 1) != std::string_view::npos)
        return false;
    return IsValidLocal(email.substr(0, at)) && IsValidDomain(email.substr(at + 1));
}

std::string AccountIdForEmail(std::string_view email) {
    // The prefix keeps these hashes apart from any other hash of an address.
    const std::string input = "identity-standin/account/" + NormalizeEmail(email);
    unsigned char hash[16];
    // Unkeyed, so the id depends on nothing but the prefix and the address. Changing the prefix,
    // the normalisation or the hash length would give every account a new id.
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(input.data()),
                       input.size(), nullptr, 0);
    // Two digits for each of the 16 bytes and the terminating zero: 33 characters.
    char hex[sizeof hash * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
    return hex;
}

}  // namespace sdk::identity
