/*
 * Stores each integer under its string key as two 32-bit words and rebuilds it on demand. Set
 * draws a random share and masks the remainder with a hash of the key; Get undoes both steps.
 * Calls go through one shared store, whose scrambler supplies the shares and the secret behind the
 * mask, so an entry can be read back only within the process that wrote it.
 */
#include "data/XEncryptionDividedNumberManager.h"

#include <chrono>
#include <random>
#include <string>
#include <unordered_map>

#include "framework/MnDebug.h"

namespace XLib {
namespace {

// value = share + (masked ^ mask(key)), in 32-bit wrap-around arithmetic.
struct Entry {
    std::uint32_t share = 0;
    std::uint32_t masked = 0;
};

// Its own generator: drawing from the game's seeded generator would change the game's
// sequence of random choices every time a level changes.
class Scrambler {
public:
    Scrambler() {
        std::random_device device;
        _state =
            (static_cast<std::uint64_t>(device()) << 32) ^ device() ^
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        // Needs _state seeded first, since Next() advances it. It stays fixed from here on, so
        // Get() rebuilds the same mask that Set() used.
        _secret = Next();
    }
    std::uint32_t Next() {
        // splitmix64
        std::uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 16);
    }
    std::uint32_t Mask(std::string_view key) const {
        std::uint64_t h = 1469598103934665603ull ^ _secret;  // FNV-1a over the key
        // unsigned char keeps bytes above 127 from sign-extending into the hash.
        for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
        return static_cast<std::uint32_t>(h ^ (h >> 32));
    }

private:
    std::uint64_t _state = 0;
    std::uint64_t _secret = 0;
};

struct Store {
    Scrambler scrambler;
    std::unordered_map<std::string, Entry> entries;
};

Store& TheStore() {
    static Store store;
    return store;
}

}  // namespace

void XEncryptionDividedNumberManager::Set(std::string_view key, int value) {
    Store& store = TheStore();
    Entry entry;
    entry.share = store.scrambler.Next();
    // Unsigned subtraction wraps, so negative values and shares larger than the value work: for
    // value 5 and share 0xFFFFFFFE the remainder is 7, and Get() adds 0xFFFFFFFE + 7 back to 5.
    entry.masked = (static_cast<std::uint32_t>(value) - entry.share) ^ store.scrambler.Mask(key);
    store.entries.insert_or_assign(std::string(key), entry);
}

int XEncryptionDividedNumberManager::Get(std::string_view key) {
    Store& store = TheStore();
    const auto it = store.entries.find(std::string(key));
    if (it == store.entries.end()) {
        MnDebug::LogError("Error!! XEncryptionDividedNumberManager.Get(), has no key : " +
                          std::string(key));
        return 0;
    }
    const std::uint32_t bits = it->second.share + (it->second.masked ^ store.scrambler.Mask(key));
    return static_cast<int>(bits);
}

bool XEncryptionDividedNumberManager::HasKey(std::string_view key) {
    return TheStore().entries.contains(std::string(key));
}

void XEncryptionDividedNumberManager::Clear() {
    // The scrambler keeps its state and secret; only the entries go.
    TheStore().entries.clear();
}

std::vector<std::uint32_t> XEncryptionDividedNumberManager::StoredWords(std::string_view key) {
    const Store& store = TheStore();
    const auto it = store.entries.find(std::string(key));
    if (it == store.entries.end()) return {};
    return {it->second.share, it->second.masked};
}

}  // namespace XLib
