// The layers of src/ as the sources state them: every #include of a project header names a
// folder at the same layer or below. The build refuses most upward includes already (each
// library sees only its own and lower folders); this reads the text, so it also catches what
// the compiler would find by another path ("../flow/X.h", a folder missing from the table).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The order from the bottom. A folder may include its own layer and the layers below it;
// backend/core (the hosted backend's core the stand-ins embed) sits with the stand-ins. The
// HTTP server and the balance simulator stand apart: they include only themselves.
constexpr int kApart = -1;
const std::map<std::string, int> kLayers = {
    {"engine", 0},   {"sdk", 1},       {"backend", 1}, {"framework", 2},   {"data", 3},
    {"services", 4}, {"analytics", 4}, {"ads", 5},     {"battle", 5},      {"screens", 5},
    {"flow", 5},     {"autoplay", 5},  {"app", 6},     {"server", kApart}, {"balance", kApart},
};

bool MayInclude(const std::string& from, const std::string& to) {
    if (from == to) return true;
    if (!kLayers.count(to)) return false;
    const int a = kLayers.at(from);
    const int b = kLayers.at(to);
    return a != kApart && b != kApart && b <= a;
}

struct Include {
    std::string file;  // relative to src/
    int line = 0;
    std::string from;  // the including file's folder
    std::string to;    // the included header's folder
};

// The folder an include names (of src/, or of the repository for a file outside src/), or none
// for a header outside the project (a system or library header found through the include path).
std::optional<std::string> IncludedFolder(const fs::path& src, const fs::path& file,
                                          const std::string& name) {
    const fs::path relative = fs::path(name).lexically_normal();
    // Found beside the including file first, as the compiler looks.
    const fs::path beside = (file.parent_path() / name).lexically_normal();
    if (fs::exists(beside)) {
        const fs::path inSrc = beside.lexically_relative(src);
        if (*inSrc.begin() != "..") return inSrc.begin()->string();
        return beside.lexically_relative(src.parent_path()).begin()->string();
    }
    const std::string first = relative.begin()->string();
    if (kLayers.count(first)) return first;
    return std::nullopt;
}

// Every project include under `src`, with the folders on both sides.
std::vector<Include> ProjectIncludes(const fs::path& src, std::vector<std::string>& unknown) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*["<]([^">]+)[">])");
    std::vector<Include> includes;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        const fs::path rel = entry.path().lexically_relative(src);
        const std::string from = rel.begin()->string();
        if (!kLayers.count(from)) {
            unknown.push_back(rel.string());
            continue;
        }
        std::ifstream in(entry.path());
        std::string text;
        int number = 0;
        while (std::getline(in, text)) {
            ++number;
            std::smatch m;
            if (!std::regex_search(text, m, kInclude)) continue;
            if (auto to = IncludedFolder(src, entry.path(), m[1].str()))
                includes.push_back({rel.string(), number, from, *to});
        }
    }
    return includes;
}

// One line per include against the order and one per source in a folder the table lacks,
// sorted.
std::string Violations(const fs::path& src) {
    std::vector<std::string> unknown;
    std::set<std::string> lines;
    for (const Include& inc : ProjectIncludes(src, unknown))
        if (!MayInclude(inc.from, inc.to))
            lines.insert(inc.file + ":" + std::to_string(inc.line) + ": " + inc.from +
                         " may not include " + inc.to);
    for (const std::string& file : unknown) lines.insert(file + ": its folder has no layer");
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

TEST(Layers, EveryIncludeOfTheSourcesFollowsTheOrder) {
    const fs::path src = fs::path(GAME_SOURCE_DIR) / "src";
    std::vector<std::string> unknown;
    const std::vector<Include> includes = ProjectIncludes(src, unknown);
    // Reading nothing would pass anything.
    ASSERT_GT(includes.size(), 1000u);

    // Which folders each folder includes, to read in the report when one is wrong.
    std::map<std::string, std::set<std::string>> seen;
    for (const Include& inc : includes) seen[inc.from].insert(inc.to);
    std::ostringstream listing;
    for (const auto& [from, tos] : seen) {
        listing << from << ":";
        for (const std::string& to : tos) listing << " " << to;
        listing << "\n";
    }
    EXPECT_EQ(Violations(src), "") << listing.str();
    EXPECT_TRUE(seen["data"].count("framework")) << listing.str();
}

TEST(Layers, UpwardRelativeAndUnknownIncludesAreReported) {
    test_support::TempDir dir;
    const fs::path src = dir.path() / "src";
    Write(src / "services/Database.h", "#pragma once\n");
    Write(src / "flow/MainFrame.h", "#pragma once\n");
    Write(src / "data/Local.h", "#pragma once\n");
    Write(src / "data/Profile.cpp",
          "#include \"data/Local.h\"\n"
          "#include \"Local.h\"\n"
          "#include <vector>\n"
          "#include \"engine/Trace.h\"\n"
          "  #  include \"services/Database.h\"\n"
          "#include \"../flow/MainFrame.h\"\n");
    Write(src / "engine/Prefs.cpp", "#include \"sdk/backend/Database.h\"\n");
    Write(src / "server/Http.cpp", "#include \"engine/Trace.h\"\n");
    Write(src / "flow/Start.cpp", "#include \"server/HttpServer.h\"\n#include \"data/Local.h\"\n");
    Write(src / "gadgets/Gadget.cpp", "#include \"engine/Trace.h\"\n");
    Write(dir.path() / "tests/Helper.h", "#pragma once\n");
    Write(src / "app/Main.cpp",
          "#include \"flow/MainFrame.h\"\n#include \"../../tests/Helper.h\"\n");

    EXPECT_EQ(Violations(src),
              "app/Main.cpp:2: app may not include tests\n"
              "data/Profile.cpp:5: data may not include services\n"
              "data/Profile.cpp:6: data may not include flow\n"
              "engine/Prefs.cpp:1: engine may not include sdk\n"
              "flow/Start.cpp:1: flow may not include server\n"
              "gadgets/Gadget.cpp: its folder has no layer\n"
              "server/Http.cpp:1: server may not include engine\n");
}

}  // namespace
