/*
 * Turns lines of "network,country" text into hash maps of masked address bytes, grouped by prefix
 * length and split by IPv4 and IPv6, and finds an address by masking it in the same way. Read and
 * Lookup share AddressBytes and Masked, so an address inside a network yields exactly the key
 * stored for it. Read adds to what the table already holds. Nothing here locks, so reading must
 * not overlap with lookups on other threads.
 */
#include "CountryTable.h"

#include <arpa/inet.h>

#include <array>
#include <charconv>
#include <cstring>

namespace service {

namespace {

// The result is a view into the argument's storage. Including '\r' lets files with CRLF line ends
// parse, since getline leaves it on the line.
std::string_view Trim(std::string_view s) {
    const char* space = " \t\r\n";
    std::size_t b = s.find_first_not_of(space);
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(space);
    return s.substr(b, e - b + 1);
}

// The address's bytes (4 or 16), IPv4-mapped IPv6 turned into IPv4.
std::optional<std::string> AddressBytes(std::string_view text) {
    // inet_pton needs a terminated string, which a string_view does not promise.
    std::string s(text);
    std::array<unsigned char, 16> buf{};
    if (inet_pton(AF_INET, s.c_str(), buf.data()) == 1)
        return std::string(reinterpret_cast<const char*>(buf.data()), 4);
    if (inet_pton(AF_INET6, s.c_str(), buf.data()) == 1) {
        static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
        if (std::memcmp(buf.data(), mapped, 12) == 0)
            return std::string(reinterpret_cast<const char*>(buf.data() + 12), 4);
        return std::string(reinterpret_cast<const char*>(buf.data()), 16);
    }
    return std::nullopt;
}

// Clears the bits after the prefix. For prefix 20 on four bytes, keep runs 20, 12, 4, -4 and the
// masks are ff, ff, f0, 00.
std::string Masked(std::string bytes, int prefix) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        int keep = prefix - static_cast<int>(i) * 8;
        unsigned char mask = keep >= 8   ? 0xff
                             : keep <= 0 ? 0
                                         : static_cast<unsigned char>(0xff << (8 - keep));
        bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) & mask);
    }
    return bytes;
}

}  // namespace

bool IsAddress(std::string_view address) {
    return AddressBytes(address).has_value();
}

std::optional<std::string> NormalizeCountryCode(std::string_view code) {
    if (code.size() != 2) return std::nullopt;
    std::string out;
    for (char c : code) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') return std::nullopt;
        out.push_back(c);
    }
    return out;
}

void CountryTable::Read(std::istream& in, std::vector<Problem>& problems) {
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        std::string_view line = raw;
        if (number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        line = Trim(line);
        if (line.empty() || line.front() == '#') continue;
        auto report = [&](std::string reason) { problems.push_back({number, std::move(reason)}); };

        std::size_t comma = line.find(',');
        // Exactly one comma is accepted.
        if (comma == std::string_view::npos ||
            line.find(',', comma + 1) != std::string_view::npos) {
            report("expected \"CIDR,CC\"");
            continue;
        }
        std::string_view network = Trim(line.substr(0, comma));
        auto code = NormalizeCountryCode(Trim(line.substr(comma + 1)));
        if (!code) {
            report("the country code must be two letters");
            continue;
        }
        std::size_t slash = network.find('/');
        auto bytes = AddressBytes(network.substr(0, slash));
        // A mapped IPv6 network would be ambiguous about its prefix; write it as IPv4.
        bool v6Text = network.substr(0, slash).find(':') != std::string_view::npos;
        // Four bytes from text with a colon means a mapped address was written.
        if (!bytes || (v6Text && bytes->size() == 4)) {
            report("not an IPv4 or IPv6 network");
            continue;
        }
        int bits = static_cast<int>(bytes->size()) * 8;
        // Without a slash the line names a single address: /32 or /128.
        int prefix = bits;
        if (slash != std::string_view::npos) {
            std::string_view len = network.substr(slash + 1);
            auto [end, ec] = std::from_chars(len.data(), len.data() + len.size(), prefix);
            // from_chars accepts a minus sign and stops at the first non-digit, so "-1" and "24x"
            // need the checks on range and end.
            if (len.empty() || ec != std::errc() || end != len.data() + len.size() || prefix < 0 ||
                prefix > bits) {
                report("the prefix length must be 0 to " + std::to_string(bits));
                continue;
            }
        }
        auto& byLength = (bits == 32 ? m_v4 : m_v6)[prefix];
        auto [it, added] = byLength.try_emplace(Masked(*bytes, prefix), Entry{*code, number});
        if (!added) {
            report("the network was given before, on line " + std::to_string(it->second.line));
            continue;
        }
        ++m_size;
    }
}

std::optional<std::string> CountryTable::Lookup(std::string_view address) const {
    auto bytes = AddressBytes(address);
    if (!bytes) return std::nullopt;
    const auto& table = bytes->size() == 4 ? m_v4 : m_v6;
    // The map is sorted longest prefix first, so the first hit is the most specific one. Prefix 0
    // masks everything away and matches any address of its family.
    for (const auto& [prefix, networks] : table)
        if (auto it = networks.find(Masked(*bytes, prefix)); it != networks.end())
            return it->second.code;
    return std::nullopt;
}

}  // namespace service
