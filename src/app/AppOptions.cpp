/*
 * Turns argv into an AppOptions with CLI11, and stops the program early with an exit status when
 * the run can't or needn't start. Flags and paths are bound straight to the struct, while the
 * window size, frame count and seed are first held as text, so the strict parsers here judge them
 * instead of CLI11's conversions. Each validator runs the parser that later yields the value, so
 * after a successful parse the conversions can't fail. The autoplay settings and the data folder
 * come last, because they depend on which options were given.
 */
#include "app/AppOptions.h"

#include <pwd.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace app {

namespace {

// Upper limit for either side of --window-size; it also keeps the later casts to int in range.
constexpr int kMaxWindowSide = 16384;

// Plain decimal only: CLI11's own integer conversion accepts "-1" (wrapping) and octal "010".
bool ParseDecimal(std::string_view text, std::uint64_t& out) {
    if (text.empty()) return false;
    // The unsigned from_chars takes no sign, space or prefix, and "010" reads as 10. Text must be
    // used up to its end: "12x" stops at the x and fails, though out already holds 12 then, so
    // callers use out only on true. A number above 64 bits fails through ec.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Splits at the first x, so "540x960" gives 540 and 960, while "540x960x2" leaves "960x2" for the
// height and fails. width and height are written only on success, which keeps the caller's
// defaults otherwise.
bool ParseWindowSize(std::string_view text, int& width, int& height) {
    auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    std::uint64_t w = 0, h = 0;
    if (!ParseDecimal(text.substr(0, x), w) || !ParseDecimal(text.substr(x + 1), h)) return false;
    // Checked while still 64 bits wide, before the casts could cut a huge number down to a
    // plausible one.
    if (w < 1 || h < 1 || w > kMaxWindowSide || h > kMaxWindowSide) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// CLI11 takes an empty string from a validator as acceptance and any other text as the error
// message.
CLI::Validator DecimalValidator() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            std::uint64_t n = 0;
            return ParseDecimal(value, n)
                       ? ""
                       : "expected a non-negative whole number, got '" + value + "'";
        },
        "");
}

CLI::Validator WindowSizeValidator() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            int w = 0, h = 0;
            return ParseWindowSize(value, w, h)
                       ? ""
                       : "expected WxH with sides 1.." + std::to_string(kMaxWindowSide) +
                             ", got '" + value + "'";
        },
        "");
}

// "http://HOST[:PORT][/PATH]" or https: the only services the game can talk to.
bool IsHttpUrl(std::string_view text) {
    std::string_view rest;
    if (text.substr(0, 7) == "http://")
        rest = text.substr(7);
    else if (text.substr(0, 8) == "https://")
        rest = text.substr(8);
    else
        return false;
    // The authority ends at the first slash, question mark or hash; with none of them, npos makes
    // it the whole rest.
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    const std::size_t colon = authority.rfind(':');
    const bool bracketed = !authority.empty() && authority.front() == '[';  // [::1]:8080
    // The last colon starts the port, except in a bracketed IPv6 address without one: "[::1]" ends
    // in a bracket and is all host, while "[::1]:8080" splits into "[::1]" and "8080".
    const std::string_view host =
        colon == std::string_view::npos || (bracketed && authority.back() == ']')
            ? authority
            : authority.substr(0, colon);
    if (host.empty() || host == "[]") return false;
    // Spaces and control characters are refused anywhere in the URL. The cast keeps bytes above
    // 0x7f from counting as negative, so they pass.
    for (char c : text)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    // The sizes differ only when a colon was split off. "host:" then has an empty port, which
    // ParseDecimal refuses.
    if (host.size() != authority.size()) {
        std::uint64_t port = 0;
        if (!ParseDecimal(authority.substr(colon + 1), port) || port < 1 || port > 65535)
            return false;
    }
    return true;
}

CLI::Validator UrlValidator() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            return IsHttpUrl(value)
                       ? ""
                       : "expected an http:// or https:// URL with a host (and a port 1 to "
                         "65535), got '" +
                             value + "'";
        },
        "");
}

// Keeps an error to the single stderr line the header promises, as a message may span several
// lines.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

std::string DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The XDG rule: a relative XDG_DATA_HOME is invalid and ignored.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/game/";
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) {
        // With HOME unset or empty, the user database is asked. The result points into storage
        // owned by the C library, so it is copied into a string before returning.
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || !home[0]) return {};
    return std::string(home) + "/.local/share/game/";
}

std::optional<int> ParseAppOptions(int argc, char** argv, AppOptions& options) {
    CLI::App cli{"A portrait arcade game: aim the cannon at the bottom, clear the numbered balls.",
                 "game"};
    cli.set_version_flag("--version", std::string("game ") + GAME_VERSION);

    // Empty means the option wasn't given: the validators refuse an empty value.
    std::string windowSize, frames, seed;
    cli.add_option("--window-size", windowSize,
                   "Window size in pixels (default 540x960); the screen size of headless runs")
        ->type_name("WxH")
        ->check(WindowSizeValidator());
    cli.add_flag("--headless", options.headless,
                 "No window: dummy video and audio drivers, simulated clock (1/60 s a frame)");
    cli.add_option("--frames", frames, "Run N frames, then quit")
        ->type_name("N")
        ->check(DecimalValidator());
    cli.add_option("--seed", seed,
                   "Seed of the game's random generator (default: 0 headless, random otherwise)")
        ->type_name("N")
        ->check(DecimalValidator());
    cli.add_option("--data-dir", options.dataDir,
                   "Folder for saved data (default $XDG_DATA_HOME/game/ or ~/.local/share/game/)")
        ->type_name("DIR");
    cli.add_flag("--offline", options.offline, "Report the network as unreachable");
    cli.add_option("--service-url", options.serviceUrl,
                   "Base URL of the game-service (none: requests fail, the game falls back)")
        ->type_name("URL")
        ->check(UrlValidator());
    cli.add_option("--backend-url", options.backendUrl,
                   "Base URL of the game-backend (none: the backend runs inside the game)")
        ->type_name("URL")
        ->check(UrlValidator());
    cli.add_option("--script", options.scriptPath, "Timed pointer and key input (JSON list)")
        ->type_name("FILE");
    cli.add_option("--trace", options.tracePath, "Write what happened as JSON lines to FILE")
        ->type_name("FILE");
    cli.add_flag("--log", options.log, "Print engine diagnostics");
    cli.add_option("--screenshot", options.screenshots,
                   "Write what the screen shows at simulated time T to FILE.png (repeatable)")
        ->type_name("T:FILE.png")
        ->take_all();
    cli.add_option("--assets", options.assetsDir, "Asset folder (default: the game's assets/)")
        ->type_name("DIR");
    // Kept so that --replay can exclude it; giving both is a parse error and ends with status 2.
    auto* record =
        cli.add_option("--record", options.recordPath, "Write the run as a replay to FILE")
            ->type_name("FILE");
    cli.add_option("--replay", options.replayPath,
                   "Play a recorded run back (headless with --headless, else in a window)")
        ->type_name("FILE")
        ->excludes(record);
    // Binds references into options.autoplay, so this has to come before the parse, and
    // FinishAutoplayOptions after it.
    AddAutoplayOptions(cli, options.autoplay);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::Success& e) {
        // CLI::Success derives from CLI::ParseError, so it must be caught first, or --help would
        // be reported as a usage error.
        return cli.exit(e);  // --help or --version, printed on stdout
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "game: %s (see --help)\n", OneLine(e.what()).c_str());
        return 2;
    }

    // The result can be ignored, since WindowSizeValidator has already accepted this text.
    if (!windowSize.empty()) ParseWindowSize(windowSize, options.windowWidth, options.windowHeight);
    options.windowSizeGiven = !windowSize.empty();
    std::uint64_t n = 0;
    // The optionals are set only when the option was given, so "--seed 0" stays distinct from no
    // seed at all.
    if (!frames.empty() && ParseDecimal(frames, n)) options.frames = n;
    if (!seed.empty() && ParseDecimal(seed, n)) options.seed = n;
    if (std::string why; !FinishAutoplayOptions(options.autoplay, &why)) {
        std::fprintf(stderr, "game: %s\n", OneLine(why).c_str());
        return 2;
    }
    // An explicit --data-dir wins; the environment is consulted only when it is empty.
    if (options.dataDir.empty()) {
        options.dataDir = DefaultDataDir();
        if (options.dataDir.empty()) {
            std::fprintf(stderr, "game: no home folder known; pass --data-dir\n");
            return 2;
        }
    }
    return std::nullopt;
}

}  // namespace app
