#pragma once
// The game's assets by key ("Prefabs/UI/UI_Top", "TableDatas/t_ball", "Textures/ball_s_1"),
// found through the manifest of the asset root (assets/README.md) and read and decoded on a
// worker thread. Every answer is delivered on the main thread through the engine's main-thread
// queue, so it arrives during a later frame, never inside the call that asked.
//
// Main thread only. Loaded assets are cached by key for the run of the engine that loaded
// them; when that engine shuts down, the worker is joined, answers still owed are dropped and
// the cache is emptied.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

struct ObjectTemplate;
struct Sprite;
class Texture;
class AudioClip;
class Font;

enum class AssetKind { Any, Text, Template, Image, Sound, Font };

// "text", "template", "image", "sound", "font" (as in the manifest), "any".
std::string_view AssetKindName(AssetKind kind);

// The answer to a load. When !ok, error is "not found" whatever the cause: the asset is
// missing, of another kind than asked, or its file is bad (detail says which; the cause was
// also reported once in the log).
struct AssetResult {
    bool ok = false;
    std::string error;
    std::string detail;
    std::string key;
    AssetKind kind = AssetKind::Any;

    std::shared_ptr<const std::string> text;               // Text: the whole file
    std::shared_ptr<const ObjectTemplate> objectTemplate;  // Template
    std::shared_ptr<Texture> texture;                      // Image
    std::shared_ptr<Sprite> sprite;                        // Image: whole texture, pivot centre
    std::shared_ptr<AudioClip> sound;                      // Sound
    std::shared_ptr<Font> font;                            // Font
};

class AssetStore {
public:
    using Callback = std::function<void(const AssetResult&)>;

    // The store of the process.
    static AssetStore& Instance();
    // GAME_SOURCE_DIR "/assets": used when nothing else was set before the first lookup.
    static std::string DefaultRoot();

    // Sets the asset root and reads its manifest.json. A missing or malformed manifest is
    // reported (naming the file) and leaves a store in which every key is not found; returns
    // false then. Forgets cached assets.
    bool SetRoot(const std::string& root);
    const std::string& Root() const;

    // Answers `done` during a later frame with the asset under `key`. AssetKind::Any takes the
    // kind the manifest gives; another kind must match it. A load already cached or in flight
    // is shared. Needs a running engine; without one the request is reported and dropped.
    void Load(const std::string& key, AssetKind kind, Callback done);
    void Load(const std::string& key, Callback done) { Load(key, AssetKind::Any, std::move(done)); }

    // The asset now: from the cache, else read and decoded on the calling (main) thread and
    // cached. Used where a value is needed at once, such as template factories.
    AssetResult LoadNow(const std::string& key, AssetKind kind = AssetKind::Any);

    // True when the key is loaded successfully and cached.
    bool IsCached(const std::string& key) const;
    // Requests whose callback has not run yet.
    std::size_t Pending() const;
    // Blocks until the worker has nothing left to do; its answers are then queued and run at
    // the start of the next frame. For tests and tools.
    void WaitIdle();
    // Forgets cached assets (holders keep theirs); loads in flight still answer.
    void ClearCache();

    struct Impl;

private:
    AssetStore();
    ~AssetStore();
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
