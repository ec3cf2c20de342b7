#pragma once
// The device's own key for the encrypted preference store, random and made once per data
// folder. It is kept by the desktop's keyring (the Secret Service, through libsecret) when the
// session has one, else in the key file kFileName of the data folder, readable by the player
// alone (0600). A key that exists is always the one used: a keyring entry first, then the key
// file; a new one goes to the keyring when it can.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/prefs/EncryptedPrefs.h"

namespace engine {

struct DeviceKey {
    static constexpr const char* kFileName = "prefs.key";

    EncryptedPrefs::Key key{};
    std::string source;  // "keyring" or the key file's path, for diagnostics
    bool created = false;

    // The key for `dataDir`, made when there is none. nullopt (reported) when none can be had:
    // a key file that exists but can't be read or holds no key is never replaced, since the
    // values sealed under it would be lost.
    static std::optional<DeviceKey> Obtain(const std::filesystem::path& dataDir);
};

}  // namespace engine
