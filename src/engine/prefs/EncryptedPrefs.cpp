/*
 * Keeps string values in a PrefsStore as authenticated ciphertext, one sealed record per key name.
 * A store starts locked: Initialize must set a cipher key before values can be read or written,
 * and until then reads give defaults and writes are refused. Reads go through Impl::Open, which
 * checks and decrypts a record, and writes go through Impl::Seal. Key names stay in plain text as
 * the record names but are bound to their values. Reseal carries values from an earlier key over
 * to the current one.
 */
#include "engine/prefs/EncryptedPrefs.h"

#include <sodium.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/RunSettings.h"
#include "engine/prefs/PrefsStore.h"

namespace engine {

namespace {

// A record is the format byte, a 24-byte nonce, the ciphertext and a 16-byte tag, so "abc" takes 1
// + 24 + 3 + 16 = 44 bytes. Changing the layout needs a new format number, since existing records
// are checked against this one.
constexpr unsigned char kFormat = 1;
constexpr std::size_t kKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
static_assert(kKeyBytes == EncryptedPrefs::kKeyBytes);
constexpr std::size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr std::size_t kHeaderBytes = 1 + kNonceBytes;

// These two texts feed the key derivation and the tag of each record. Changing the first alters
// every key made from texts; changing the second stops existing records from opening.
constexpr std::string_view kKeyContext = "engine.prefs.encrypted.key.v1";
constexpr std::string_view kAdContext = "engine.prefs.encrypted.value";

std::string Tagged(std::string_view text) {
    std::string out = "[EncryptedPrefs] ";
    out += text;
    return out;
}

// Context, format byte, key name: the context and the format byte have fixed lengths, so
// the key name is exactly the rest.
std::string AssociatedData(unsigned char format, std::string_view key) {
    // This data isn't stored in the record but rebuilt from the name at each opening. A record
    // copied under another name therefore fails its tag check.
    std::string ad(kAdContext);
    ad.push_back(static_cast<char>(format));
    ad.append(key);
    return ad;
}

bool StartSodium() {
    // sodium_init returns 1 when the library is already running, so anything from zero up is
    // success. The static keeps the first result for the whole process, a failure included.
    static const bool started = sodium_init() >= 0;
    return started;
}

}  // namespace

// The cipher key counts only while hasKey is true. The two report fields change in const reads,
// hence mutable; they limit each problem to one log line instead of one per read.
struct EncryptedPrefs::Impl {
    PrefsStore records;
    EncryptedPrefs::Key cipherKey{};
    bool hasKey = false;
    // Keys whose failure to open has been reported; a new value clears its entry.
    mutable std::set<std::string, std::less<>> reported;
    mutable bool lockedReported = false;

    explicit Impl(PrefsStore store) : records(std::move(store)) {}
    // Wipes the key so it doesn't linger in freed memory.
    ~Impl() { sodium_memzero(cipherKey.data(), cipherKey.size()); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void ReportLocked() const {
        if (lockedReported) return;
        lockedReported = true;
        Log::Error(
            Tagged("Used before a cipher key was set; values read as absent and are not "
                   "written"));
    }

    void ReportUnreadable(std::string_view key) const {
        if (reported.contains(key)) return;
        reported.emplace(key);
        Log::Error(Tagged("The value of \"" + std::string(key) +
                          "\" can't be opened (tampered, truncated or sealed with another key); "
                          "it reads as absent"));
    }

    // The plain value, or nullopt (reported) when there is a record that doesn't open.
    std::optional<std::string> Open(std::string_view key) const {
        // Tested before the lock, so asking a locked store for a name it doesn't hold is plainly
        // absent and logs nothing.
        if (!records.HasKey(key)) return std::nullopt;
        if (!hasKey) {
            ReportLocked();
            return std::nullopt;
        }
        // OpenWith stays silent on failure because Reseal tries keys that are expected to fail;
        // the reporting belongs here.
        std::optional<std::string> plain = OpenWith(cipherKey, key);
        if (!plain) ReportUnreadable(key);
        return plain;
    }

    // The plain value of the record under `key` sealed with `cipher`, or nullopt.
    std::optional<std::string> OpenWith(const EncryptedPrefs::Key& cipher,
                                        std::string_view key) const {
        const std::optional<PrefsStore::Bytes> record = records.GetBytes(key);
        // The size test guards the subtractions below from wrapping round. The shortest valid
        // record is 1 + 24 + 16 = 41 bytes and opens to an empty string; 40 bytes are refused.
        if (!record || record->size() < kHeaderBytes + kTagBytes || (*record)[0] != kFormat)
            return std::nullopt;
        const std::string ad = AssociatedData((*record)[0], key);
        const unsigned char* nonce = record->data() + 1;
        const unsigned char* sealed = record->data() + kHeaderBytes;
        const std::size_t sealedBytes = record->size() - kHeaderBytes;
        // The sealed part includes the tag, so the plain text is 16 bytes shorter: a 44-byte
        // record has 19 sealed bytes and 3 plain ones.
        std::string plain(sealedBytes - kTagBytes, '\0');
        unsigned long long plainBytes = 0;
        const int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(plain.data()), &plainBytes, nullptr, sealed,
            sealedBytes, reinterpret_cast<const unsigned char*>(ad.data()), ad.size(), nonce,
            cipher.data());
        // Nonzero means the tag doesn't match: the key, name, nonce or ciphertext differs from
        // what was sealed.
        if (rc != 0) {
            sodium_memzero(plain.data(), plain.size());
            return std::nullopt;
        }
        plain.resize(static_cast<std::size_t>(plainBytes));
        return plain;
    }

    // Callers check hasKey first; nothing here would stop sealing under the all-zero key of a
    // locked store.
    PrefsStore::Bytes Seal(std::string_view key, std::string_view value) const {
        PrefsStore::Bytes record(kHeaderBytes + value.size() + kTagBytes);
        record[0] = kFormat;
        unsigned char* nonce = record.data() + 1;
        // A nonce must not repeat under one key. At 24 bytes, random ones can be drawn without a
        // stored counter, and sealing the same value twice gives different records.
        randombytes_buf(nonce, kNonceBytes);
        const std::string ad = AssociatedData(kFormat, key);
        unsigned long long sealedBytes = 0;
        crypto_aead_xchacha20poly1305_ietf_encrypt(
            record.data() + kHeaderBytes, &sealedBytes,
            reinterpret_cast<const unsigned char*>(value.data()), value.size(),
            reinterpret_cast<const unsigned char*>(ad.data()), ad.size(), nullptr, nonce,
            cipherKey.data());
        record.resize(kHeaderBytes + static_cast<std::size_t>(sealedBytes));
        return record;
    }
};

// The constructor, moves and destructor are defined here because Impl is complete only in this
// source. A moved-from object has no Impl and can't be used until it is assigned again.
EncryptedPrefs::EncryptedPrefs(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
EncryptedPrefs::EncryptedPrefs(EncryptedPrefs&&) noexcept = default;
EncryptedPrefs& EncryptedPrefs::operator=(EncryptedPrefs&&) noexcept = default;
EncryptedPrefs::~EncryptedPrefs() = default;

EncryptedPrefs EncryptedPrefs::Open(const std::filesystem::path& path) {
    // The records are loaded but the store is still locked.
    return EncryptedPrefs(std::make_unique<Impl>(PrefsStore::Open(path)));
}

EncryptedPrefs EncryptedPrefs::OpenInDataFolder() {
    const std::string& dataDir = RunSettings::Current().dataDir;
    if (dataDir.empty()) {
        Log::Error(Tagged("No data folder is set; values are kept in memory for this run"));
        return InMemory();
    }
    return Open(std::filesystem::path(dataDir) / kFileName);
}

EncryptedPrefs EncryptedPrefs::InMemory() {
    return EncryptedPrefs(std::make_unique<Impl>(PrefsStore::InMemory()));
}

namespace {

// The cipher key the texts give; false (reported) when a text is empty or libsodium can't start.
bool DeriveKey(const EncryptedPrefs::KeyTexts& keyTexts, EncryptedPrefs::Key& out) {
    // All texts are checked before any hashing. The log gives the position, counted from 1, and
    // not the text itself.
    for (std::size_t i = 0; i < keyTexts.size(); ++i) {
        if (keyTexts[i].empty()) {
            Log::Error(
                Tagged("Key text " + std::to_string(i + 1) + " is empty; the store stays locked"));
            return false;
        }
    }
    if (!StartSodium()) {
        Log::Error(Tagged("libsodium can't start; the store stays locked"));
        return false;
    }
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, kKeyBytes);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(kKeyContext.data()),
                              kKeyContext.size());
    for (const std::string& text : keyTexts) {
        // Each text is preceded by its length, so the boundaries count: "ab", "c" and "a", "bc"
        // give different keys. The length is written low byte first whatever the machine's byte
        // order; 258 becomes 2, 1, 0, 0.
        const auto size = static_cast<std::uint32_t>(text.size());
        const unsigned char length[4] = {
            static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
            static_cast<unsigned char>(size >> 16), static_cast<unsigned char>(size >> 24)};
        crypto_generichash_update(&state, length, sizeof length);
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(text.data()),
                                  text.size());
    }
    crypto_generichash_final(&state, out.data(), out.size());
    sodium_memzero(&state, sizeof state);
    return true;
}

}  // namespace

bool EncryptedPrefs::Initialize(const KeyTexts& keyTexts) {
    Key key{};
    if (!DeriveKey(keyTexts, key)) {
        // A failed change of key leaves the store locked, never under the previous key.
        sodium_memzero(m_impl->cipherKey.data(), m_impl->cipherKey.size());
        m_impl->hasKey = false;
        return false;
    }
    // The other overload copies the key into Impl, so this local copy can be wiped.
    const bool ok = Initialize(key);
    sodium_memzero(key.data(), key.size());
    return ok;
}

bool EncryptedPrefs::Initialize(const Key& key) {
    Impl& impl = *m_impl;
    // The old key goes first, so a failure below leaves the store locked.
    sodium_memzero(impl.cipherKey.data(), impl.cipherKey.size());
    impl.hasKey = false;
    if (!StartSodium()) {
        Log::Error(Tagged("libsodium can't start; the store stays locked"));
        return false;
    }
    impl.cipherKey = key;
    impl.hasKey = true;
    // Lets a later problem be logged again.
    impl.lockedReported = false;
    // Records that failed under the old key may open under this one.
    impl.reported.clear();
    return true;
}

// Call after Initialize has set the new key. Zero can mean a locked store, an unusable previous
// key or simply nothing to move.
std::size_t EncryptedPrefs::Reseal(const KeyTexts& previous) {
    Impl& impl = *m_impl;
    if (!impl.hasKey) return 0;
    Key old{};
    if (!DeriveKey(previous, old)) return 0;
    std::size_t moved = 0;
    for (const std::string& name : impl.records.Keys()) {
        // Already under the current key, so a repeated call passes over what an earlier one moved.
        if (impl.OpenWith(impl.cipherKey, name)) continue;
        std::optional<std::string> plain = impl.OpenWith(old, name);
        // Opens under neither key: the record stays as it is and isn't counted.
        if (!plain) continue;
        // Each record is replaced in one durable write: an interruption leaves it readable
        // under one key or the other, and the next call finishes the rest.
        if (impl.records.SetBytes(name, impl.Seal(name, *plain))) ++moved;
        sodium_memzero(plain->data(), plain->size());
    }
    sodium_memzero(old.data(), old.size());
    if (moved > 0)
        Log::Info(Tagged("Moved " + std::to_string(moved) + " values to the device key"));
    return moved;
}

bool EncryptedPrefs::IsInitialized() const {
    return m_impl->hasKey;
}

std::string EncryptedPrefs::GetString(std::string_view key, std::string_view defaultValue) const {
    std::optional<std::string> value = m_impl->Open(key);
    return value ? std::move(*value) : std::string(defaultValue);
}

bool EncryptedPrefs::HasKey(std::string_view key) const {
    // Decrypts the record, so a name whose value can't be opened counts as missing, in step with
    // GetString returning its default.
    return m_impl->Open(key).has_value();
}

bool EncryptedPrefs::SetString(std::string_view key, std::string_view value) {
    Impl& impl = *m_impl;
    if (!impl.hasKey) {
        impl.ReportLocked();
        return false;
    }
    // Forgets the old report, so if the new record ever fails to open, that is logged too.
    const auto it = impl.reported.find(key);
    if (it != impl.reported.end()) impl.reported.erase(it);
    return impl.records.SetBytes(key, impl.Seal(key, value));
}

bool EncryptedPrefs::DeleteKey(std::string_view key) {
    // Deleting needs no cipher key, so it works on a locked store and on records that don't open.
    return m_impl->records.DeleteKey(key);
}

bool EncryptedPrefs::DeleteAll() {
    return m_impl->records.DeleteAll();
}

bool EncryptedPrefs::IsPersistent() const {
    return m_impl->records.IsPersistent();
}

PrefsStore& EncryptedPrefs::Records() {
    // Gives access beneath the encryption: bytes read here are still sealed, and bytes written
    // here must have the record layout or they will read as absent.
    return m_impl->records;
}

}  // namespace engine
