// Preference files: whatever bytes sit in a store's file, opening it and reading every key,
// plain and sealed, works or reports; nothing crashes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/prefs/EncryptedPrefs.h"
#include "engine/prefs/PrefsStore.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Made once per process and shared by all inputs. mkdtemp fills in the X's in place, so it
    // needs a writable string.
    static const fs::path folder = [] {
        fuzz::SilenceDiagnostics();
        std::string pattern = (fs::temp_directory_path() / "fuzz_prefs_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    std::error_code ec;
    // Files left by the previous input would otherwise leak into this one and make a crash hard to
    // reproduce.
    for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove(entry.path(), ec);
    const fs::path file = folder / "prefs.db";
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // the store opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::vector<std::string> keys;
    {
        engine::PrefsStore store = engine::PrefsStore::Open(file);
        keys = store.Keys();
        for (const std::string& key : keys) {
            store.GetInt(key);
            store.GetString(key);
            store.GetBytes(key);
        }
        // Writing must also work on a store opened from damaged bytes. The block then ends the
        // plain store's life before the sealed one opens the same file.
        store.SetString("written", "after");
    }
    {
        engine::EncryptedPrefs sealed = engine::EncryptedPrefs::Open(file);
        sealed.Initialize({"key1", "key2", "key3", "key4", "key5"});
        // These keys came from the plain store, so their values need not be validly sealed.
        for (const std::string& key : keys) sealed.GetString(key);
        sealed.SetString("sealed", "value");
        if (sealed.GetString("sealed") != "value") std::abort();
    }
    return 0;
}
