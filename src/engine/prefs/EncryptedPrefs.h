#pragma once
// The encrypted preference store: texts by key, each value sealed with XChaCha20-Poly1305
// (libsodium) in a PrefsStore file of its own, with the same durability and failure rules.
//
// Record: one format byte, the 24-byte random nonce, then the ciphertext with its 16-byte tag.
// The associated data binds the format byte and the key name, so a record copied to another
// key fails to open. A value that fails to open (tampered, truncated, written under another
// cipher key) reads as absent and is reported once per key, naming the key only.
//
// The 32-byte cipher key is either given as it is (a random key kept by the device, the
// normal case) or BLAKE2b (crypto_generichash) over a fixed context text and the five key
// texts, each preceded by its length so no two lists of texts give the same input. The texts
// ship with the game as settings and are no secret: stores sealed under them are moved to the
// device key by Reseal.
//
// Main thread only. A moved-from store may only be destroyed or assigned to.
#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class PrefsStore;

class EncryptedPrefs {
public:
    static constexpr std::size_t kKeyTextCount = 5;
    using KeyTexts = std::array<std::string, kKeyTextCount>;
    static constexpr std::size_t kKeyBytes = 32;
    using Key = std::array<unsigned char, kKeyBytes>;

    // File name of the encrypted store in the data folder.
    static constexpr const char* kFileName = "prefs-encrypted.db";

    static EncryptedPrefs Open(const std::filesystem::path& path);
    // The store kFileName in RunSettings::Current().dataDir (memory only without one).
    static EncryptedPrefs OpenInDataFolder();
    static EncryptedPrefs InMemory();

    EncryptedPrefs(EncryptedPrefs&&) noexcept;
    EncryptedPrefs& operator=(EncryptedPrefs&&) noexcept;
    ~EncryptedPrefs();

    // Derives the cipher key from the key texts; a later call replaces it. False, reported,
    // when a text is empty or libsodium can't start: the store then stays locked. While
    // locked every key reads as absent and writes of values are refused (reported once);
    // deleting works.
    bool Initialize(const KeyTexts& keyTexts);
    // Takes `key` itself as the cipher key (a random per-device key, see DeviceKey).
    bool Initialize(const Key& key);
    // Seals again under the current key every record that opens only under the key `previous`
    // gives (a store written before the current key existed); records that neither opens stay
    // as they are. Safe to repeat after an interruption. Returns the number of records moved.
    std::size_t Reseal(const KeyTexts& previous);
    bool IsInitialized() const;

    // The decrypted value, or `defaultValue` when there is none that opens.
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    // A value that opens is stored under the key.
    bool HasKey(std::string_view key) const;

    // True when the sealed value is on disk (see PrefsStore::SetString).
    bool SetString(std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();

    bool IsPersistent() const;
    // The sealed records, for tools and tests that need the bytes as stored.
    PrefsStore& Records();

private:
    struct Impl;
    explicit EncryptedPrefs(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
