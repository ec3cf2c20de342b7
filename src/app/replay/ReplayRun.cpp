#include "app/replay/ReplayRun.h"

#include <SDL.h>
#include <box2d/box2d.h>
#include <fmt/format.h>
#include <sodium.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "app/replay/CrashReport.h"
#include "data/GameInfo.h"
#include "engine/Engine.h"
#include "engine/Physics2D.h"
#include "engine/Trace.h"
#include "engine/assets/AssetStore.h"
#include "engine/replay/Tape.h"

namespace app {

namespace fs = std::filesystem;
using engine::replay::Tape;

namespace {

// 2: the backend client's answers and the ad network's are on the tape, and the header names
// the backend server.
constexpr int kFormatVersion = 2;

// Read by the game or the services below it; a replay sets them as the recorded run had them.
constexpr const char* kEnvironment[] = {
    "LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE", "TZ", "ADS_FILL", "IDENTITY_STANDIN_EMAIL"};

// What in the data folder is no part of the game's state: the local game-service's store,
// earlier crash reports, the folder's lock, and the embedded backend server's store and keys (a
// replay answers from its tape instead; its signing key and the operators' credential must not
// travel with a bug report).
bool SkippedInSnapshot(const fs::path& relative) {
    const std::string top = relative.begin()->string();
    const std::string path = relative.generic_string();
    return top == "game-service" || top == "crash" || relative == ".lock" ||
           path.rfind("backend/server.", 0) == 0 || path == "backend/admin.key";
}

int Refuse(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "game: replay %s: %s\n", path.c_str(), why.c_str());
    return 2;
}

std::string Base64(const std::string& bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::optional<std::string> FromBase64(const std::string& text) {
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    out.resize(length);
    return out;
}

std::optional<std::string> ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Plain or gzip-compressed: zlib reads both.
std::optional<std::string> ReadReplay(const std::string& path) {
    gzFile in = gzopen(path.c_str(), "rb");
    if (!in) return std::nullopt;
    std::string text;
    char buf[1 << 16];
    int n = 0;
    while ((n = gzread(in, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    int err = 0;
    gzerror(in, &err);
    gzclose(in);
    if (n < 0 || (err != Z_OK && err != Z_STREAM_END)) return std::nullopt;
    return text;
}

bool WriteReplay(const std::string& path, const std::string& text) {
    const std::string temp = path + ".part";
    gzFile out = gzopen(temp.c_str(), "wb6");
    if (!out) return false;
    bool ok = true;
    for (std::size_t at = 0; ok && at < text.size();) {
        const unsigned piece =
            static_cast<unsigned>(std::min<std::size_t>(text.size() - at, 1 << 20));
        ok = gzwrite(out, text.data() + at, piece) == static_cast<int>(piece);
        at += piece;
    }
    ok = gzclose(out) == Z_OK && ok;
    std::error_code ec;
    if (ok) fs::rename(temp, path, ec);
    if (!ok || ec) fs::remove(temp, ec);
    return ok && !ec;
}

// The zone the local clock shows: TZ when set, else the system's zone file's name.
std::string LocalZone() {
    if (const char* tz = std::getenv("TZ")) return tz;
    std::error_code ec;
    const fs::path target = fs::read_symlink("/etc/localtime", ec);
    if (ec) return {};
    const std::string text = target.string();
    const auto at = text.find("zoneinfo/");
    return at == std::string::npos ? std::string() : text.substr(at + 9);
}

std::string Hex(const unsigned char* bytes, std::size_t size) {
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, size);
    out.pop_back();
    return out;
}

}  // namespace

ReplayRun::~ReplayRun() {
    Tape::Stop();
    if (!m_tempDataDir.empty()) {
        std::error_code ec;
        fs::remove_all(m_tempDataDir, ec);
    }
}

std::string ReplayRun::ContentHash(const std::string& assetsDir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(assetsDir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, 16);
    std::vector<char> buf(1 << 16);
    for (const fs::path& file : files) {
        const std::string name = fs::relative(file, assetsDir).generic_string();
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(name.c_str()),
                                  name.size() + 1);
        std::ifstream in(file, std::ios::binary);
        while (in) {
            in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
            crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(buf.data()),
                                      static_cast<unsigned long long>(in.gcount()));
        }
    }
    unsigned char out[16];
    crypto_generichash_final(&state, out, sizeof out);
    return Hex(out, sizeof out);
}

std::optional<int> ReplayRun::Prepare(const AppOptions& given) {
    m_options = given;
    if (sodium_init() < 0) {
        std::fprintf(stderr, "game: libsodium failed to start\n");
        return 1;
    }
    if (!given.replayPath.empty()) return PrepareReplay(given);
    return PrepareRecording(given);
}

std::optional<int> ReplayRun::PrepareRecording(const AppOptions& given) {
    m_recordPath = given.recordPath;
    if (!m_recordPath.empty()) {
        // Refused at once, like a trace file: finding out at the end would lose the run. The
        // probe neither empties an earlier replay nor leaves a file behind, since a later check
        // may still refuse the run; the replay itself is written whole at the end.
        std::error_code ec;
        const bool existed = std::filesystem::exists(m_recordPath, ec);
        const bool writable = std::ofstream(m_recordPath, std::ios::binary | std::ios::app).good();
        if (!existed) std::filesystem::remove(m_recordPath, ec);
        if (!writable) {
            std::fprintf(stderr, "game: cannot write the replay '%s'\n", m_recordPath.c_str());
            return 2;
        }
    }
    const std::string assetsDir =
        given.assetsDir.empty() ? engine::AssetStore::DefaultRoot() : given.assetsDir;
    nlohmann::ordered_json env = nlohmann::ordered_json::object();
    for (const char* name : kEnvironment)
        if (const char* value = std::getenv(name)) env[name] = value;
    if (!env.contains("TZ")) env["TZ"] = LocalZone();
    // A window run's random seed is drawn here, so the header can carry it.
    m_options = given;
    if (!m_options.seed) m_options.seed = given.headless ? 0 : std::random_device{}();
    nlohmann::ordered_json header = {
        {"replay", kFormatVersion},          {"game", GAME_VERSION},
        {"content", ContentHash(assetsDir)}, {"seed", *m_options.seed},
        {"width", given.windowWidth},        {"height", given.windowHeight},
        {"offline", given.offline},          {"serviceUrl", given.serviceUrl},
        {"backendUrl", given.backendUrl},    {"env", env}};
    Tape::InstallEntropySource();
    Tape::StartRecording(header.dump());

    // The data folder as this run finds it: what the recorded run started from.
    std::error_code ec;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(given.dataDir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path relative = fs::relative(it->path(), given.dataDir);
        if (it->is_directory() && SkippedInSnapshot(relative)) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || SkippedInSnapshot(relative)) continue;
        const fs::path absolute = fs::absolute(it->path());
        auto same = [&](const std::string& p) {
            std::error_code e;
            return !p.empty() && fs::equivalent(absolute, p, e);
        };
        if (same(given.recordPath) || same(given.tracePath)) continue;
        files.push_back(relative);
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& relative : files) {
        auto bytes = ReadWhole(fs::path(given.dataDir) / relative);
        if (!bytes) continue;
        Tape::AppendLine(
            nlohmann::json{{"file", relative.generic_string()}, {"data", Base64(*bytes)}}.dump());
    }

    return std::nullopt;
}

void ReplayRun::ArmCrashReport() {
    if (m_playing) return;
    // This run's crash report goes into the data folder; the last run's is named once.
    const std::string notice = CrashReport::TakeNotice(m_options.dataDir);
    if (!notice.empty()) std::fprintf(stderr, "game: %s\n", notice.c_str());
    CrashReport::Install(m_options.dataDir);
}

std::optional<int> ReplayRun::PrepareReplay(const AppOptions& given) {
    const std::string& path = given.replayPath;
    const std::optional<std::string> text = ReadReplay(path);
    if (!text) return Refuse(path, "can't be read, or is damaged or truncated");

    // The end line comes last and checks every byte before it.
    std::string_view body(*text);
    if (body.empty() || body.back() != '\n') return Refuse(path, "truncated: no end line");
    const std::size_t lastStart = body.find_last_of('\n', body.size() - 2);
    const std::size_t endAt = lastStart == std::string_view::npos ? 0 : lastStart + 1;
    nlohmann::json end = nlohmann::json::parse(body.substr(endAt), nullptr, false);
    if (!end.is_object() || !end.contains("end") || !end["end"].is_number_unsigned() ||
        !end.contains("check") || !end["check"].is_string())
        return Refuse(path, "truncated: no end line");
    {
        // The check value is made over the recorded lines exactly as the recorder kept them.
        Tape::Stop();
        Tape::StartRecording(std::string(body.substr(0, endAt == 0 ? 0 : endAt - 1)));
        const std::string expected = Tape::EndLine(end["end"].get<std::uint64_t>());
        Tape::Stop();
        if (expected != std::string(body.substr(endAt)))
            return Refuse(path, "damaged: its check value differs");
    }

    std::vector<nlohmann::json> lines;
    std::size_t lineStart = 0;
    while (lineStart < endAt) {
        const std::size_t stop = body.find('\n', lineStart);
        lines.push_back(
            nlohmann::json::parse(body.substr(lineStart, stop - lineStart), nullptr, false));
        if (lines.back().is_discarded())
            return Refuse(path, "damaged: line " + std::to_string(lines.size()) + " is not JSON");
        lineStart = stop + 1;
    }
    if (lines.empty() || !lines[0].is_object() || !lines[0].contains("replay"))
        return Refuse(path, "not a replay");
    const nlohmann::json& header = lines[0];
    try {
        if (header["replay"].get<int>() != kFormatVersion)
            return Refuse(path, "format " + header["replay"].dump() + ", this game reads format " +
                                    std::to_string(kFormatVersion));
        const std::string game = header.at("game").get<std::string>();
        if (game != GAME_VERSION)
            return Refuse(path, "made by game " + game + ", this is game " + GAME_VERSION);
        const std::string assetsDir =
            given.assetsDir.empty() ? engine::AssetStore::DefaultRoot() : given.assetsDir;
        const std::string content = header.at("content").get<std::string>();
        const std::string ours = ContentHash(assetsDir);
        if (content != ours)
            return Refuse(path, "made with other assets and tables (content " + content +
                                    ", this game has " + ours + ")");

        m_options = given;
        m_options.seed = header.at("seed").get<std::uint64_t>();
        m_options.windowWidth = header.at("width").get<int>();
        m_options.windowHeight = header.at("height").get<int>();
        m_options.offline = header.at("offline").get<bool>();
        m_options.serviceUrl = header.at("serviceUrl").get<std::string>();
        // The backend's answers come from the tape; the address only keeps the run's settings.
        m_options.backendUrl = header.at("backendUrl").get<std::string>();
        m_options.scriptPath.clear();
        m_options.autoplay.enabled = false;  // the agent's touches are on the tape
        m_replayFrames = end["end"].get<std::uint64_t>();
        if (!m_options.frames || *m_options.frames > m_replayFrames)
            m_options.frames = m_replayFrames;
        for (const char* name : kEnvironment) unsetenv(name);
        for (const auto& [name, value] : header.at("env").items())
            if (!value.get<std::string>().empty())
                setenv(name.c_str(), value.get<std::string>().c_str(), 1);
        tzset();
    } catch (const nlohmann::json::exception&) {
        return Refuse(path, "damaged: its first line is not a replay header");
    }

    // The recorded data folder, in a folder of its own that goes away with the run.
    std::string temp = (fs::temp_directory_path() / "game-replay-XXXXXX").string();
    if (!mkdtemp(temp.data())) return Refuse(path, "no temporary folder for its data");
    m_tempDataDir = temp;
    m_options.dataDir = temp;
    std::size_t first = 1;
    for (; first < lines.size() && lines[first].contains("file"); ++first) {
        const fs::path relative = lines[first]["file"].get<std::string>();
        auto bytes = FromBase64(lines[first].value("data", std::string()));
        if (!bytes || relative.is_absolute() || relative.empty() ||
            std::find(relative.begin(), relative.end(), "..") != relative.end())
            return Refuse(path,
                          "damaged: line " + std::to_string(first + 1) + " is not a data file");
        const fs::path target = fs::path(temp) / relative;
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        std::ofstream out(target, std::ios::binary);
        out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
        if (!out) return Refuse(path, "can't restore its data into " + temp);
    }
    std::string error;
    Tape::InstallEntropySource();
    if (!Tape::StartPlaying(
            std::vector<nlohmann::json>(lines.begin() + static_cast<long>(first), lines.end()),
            &error))
        return Refuse(path, "damaged: " + error);
    Tape::SetLastFrame(*m_options.frames);
    m_playing = true;
    return std::nullopt;
}

void ReplayRun::Begin(engine::Engine& engine) {
    if (m_playing) {
        // The recorded screen (a window's drawable may differ from its size).
        Tape::ApplyInputs();
        engine.AddHook(engine::Engine::Phase::Input, [&engine](float) {
            // Watching in a window: closing it ends the replay; other input is the tape's.
            SDL_Event e;
            while (SDL_PollEvent(&e))
                if (e.type == SDL_QUIT) engine.RequestQuit();
            if (Tape::Diverged()) engine.RequestQuit();
        });
        return;
    }
    if (!Tape::Recording()) return;
    Tape::AppendLine(fmt::format(R"({{"f":0,"in":"size","x":{},"y":{}}})", engine.ScreenWidth(),
                                 engine.ScreenHeight()));
}

std::string ReplayRun::PhysicsDigest(engine::Engine& engine) {
    // Every body's exact state, in the world's order (creation order, the same in every replay).
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, 16);
    for (const b2Body* b = engine.GetPhysics().World().GetBodyList(); b; b = b->GetNext()) {
        const float values[] = {
            b->GetPosition().x,         b->GetPosition().y,          b->GetAngle(),
            b->GetLinearVelocity().x,   b->GetLinearVelocity().y,    b->GetAngularVelocity(),
            b->IsAwake() ? 1.0f : 0.0f, b->IsEnabled() ? 1.0f : 0.0f};
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(values),
                                  sizeof values);
    }
    unsigned char out[16];
    crypto_generichash_final(&state, out, sizeof out);
    return Hex(out, sizeof out);
}

std::string ReplayRun::GameDigest(engine::Engine& engine) {
    // The saved profile, the generator's state (every draw so far) and the clocks.
    // The generator by its next 624 draws from a copy, which fix its whole state: its text form
    // differs between standard libraries.
    std::ostringstream text;
    text << GameInfo::account.playerInfo.ToJson() << '\n';
    std::mt19937 rng = engine.Rng();
    for (int i = 0; i < 624; ++i) text << rng() << ' ';
    text << '\n'
         << engine.GetTime().frameCount << ' ' << engine.GetTime().time << ' '
         << engine.GetTime().fixedTime;
    const std::string s = text.str();
    unsigned char out[16];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(s.data()), s.size(),
                       nullptr, 0);
    return Hex(out, sizeof out);
}

int ReplayRun::End(engine::Engine& engine, int status) {
    // Recorded and replayed runs end with it, so the two can be compared in full.
    if (m_playing || !m_recordPath.empty())
        engine::Trace::Emit("digest",
                            {{"physics", PhysicsDigest(engine)}, {"game", GameDigest(engine)}});
    if (m_playing) {
        Tape::CheckAllTaken();
        if (Tape::Diverged()) {
            std::fprintf(stderr, "game: replay %s no longer matches the run at %s\n",
                         m_options.replayPath.c_str(), Tape::DivergedReason().c_str());
            return status ? status : 1;
        }
        return status;
    }
    if (!m_recordPath.empty() && Tape::Recording()) {
        const std::string text = Tape::Lines() + Tape::EndLine(engine.GetTime().frameCount);
        if (!WriteReplay(m_recordPath, text)) {
            std::fprintf(stderr, "game: cannot write the replay '%s'\n", m_recordPath.c_str());
            return status ? status : 1;
        }
    }
    return status;
}

}  // namespace app
