/*
 * Finds or makes a 32-byte key for one data folder, trying a keyring entry, then a file, then
 * fresh random bytes that go to whichever place accepts them. Obtain drives the order and the
 * helpers answer it with three-way results, because "nothing there" permits a new key while "there
 * but unusable" must not lead to an overwrite. Both places hold the key as hex text, so one pair
 * of converters serves them.
 */
#include "engine/prefs/DeviceKey.h"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "engine/Log.h"

namespace engine {

namespace {

// Two digits a byte: 32 key bytes give 64 characters.
constexpr std::size_t kHexChars = EncryptedPrefs::kKeyBytes * 2;

std::string Tagged(const std::string& text) {
    return "[DeviceKey] " + text;
}

std::string ToHex(const EncryptedPrefs::Key& key) {
    // sodium_bin2hex also writes a closing NUL, so the buffer is one longer than the digits and is
    // cut back afterwards.
    std::string hex(kHexChars + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), key.data(), key.size());
    hex.resize(kHexChars);
    return hex;
}

bool FromHex(std::string_view hex, EncryptedPrefs::Key& key) {
    std::size_t written = 0;
    // With no characters to ignore, a space or colon among the digits fails the parse. After a
    // failure `key` may be partly overwritten, so it must not be used.
    return hex.size() == kHexChars &&
           sodium_hex2bin(key.data(), key.size(), hex.data(), hex.size(), nullptr, &written,
                          nullptr) == 0 &&
           written == key.size();
}

// --- The keyring ---

const SecretSchema& Schema() {
    // Lookups match the schema name and the folder attribute; changing either would leave stored
    // keys unfound.
    static const SecretSchema schema = {
        "game.PrefsKey",
        SECRET_SCHEMA_NONE,
        {{"folder", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return schema;
}

// Only a session with a message bus has a keyring to ask; without one libsecret would try to
// start a bus of its own.
bool SessionHasKeyring() {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return bus && *bus;
}

// Obtain stores a new key in the keyring after Absent alone. Unavailable also covers an entry that
// doesn't parse, which keeps that entry from being overwritten.
enum class Lookup { Found, Absent, Unavailable };

Lookup FromKeyring(const std::string& folder, EncryptedPrefs::Key& key) {
    GError* error = nullptr;
    gchar* secret =
        secret_password_lookup_sync(&Schema(), nullptr, &error, "folder", folder.c_str(), nullptr);
    if (error) {
        Log::Warning(Tagged(std::string("The keyring can't be read: ") + error->message));
        g_error_free(error);
        return Lookup::Unavailable;
    }
    // No error and no secret means the keyring answered and has no matching entry.
    if (!secret) return Lookup::Absent;
    const bool ok = FromHex(secret, key);
    secret_password_free(secret);
    if (!ok) {
        Log::Error(Tagged("The keyring's entry for this data folder holds no key"));
        return Lookup::Unavailable;
    }
    return Lookup::Found;
}

bool ToKeyring(const std::string& folder, const EncryptedPrefs::Key& key) {
    GError* error = nullptr;
    std::string hex = ToHex(key);
    const gboolean stored =
        secret_password_store_sync(&Schema(), SECRET_COLLECTION_DEFAULT, "Game saved-data key",
                                   hex.c_str(), nullptr, &error, "folder", folder.c_str(), nullptr);
    // The hex text is as secret as the key, so it is wiped before either result is returned.
    sodium_memzero(hex.data(), hex.size());
    if (error) {
        Log::Warning(Tagged(std::string("The keyring can't store the key: ") + error->message));
        g_error_free(error);
        return false;
    }
    return stored;
}

// --- The key file ---

enum class FileState { Read, Absent, Broken };

FileState FromFile(const std::filesystem::path& path, EncryptedPrefs::Key& key) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // ENOENT alone counts as absent. Anything else, such as a symbolic link refused by
        // O_NOFOLLOW, means a key may exist and blocks making a new one.
        if (errno == ENOENT) return FileState::Absent;
        Log::Error(Tagged("Can't open " + path.string() + ": " + std::strerror(errno)));
        return FileState::Broken;
    }
    // A key file from a looser umask is made private before anything else reads it.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && (info.st_mode & 077) != 0) ::fchmod(fd, 0600);
    // Room for 64 digits, a newline and one byte more, so an overlong file shows: 65 digits and a
    // newline leave 65 characters after the trim, and FromHex refuses them.
    char text[kHexChars + 2] = {};
    const ssize_t got = ::read(fd, text, sizeof text);
    ::close(fd);
    // A failed read gives an empty view, which ends as Broken like any other bad content.
    std::string_view hex(text, got > 0 ? static_cast<std::size_t>(got) : 0);
    if (!hex.empty() && hex.back() == '\n') hex.remove_suffix(1);
    const bool ok = FromHex(hex, key);
    sodium_memzero(text, sizeof text);
    if (!ok) {
        Log::Error(Tagged(path.string() + " holds no key; it is left as it is"));
        return FileState::Broken;
    }
    return FileState::Read;
}

// Creates the file (never replaces one) with the key, synced; false when it exists already.
bool ToFile(const std::filesystem::path& path, const EncryptedPrefs::Key& key) {
    // O_EXCL makes creation the deciding step between processes: one succeeds, the others get
    // EEXIST.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno != EEXIST)
            Log::Error(Tagged("Can't create " + path.string() + ": " + std::strerror(errno)));
        return false;
    }
    std::string line = ToHex(key) + "\n";
    // A short write counts as failure, and the fsync must succeed before the key is handed out to
    // seal anything.
    const bool written =
        ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
        ::fsync(fd) == 0;
    sodium_memzero(line.data(), line.size());
    ::close(fd);
    if (!written) {
        Log::Error(Tagged("Can't write " + path.string() + ": " + std::strerror(errno)));
        std::error_code ec;
        // A partial file left behind would read as Broken on later runs and block the key for
        // good.
        std::filesystem::remove(path, ec);
        return false;
    }
    // The new name is durable too.
    const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace

std::optional<DeviceKey> DeviceKey::Obtain(const std::filesystem::path& dataDir) {
    if (sodium_init() < 0) {
        Log::Error(Tagged("libsodium can't start"));
        return std::nullopt;
    }
    std::error_code ec;
    // The resolved path names the keyring entry, so "/data/./save" and "/data/save" share one key.
    // If it can't be resolved, the path is used as given.
    const std::filesystem::path folder = std::filesystem::weakly_canonical(dataDir, ec);
    const std::filesystem::path file = (ec ? dataDir : folder) / kFileName;
    DeviceKey result;
    const bool keyring = SessionHasKeyring();
    Lookup inKeyring = Lookup::Unavailable;
    if (keyring) {
        inKeyring = FromKeyring(file.parent_path().string(), result.key);
        if (inKeyring == Lookup::Found) {
            result.source = "keyring";
            return result;
        }
    }
    // The file is checked even when the keyring answered Absent, so a key made while there was no
    // keyring stays in use.
    switch (FromFile(file, result.key)) {
        case FileState::Read:
            result.source = file.string();
            return result;
        case FileState::Broken:
            return std::nullopt;
        case FileState::Absent:
            break;
    }
    randombytes_buf(result.key.data(), result.key.size());
    result.created = true;
    // If the keyring refuses the key, the same bytes go to the file instead.
    if (inKeyring == Lookup::Absent && ToKeyring(file.parent_path().string(), result.key)) {
        result.source = "keyring";
        return result;
    }
    if (ToFile(file, result.key)) {
        result.source = file.string();
        return result;
    }
    // Another process made the file first: its key is the one.
    result.created = false;
    // This read replaces the random key in `result`. If creation failed for another reason and
    // there is no file, it finds nothing and the caller gets nullopt.
    if (FromFile(file, result.key) == FileState::Read) {
        result.source = file.string();
        return result;
    }
    return std::nullopt;
}

}  // namespace engine
