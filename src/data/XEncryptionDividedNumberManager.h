#pragma once
// An in-memory guard for numbers worth tampering with (the upgrade levels). A value is never
// held as itself: it is split into a fresh random share and a masked remainder on every write,
// so a memory search for the number finds nothing. Reading gives back exactly what was stored.
#include <cstdint>
#include <string_view>
#include <vector>

namespace XLib {

class XEncryptionDividedNumberManager {
public:
    static void Set(std::string_view key, int value);
    // The value stored under `key`; 0, with an error diagnostic, when the key was never set.
    static int Get(std::string_view key);
    static bool HasKey(std::string_view key);
    // Forgets every key.
    static void Clear();
    // The words the guard holds for `key` (empty when unset), for checks that none of them is
    // the number itself.
    static std::vector<std::uint32_t> StoredWords(std::string_view key);
};

}  // namespace XLib
