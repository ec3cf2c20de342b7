/*
 * Turns asset keys into decoded, cached assets. A key is resolved through the manifest to
 * candidate paths, Decode reads the first that exists, and Settle stores the outcome in a cache
 * entry shared by everyone asking for that key. Load hands the decoding to a session's worker,
 * which posts the result back for Complete to settle and pass to the waiting callbacks; LoadNow
 * takes the same steps in place. Entries, manifest and pending count are main-thread state without
 * a lock, while the session's mutex guards its job queue and flags. A session belongs to one
 * engine, and its end empties the cache.
 */
#include "engine/assets/AssetStore.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Font.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/replay/Tape.h"

namespace engine {

using nlohmann::json;

std::string_view AssetKindName(AssetKind kind) {
    switch (kind) {
        case AssetKind::Any:
            return "any";
        case AssetKind::Text:
            return "text";
        case AssetKind::Template:
            return "template";
        case AssetKind::Image:
            return "image";
        case AssetKind::Sound:
            return "sound";
        case AssetKind::Font:
            return "font";
    }
    return "any";
}

namespace {

constexpr const char* kTag = "[AssetStore] ";
constexpr const char* kNotFound = "not found";

// Searches through AssetKindName, so names are spelled in one place. Any is left out of the list,
// so a manifest that says "any" is refused as an unknown kind.
std::optional<AssetKind> KindFromName(std::string_view name) {
    for (AssetKind k : {AssetKind::Text, AssetKind::Template, AssetKind::Image, AssetKind::Sound,
                        AssetKind::Font})
        if (AssetKindName(k) == name) return k;
    return std::nullopt;
}

// Diagnostics are one line each, whatever a decoder's message holds.
std::string OneLine(std::string s) {
    std::replace_if(
        s.begin(), s.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return s;
}

// A relative path inside the root: no leading '/', no backslash, no empty, "." or ".."
// segment, so a key or a manifest entry can never reach outside the asset root.
bool InsideRoot(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    // An embedded NUL would cut the path short once it is passed on as a C string, so the file
    // opened would not be the one checked.
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // The <= gives a trailing slash one more round: for "a/" start becomes 2, the size, the last
    // part is empty and the path is refused.
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string_view part = path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

// An empty side adds no slash, so a folder rule with an empty dir resolves directly under the
// root.
std::string Join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a.back() == '/' ? a + b : a + "/" + b;
}

std::string LastSegment(const std::string& key) {
    std::size_t slash = key.find_last_of('/');
    return slash == std::string::npos ? key : key.substr(slash + 1);
}

// Opens at the end so that tellg gives the size. A short read is caught by comparing gcount with
// that size; an empty file skips the read, leaves gcount at 0 and counts as success.
bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    // One sized read: a character-by-character copy showed up in table loading.
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    out.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    if (size > 0) in.read(out.data(), size);
    return !in.bad() && in.gcount() == size;
}

// --- Manifest ---

struct ManifestEntry {
    std::string file;
    AssetKind kind = AssetKind::Text;
};

// Maps each key that starts with prefix to a path under dir. The prefix is compared as plain
// characters, not by segments, so it needs its own trailing slash to stop at a folder border.
struct FolderRule {
    std::string prefix;
    std::string dir;
    AssetKind kind = AssetKind::Text;
    std::vector<std::string> ext;  // tried in order; none: the rest of the key as it is
};

struct Manifest {
    std::map<std::string, ManifestEntry, std::less<>> entries;
    std::vector<FolderRule> folders;  // longest prefix first
};

// Leaves out untouched on failure; error must not be null, since it is written without a check.
bool ReadKind(const json& j, const std::string& where, AssetKind& out, std::string* error) {
    auto k = j.find("kind");
    if (k == j.end() || !k->is_string()) {
        *error = where + ": needs a \"kind\"";
        return false;
    }
    auto kind = KindFromName(k->get<std::string>());
    if (!kind) {
        *error = where + ": unknown kind \"" + k->get<std::string>() + "\"";
        return false;
    }
    out = *kind;
    return true;
}

// Stops at the first problem, by which time out may already hold some entries or rules, so callers
// pass a scratch manifest and use it only on true.
bool ParseManifest(std::string_view text, Manifest& out, std::string* error) {
    json j;
    if (!ParseAssetJson(text, j, error)) return false;
    if (!j.is_object()) {
        *error = "the manifest must be a JSON object";
        return false;
    }
    // Refusing unknown top-level names makes a misspelt "entries" an error instead of a manifest
    // that quietly lacks them. Extra fields inside an entry or a rule are not checked.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "entries" && it.key() != "folders") {
            *error = "unknown field \"" + it.key() + "\"";
            return false;
        }
    if (auto entries = j.find("entries"); entries != j.end()) {
        if (!entries->is_object()) {
            *error = "\"entries\" must be an object of key: {\"file\", \"kind\"}";
            return false;
        }
        for (auto it = entries->begin(); it != entries->end(); ++it) {
            const std::string where = "entry \"" + it.key() + "\"";
            const json& e = it.value();
            if (!e.is_object()) {
                *error = where + ": must be an object";
                return false;
            }
            auto file = e.find("file");
            if (file == e.end() || !file->is_string() || !InsideRoot(file->get<std::string>())) {
                *error = where + ": needs a \"file\" relative to the asset root";
                return false;
            }
            ManifestEntry entry{file->get<std::string>()};
            if (!ReadKind(e, where, entry.kind, error)) return false;
            // The key itself is not checked here. Resolve tests it with InsideRoot before looking,
            // so an entry under a key such as "../x" is simply unreachable.
            out.entries[it.key()] = std::move(entry);
        }
    }
    if (auto folders = j.find("folders"); folders != j.end()) {
        if (!folders->is_array()) {
            *error = "\"folders\" must be an array of rules";
            return false;
        }
        for (std::size_t i = 0; i < folders->size(); ++i) {
            const json& r = (*folders)[i];
            const std::string where = "folder rule " + std::to_string(i);
            if (!r.is_object()) {
                *error = where + ": must be an object";
                return false;
            }
            FolderRule rule;
            auto prefix = r.find("prefix");
            if (prefix == r.end() || !prefix->is_string() || prefix->get<std::string>().empty()) {
                *error = where + ": needs a \"prefix\"";
                return false;
            }
            rule.prefix = prefix->get<std::string>();
            auto dir = r.find("dir");
            // An empty dir and "." both mean the root itself. InsideRoot refuses both, so they are
            // let through separately and then stored alike as an empty string.
            if (dir == r.end() || !dir->is_string() ||
                (!dir->get<std::string>().empty() && dir->get<std::string>() != "." &&
                 !InsideRoot(dir->get<std::string>()))) {
                *error = where + ": needs a \"dir\" relative to the asset root";
                return false;
            }
            rule.dir = dir->get<std::string>() == "." ? std::string() : dir->get<std::string>();
            if (!ReadKind(r, where, rule.kind, error)) return false;
            if (auto ext = r.find("ext"); ext != r.end()) {
                if (!ext->is_array()) {
                    *error = where + ": \"ext\" must be an array of endings such as \".png\"";
                    return false;
                }
                for (const auto& e : *ext) {
                    if (!e.is_string() || e.get<std::string>().empty()) {
                        *error = where + ": \"ext\" must be an array of endings such as \".png\"";
                        return false;
                    }
                    rule.ext.push_back(e.get<std::string>());
                }
            }
            out.folders.push_back(std::move(rule));
        }
        // Resolve takes the first rule that matches, so "Textures/UI/" has to come before
        // "Textures/". The stable sort keeps the manifest's order among prefixes of equal length.
        std::stable_sort(out.folders.begin(), out.folders.end(),
                         [](const FolderRule& a, const FolderRule& b) {
                             return a.prefix.size() > b.prefix.size();
                         });
    }
    return true;
}

// Where a key's file may be: the entry's file, or one path per extension of a folder rule.
struct Location {
    // Stays Any for a key that resolved to nothing; otherwise it is the kind given by the
    // manifest, known before a file is touched.
    AssetKind kind = AssetKind::Any;
    std::vector<std::string> candidates;
};

// --- Decoding (any thread, except that fonts are only located here) ---

struct Decoded {
    bool ok = false;
    // Set when no candidate is a file. Settle logs that as a warning, and a file that exists but
    // cannot be used as an error.
    bool missing = false;
    std::string file;
    std::string problem;
    std::shared_ptr<const std::string> text;
    std::shared_ptr<const ObjectTemplate> objectTemplate;
    std::shared_ptr<Texture> texture;
    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<AudioClip> sound;
};

// The length test comes first, so an offset at or past the end gives false instead of reading out
// of bounds. Tags are measured with strlen and so cannot contain a NUL.
bool HasTag(const std::string& b, std::size_t at, const char* tag) {
    std::size_t n = std::strlen(tag);
    return b.size() >= at + n && std::memcmp(b.data() + at, tag, n) == 0;
}

// Sounds are decoded for the mixer only once audio is open, so check them here: a WAV must
// parse; an OGG must carry Vorbis or Opus in its first packet.
bool CheckSound(const std::string& b, std::string* problem) {
    if (HasTag(b, 0, "RIFF") && HasTag(b, 8, "WAVE")) {
        // The RWops reads straight from b without copying it. The 1 passed to the loader makes it
        // close the RWops on failure as well, and the decoded samples serve only as proof that the
        // data parses.
        SDL_RWops* rw = SDL_RWFromConstMem(b.data(), static_cast<int>(b.size()));
        SDL_AudioSpec spec;
        Uint8* samples = nullptr;
        Uint32 length = 0;
        if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &samples, &length)) {
            *problem = std::string("invalid WAV data: ") + SDL_GetError();
            return false;
        }
        SDL_FreeWAV(samples);
        return true;
    }
    if (HasTag(b, 0, "OggS")) {
        // First page: 27-byte header, then the segment table, then the first packet.
        std::size_t packet = b.size() > 26 ? 27 + static_cast<unsigned char>(b[26]) : b.size();
        if (HasTag(b, packet, "\x01vorbis") || HasTag(b, packet, "OpusHead")) return true;
        *problem = "OGG stream holds neither Vorbis nor Opus";
        return false;
    }
    *problem = "not a WAV or OGG sound";
    return false;
}

// Runs on the worker for Load and on the calling thread for LoadNow, so it works from its
// arguments alone and reports failures in the result without logging or touching the cache.
Decoded Decode(const std::string& key, const Location& where) {
    Decoded d;
    std::error_code ec;
    // The first file that exists is final: if it turns out to be broken, later candidates are not
    // tried. With extensions ".png" and ".jpg", a bad PNG hides a good JPG.
    for (const std::string& c : where.candidates)
        if (std::filesystem::is_regular_file(c, ec)) {
            d.file = c;
            break;
        }
    if (d.file.empty()) {
        d.missing = true;
        for (const std::string& c : where.candidates)
            d.problem += (d.problem.empty() ? "no file " : " or ") + c;
        return d;
    }
    if (where.kind == AssetKind::Font) {  // opened on the main thread: FreeType is not shared
        d.ok = true;
        return d;
    }
    // Exceptions from reading and decoding become an ordinary problem text. On the worker, one
    // that escaped the job would terminate the process.
    try {
        std::string bytes;
        if (!ReadFile(d.file, bytes)) {
            d.problem = "cannot read file";
            return d;
        }
        switch (where.kind) {
            case AssetKind::Text:
                d.text = std::make_shared<const std::string>(std::move(bytes));
                break;
            case AssetKind::Template:
                d.objectTemplate = ObjectTemplate::Parse(bytes, key, &d.problem);
                if (!d.objectTemplate) return d;
                break;
            case AssetKind::Image:
                d.texture = Texture::FromMemory(bytes.data(), bytes.size(), key, &d.problem);
                if (!d.texture) return d;
                // An image fills both fields, and the sprite is built on the same texture. Key
                // "Textures/ball_s_1" names it "ball_s_1".
                d.sprite = Sprite::WholeTexture(d.texture, LastSegment(key));
                break;
            case AssetKind::Sound:
                if (!CheckSound(bytes, &d.problem)) return d;
                d.sound = std::make_shared<AudioClip>(
                    std::vector<unsigned char>(bytes.begin(), bytes.end()), key);
                break;
            case AssetKind::Font:
            case AssetKind::Any:
                break;
        }
        d.ok = true;
    } catch (const std::exception& e) {
        d.problem = e.what();
    }
    return d;
}

// Starts the font library on first need, then opens the file once merely to prove that it is a
// usable font. The probe's size has no effect on the result, because Font is given the path and
// not the probe.
std::shared_ptr<Font> OpenFont(const std::string& file, const std::string& key,
                               std::string* problem) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        *problem = std::string("font system unavailable: ") + TTF_GetError();
        return nullptr;
    }
    TTF_Font* probe = TTF_OpenFont(file.c_str(), 12);
    if (!probe) {
        *problem = std::string("cannot open font: ") + TTF_GetError();
        return nullptr;
    }
    TTF_CloseFont(probe);
    return std::make_shared<Font>(file, key);
}

// --- Worker ---

// The store's work for one engine: a worker thread started on the first asynchronous load and
// joined when that engine shuts down.
struct Session {
    // Not owned. It is used under the mutex and only while stopping is false, and Stop completes
    // before the engine's queue is destroyed.
    Engine* engine = nullptr;
    // Guards jobs, busy, stopping, posted and the starting of the worker.
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> jobs;
    // True while a job taken off the queue is running. Without it WaitIdle would see an empty
    // queue and return while the last asset was still being decoded.
    bool busy = false;
    // Goes from false to true once and is not reset; Bind makes a new session instead of reviving
    // a stopped one.
    bool stopping = false;
    std::uint64_t posted = 0;
    std::thread worker;

    void Enqueue(std::function<void()> job) {
        {
            std::lock_guard lock(mutex);
            if (stopping) return;
            jobs.push_back(std::move(job));
            // Started under the lock, after the stopping test, so Stop cannot miss a thread that
            // is just being created.
            if (!worker.joinable()) worker = std::thread([this] { Run(); });
        }
        wake.notify_one();
    }

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            // Stopping wins over jobs still in the queue: they are dropped, not finished.
            if (stopping) break;
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            busy = true;
            // Decoding runs unlocked, so the main thread can go on queueing, and PostToMain,
            // called from inside the job, can take this same non-recursive mutex.
            lock.unlock();
            job();
            // Destroys the job's captures, among them a share of the cache entry, while the lock
            // is free and before the session reports itself idle.
            job = nullptr;
            lock.lock();
            busy = false;
            if (jobs.empty()) idle.notify_all();
        }
        // Releases a WaitIdle caller when the loop ends through Stop.
        idle.notify_all();
        lock.unlock();
        // SDL keeps error text per thread and frees it only for its own threads.
        SDL_TLSCleanup();
    }

    // Worker side. Held under the lock so that once Stop has begun nothing reaches the queue.
    // Numbered in posting order (one worker, jobs in order), so a replay can put each answer
    // into the frame the recorded run had it in.
    void PostToMain(std::function<void()> fn) {
        std::lock_guard lock(mutex);
        if (!stopping)
            replay::Tape::Hold(engine->GetMainThreadQueue(), "asset", posted++, std::move(fn));
    }

    // Each job posts its answer before it returns, so once this wakes normally the answers are in
    // the engine's queue, though their callbacks have not run. Stopping also ends the wait, since
    // dropped jobs would leave nothing to signal it.
    void WaitIdle() {
        std::unique_lock lock(mutex);
        idle.wait(lock, [this] { return stopping || (jobs.empty() && !busy); });
    }

    void Stop() {
        // Declared outside the locked block so that the unrun jobs are destroyed after the lock is
        // released and the worker has been joined.
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard lock(mutex);
            stopping = true;
            dropped.swap(jobs);
        }
        wake.notify_all();
        idle.notify_all();
        // The lock must be free here: a job still running may be about to enter PostToMain, and
        // joining while holding the mutex would deadlock. A second call finds nothing to join.
        if (worker.joinable()) worker.join();
    }
};

// One key's answer, shared by the cache, the worker's job and posted deliveries. The state leaves
// Loading once, for Ready or Failed, and result has meaning only after that.
struct Entry {
    enum class State { Loading, Ready, Failed };
    State state = State::Loading;
    // Set when a job has been enqueued, so further requests for the same key join waiting instead
    // of decoding the file again.
    bool queued = false;
    std::string key;
    Location location;
    AssetResult result;
    // Callbacks owed by the worker's job. They stay here even if LoadNow settles the entry first,
    // until Complete collects them.
    std::vector<AssetStore::Callback> waiting;
};

AssetResult NotFound(const std::string& key, AssetKind kind, std::string detail) {
    AssetResult r;
    r.key = key;
    r.kind = kind;
    r.error = kNotFound;
    r.detail = std::move(detail);
    return r;
}

}  // namespace

struct AssetStore::Impl {
    std::string root;
    bool rootSet = false;
    Manifest manifest;
    // Holds failed and loading entries as well as ready ones, so being present does not mean being
    // loaded.
    std::unordered_map<std::string, std::shared_ptr<Entry>> cache;
    std::shared_ptr<Session> session;
    // Asynchronous requests accepted by Load whose callback is still owed; LoadNow does not count.
    std::size_t pending = 0;

    // SetRoot marks the root as set even when its manifest is bad, so a failed default is not read
    // and reported again at every lookup.
    void EnsureRoot(AssetStore& store) {
        if (!rootSet) store.SetRoot(DefaultRoot());
    }

    // An exact entry beats the folder rules. Among those the first match decides alone: if its
    // files are absent, a shorter prefix is not tried.
    std::optional<Location> Resolve(const std::string& key) const {
        if (!InsideRoot(key)) return std::nullopt;
        if (auto it = manifest.entries.find(key); it != manifest.entries.end())
            return Location{it->second.kind, {Join(root, it->second.file)}};
        for (const FolderRule& rule : manifest.folders) {
            // The rest of the key must not be empty, so a key equal to the prefix does not match.
            // A nonzero compare means that the key starts differently.
            if (key.size() <= rule.prefix.size() || key.compare(0, rule.prefix.size(), rule.prefix))
                continue;
            // With root "assets", prefix "Textures/", dir "img" and ext ".png", the key
            // "Textures/ball_s_1" leaves "ball_s_1" and gives "assets/img/ball_s_1.png".
            std::string base = Join(Join(root, rule.dir), key.substr(rule.prefix.size()));
            Location loc{rule.kind, {}};
            if (rule.ext.empty()) loc.candidates.push_back(base);
            for (const std::string& e : rule.ext) loc.candidates.push_back(base + e);
            return loc;
        }
        return std::nullopt;
    }

    // The session of the running engine, made on first use; nullptr without an engine.
    Session* Bind() {
        Engine* e = Engine::TryCurrent();
        if (!e) return nullptr;
        // Reused while the same engine runs. For another engine a new session takes its place, and
        // the old one lives on in its own guard until that engine goes.
        if (session && session->engine == e && !session->stopping) return session.get();
        session = std::make_shared<Session>();
        session->engine = e;
        // The engine has no shutdown signal of its own; its hooks are destroyed with it, so a
        // guard captured by a hook ends the session then, before the engine's queue goes.
        struct Guard {
            Guard(Impl* i, std::shared_ptr<Session> s) : impl(i), session(std::move(s)) {}
            Guard(const Guard&) = delete;
            Guard& operator=(const Guard&) = delete;
            ~Guard() { impl->EndSession(session); }
            Impl* impl;
            std::shared_ptr<Session> session;
        };
        // Copies of the hook share this one guard, so the session ends once, when the last copy is
        // destroyed. The hook's body is empty because holding the guard is its whole purpose.
        auto guard = std::make_shared<Guard>(this, session);
        e->AddHook(Engine::Phase::Input, [guard](float) {});
        return session.get();
    }

    void EndSession(const std::shared_ptr<Session>& s) {
        // Joins the worker before any shared state is cleared. If Bind has meanwhile moved to
        // another engine, the cache now serves that session and is left alone.
        s->Stop();
        if (session != s) return;
        session.reset();
        // Answers still owed belonged to the dead engine; they are dropped with its queue.
        cache.clear();
        pending = 0;
    }

    // Finds or creates the entry for a key. A key that resolves gives a Loading entry which the
    // caller must get decoded; one that does not is cached as Failed, so its warning is logged
    // once until the cache is cleared.
    std::shared_ptr<Entry> Acquire(const std::string& key) {
        if (auto it = cache.find(key); it != cache.end()) return it->second;
        auto e = std::make_shared<Entry>();
        e->key = key;
        if (auto loc = Resolve(key)) {
            e->location = std::move(*loc);
        } else {
            e->state = Entry::State::Failed;
            std::string why = InsideRoot(key) ? "no manifest entry or folder rule for it"
                                              : "not a key inside the asset root";
            e->result = NotFound(key, AssetKind::Any, why);
            Log::Warning(OneLine(kTag + key + ": not found (" + why + ")"));
        }
        cache[key] = e;
        return e;
    }

    // Main thread: turns what the decoder found into the entry's answer, reporting failures.
    void Settle(Entry& e, const std::string& key, Decoded d) {
        AssetKind kind = e.location.kind;
        std::shared_ptr<Font> font;
        // Decode only located the font file, so its ok is provisional; opening the font here can
        // still turn the answer into a failure.
        if (d.ok && kind == AssetKind::Font) {
            font = OpenFont(d.file, key, &d.problem);
            d.ok = font != nullptr;
        }
        if (!d.ok) {
            e.state = Entry::State::Failed;
            e.result = NotFound(key, kind, d.problem);
            if (d.missing)
                Log::Warning(OneLine(kTag + key + ": not found (" + d.problem + ")"));
            else
                Log::Error(OneLine(kTag + key + " (" + d.file + "): " + d.problem));
            return;
        }
        AssetResult& r = e.result;
        r = AssetResult{};
        r.ok = true;
        r.key = key;
        r.kind = kind;
        r.text = std::move(d.text);
        r.objectTemplate = std::move(d.objectTemplate);
        r.texture = std::move(d.texture);
        r.sprite = std::move(d.sprite);
        r.sound = std::move(d.sound);
        r.font = std::move(font);
        e.state = Entry::State::Ready;
    }

    // Not-found answer when the asset exists but is of another kind than asked.
    std::optional<AssetResult> KindMismatch(const Entry& e, const std::string& key,
                                            AssetKind asked) {
        // The kind comes from the manifest, so a mismatch is found even while the asset is
        // loading. Failed entries pass through, letting the caller see the original cause instead
        // of a complaint about the kind.
        if (asked == AssetKind::Any || e.state == Entry::State::Failed || e.location.kind == asked)
            return std::nullopt;
        std::string why = std::string("is a ") + std::string(AssetKindName(e.location.kind)) +
                          ", not a " + std::string(AssetKindName(asked));
        Log::Error(OneLine(kTag + key + ": " + why));
        return NotFound(key, asked, why);
    }

    void Deliver(const AssetStore::Callback& done, const AssetResult& result) {
        // Counted down before the callback runs, so a callback that asks for Pending no longer
        // finds itself included. The test keeps the unsigned count from wrapping below zero.
        if (pending > 0) --pending;
        if (done) done(result);
    }

    void Complete(const std::shared_ptr<Entry>& e, Decoded d) {
        // A synchronous load may have settled it meanwhile; its answer stands.
        if (e->state == Entry::State::Loading) Settle(*e, e->key, std::move(d));
        std::vector<AssetStore::Callback> waiting;
        // Emptying the list first means the entry, which may stay cached for long, does not keep
        // the answered callbacks and their captures alive.
        waiting.swap(e->waiting);
        for (auto& done : waiting) Deliver(done, e->result);
    }
};

AssetStore& AssetStore::Instance() {
    // Never destroyed: engines (and their shutdown guards) may outlive static destruction.
    static AssetStore* store = new AssetStore();
    return *store;
}

std::string AssetStore::DefaultRoot() {
    return GAME_SOURCE_DIR "/assets";
}

AssetStore::AssetStore() : m_impl(std::make_unique<Impl>()) {}
AssetStore::~AssetStore() = default;

bool AssetStore::SetRoot(const std::string& root) {
    Impl& m = *m_impl;
    // Jobs in flight hold their own entry and a copy of its location, so they still answer, from
    // the paths of the earlier root.
    m.cache.clear();
    m.root = root;
    m.rootSet = true;
    // The old manifest goes before the new one is read, and parsing fills a separate object, so
    // each failure below leaves an empty manifest and not a half-filled one.
    m.manifest = Manifest{};
    const std::string path = Join(root, "manifest.json");
    std::string text, problem;
    Manifest parsed;
    if (!ReadFile(path, text)) {
        problem = "cannot read file";
    } else {
        try {
            if (ParseManifest(text, parsed, &problem)) {
                m.manifest = std::move(parsed);
                return true;
            }
        } catch (const std::exception& e) {
            problem = e.what();
        }
    }
    Log::Error(OneLine(kTag + std::string("manifest (") + path + "): " + problem +
                       "; every key is not found"));
    return false;
}

const std::string& AssetStore::Root() const {
    return m_impl->root;
}

void AssetStore::Load(const std::string& key, AssetKind kind, Callback done) {
    Impl& m = *m_impl;
    m.EnsureRoot(*this);
    // Comes before Acquire so that whatever gets cached already has a session whose end will clear
    // it.
    Session* s = m.Bind();
    if (!s) {
        Log::Error(OneLine(kTag + key + ": load asked with no running engine; dropped"));
        return;
    }
    // Counted once here; each path below, whether mismatch, settled or waiting, leads to exactly
    // one Deliver, which counts it down.
    ++m.pending;
    std::shared_ptr<Entry> e = m.Acquire(key);
    MainThreadQueue& queue = s->engine->GetMainThreadQueue();
    Impl* impl = &m;
    if (auto mismatch = m.KindMismatch(*e, key, kind)) {
        queue.Post(
            [impl, done = std::move(done), r = std::move(*mismatch)] { impl->Deliver(done, r); });
        return;
    }
    if (e->state != Entry::State::Loading) {
        // Even a cached answer goes through the queue, so the callback does not run inside Load.
        // Holding the entry keeps its result alive if the cache is cleared before the delivery.
        queue.Post([impl, done = std::move(done), e] { impl->Deliver(done, e->result); });
        return;
    }
    e->waiting.push_back(std::move(done));
    if (e->queued) return;
    e->queued = true;
    // Decoders lazily initialise their formats; do it here, before a worker races for it.
    static std::once_flag imageInit;
    std::call_once(imageInit, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
    // The worker gets copies of the key and location and merely carries the entry back, leaving
    // its fields to the main thread. The raw session pointer stays valid because Stop joins the
    // worker before the guard lets the session go.
    s->Enqueue([s, impl, e, key, where = e->location] {
        Decoded d = Decode(key, where);
        s->PostToMain([impl, e, d = std::move(d)]() mutable { impl->Complete(e, std::move(d)); });
    });
}

AssetResult AssetStore::LoadNow(const std::string& key, AssetKind kind) {
    Impl& m = *m_impl;
    m.EnsureRoot(*this);
    // The result is ignored because this path works without an engine too. With one, binding makes
    // sure the cached asset is dropped when that engine ends.
    m.Bind();
    std::shared_ptr<Entry> e = m.Acquire(key);
    if (auto mismatch = m.KindMismatch(*e, key, kind)) return *mismatch;
    // Callbacks already waiting on a worker load are answered when that load comes back.
    if (e->state == Entry::State::Loading) m.Settle(*e, key, Decode(key, e->location));
    return e->result;
}

bool AssetStore::IsCached(const std::string& key) const {
    auto it = m_impl->cache.find(key);
    return it != m_impl->cache.end() && it->second->state == Entry::State::Ready;
}

std::size_t AssetStore::Pending() const {
    return m_impl->pending;
}

void AssetStore::WaitIdle() {
    // Without a session no worker exists, so there is nothing to wait for and the call returns at
    // once.
    if (m_impl->session) m_impl->session->WaitIdle();
}

void AssetStore::ClearCache() {
    // Failures are forgotten too, so a key that was not found is tried again. A key still in
    // flight gets a new entry and a second job if it is asked for again.
    m_impl->cache.clear();
}

}  // namespace engine
