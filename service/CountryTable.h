#pragma once
// Which country an address belongs to, from an operator's table of networks: one "CIDR,CC" a
// line (IPv4 or IPv6, e.g. "192.0.2.0/24,NL", "2001:db8::/32,DE"). The most specific network
// that holds an address wins. Blank lines and lines starting with '#' are skipped.
#include <cstdint>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace service {

class CountryTable {
public:
    struct Problem {
        int line = 0;
        std::string reason;
    };

    // Adds the networks of `in`; a malformed line is skipped and reported with its number.
    void Read(std::istream& in, std::vector<Problem>& problems);
    // The country of an IPv4 or IPv6 address (IPv4-mapped IPv6 counts as IPv4); nullopt when
    // no network holds it or it is not an address.
    std::optional<std::string> Lookup(std::string_view address) const;
    std::size_t Size() const { return m_size; }

private:
    struct Entry {
        std::string code;
        int line = 0;
    };
    // Per prefix length, longest first: masked network bytes → entry. A lookup probes each
    // length present once, so it costs the same however long the table is.
    std::map<int, std::unordered_map<std::string, Entry>, std::greater<>> m_v4;
    std::map<int, std::unordered_map<std::string, Entry>, std::greater<>> m_v6;
    std::size_t m_size = 0;
};

// An IPv4 or IPv6 address in text form.
bool IsAddress(std::string_view address);

// Two ASCII letters, returned in capitals; nullopt otherwise.
std::optional<std::string> NormalizeCountryCode(std::string_view code);

}  // namespace service
