/*
 * Holds the one set of settings in force and builds it at start-up from two JSON files. Load reads
 * the shipped defaults first and then the user's file over them, so a value in the user's file
 * wins. The user's file is written when it is absent or lacks keys, and the merged result is
 * installed through Set for readers of Current.
 */
#include "data/Settings.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "data/JsonHelper.h"
#include "framework/MnDebug.h"

namespace {

// The object is built on the first call, so it exists even for code that asks during static
// initialization.
Settings& CurrentSettings() {
    static Settings settings;
    return settings;
}

// The file's text, or nullopt when it can't be opened.
std::optional<std::string> ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file is not a failure here: it gives an empty string, and the caller's parse
    // decides what that means.
    if (in.bad()) return std::nullopt;
    return text.str();
}

// Writes through a temporary file renamed over the target, so a crash never leaves half a file.
bool WriteText(const std::filesystem::path& path, const std::string& text) {
    std::error_code ec;
    // The error is not checked at this point; a folder that could not be made shows up when the
    // temporary file fails to open.
    std::filesystem::create_directories(path.parent_path(), ec);
    const std::filesystem::path temp = path.string() + ".tmp";
    {
        // The inner block closes the stream before the rename, which on some platforms fails while
        // the file is still open.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        // Output is buffered, so an error such as a full disk may only appear once the data is
        // flushed; the check has to follow it.
        out.flush();
        if (!out) return false;
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) std::filesystem::remove(temp, ec);
    return !ec;
}

// Adds the settings' fields that `object` lacks, keeping its own keys and values; true when any
// was added.
bool AddMissingKeys(JsonHelper::Json& object, const Settings& settings) {
    bool added = false;
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    // Presence alone counts: a key whose value is null or of another type is left
                    // as the user wrote it.
                    if (object.contains(field.name)) return;
                    object[field.name] = JsonFields::WriteValue(settings.*(field.member));
                    added = true;
                }(),
                ...);
        },
        Settings::Fields());
    return added;
}

}  // namespace

const Settings& Settings::Current() {
    return CurrentSettings();
}

// Assigns into the same object, so references got from Current earlier see the new values.
// Pointers into its strings do not survive this.
void Settings::Set(Settings settings) {
    CurrentSettings() = std::move(settings);
}

Settings Settings::Load(const std::filesystem::path& dataDir,
                        const std::filesystem::path& assetsDir) {
    Settings settings;
    const std::filesystem::path defaultsPath = assetsDir / kFileName;
    if (auto text = ReadText(defaultsPath)) {
        auto root = JsonHelper::Parse(*text);
        if (root && root->is_object())
            JsonFields::ReadRecord(*root, settings, "Settings");
        else
            MnDebug::LogError("[Settings] Default settings can't be read. path : " +
                              defaultsPath.string());
    } else {
        MnDebug::LogWarning("[Settings] No default settings. path : " + defaultsPath.string());
    }

    const std::filesystem::path userPath = dataDir / kFileName;
    // Taken before the user's file is read, so it holds pure defaults, the content for a file that
    // does not exist yet. An empty toWrite means there is nothing to write.
    std::optional<JsonHelper::Json> toWrite = JsonFields::WriteRecord(settings);
    if (auto text = ReadText(userPath)) {
        auto root = JsonHelper::Parse(*text);
        if (root && root->is_object()) {
            JsonFields::ReadRecord(*root, settings, "Settings");
            // Adds to the parsed object rather than writing the record out anew, so keys unknown
            // to Settings survive the rewrite. Settings is already merged, so the keys added carry
            // the default values.
            if (!AddMissingKeys(*root, settings))
                toWrite.reset();
            else
                toWrite = std::move(*root);
        } else {
            // The player's file may hold edits worth keeping; it is reported, never overwritten.
            MnDebug::LogError("[Settings] Settings can't be read, the defaults are used. path : " +
                              userPath.string());
            toWrite.reset();
        }
    }
    if (toWrite && !dataDir.empty() && !WriteText(userPath, toWrite->dump(2) + "\n"))
        MnDebug::LogError("[Settings] Settings can't be written. path : " + userPath.string());

    Set(settings);
    return settings;
}
