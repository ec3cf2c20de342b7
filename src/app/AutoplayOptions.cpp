/*
 * Declares the playing agent's options and, after the parse, turns their text into agent settings.
 * AddAutoplayOptions binds CLI11 to the fields of one AutoplayOptions, which must stay alive and
 * in place until the parse is over. FinishAutoplayOptions then checks what depends on several
 * options together and converts the start preset and the attempt count.
 */
#include "app/AutoplayOptions.h"

#include <charconv>

namespace app {

void AddAutoplayOptions(CLI::App& cli, AutoplayOptions& options) {
    // The policy may be left out, so its text can't tell whether the option was there; the
    // callback records that in enabled.
    cli.add_option("--autoplay", options.agent.policy,
                   "Let the agent play: standard (default), novice or idle")
        ->type_name("[POLICY]")
        ->expected(0, 1)
        ->default_str("standard")
        ->each([&options](const std::string&) { options.enabled = true; })
        ->trigger_on_parse();
    cli.add_option("--autoplay-buy", options.agent.buy,
                   "How the agent spends coins: cheapest (default), firerate, none")
        ->type_name("RULE");
    cli.add_flag("--autoplay-videos", options.agent.watchVideos,
                 "The agent accepts rewarded videos (it declines them otherwise)");
    cli.add_option("--autoplay-report", options.agent.reportPath,
                   "Write every level attempt and purchase of the agent as JSON lines")
        ->type_name("FILE");
    cli.add_option("--autoplay-start", options.start,
                   "Measurements: a new profile starts at this level, upgrade levels and coins")
        ->type_name("L:B:P:C[:G]");
    cli.add_option("--autoplay-attempts", options.attempts,
                   "Quit after the agent has ended this many level attempts")
        ->type_name("N");
}

// error must point to a string, as it is written without a null check.
bool FinishAutoplayOptions(AutoplayOptions& options, std::string* error) {
    // Detected by value: "--autoplay-buy cheapest" equals the default and so doesn't count as a
    // companion.
    const bool companions = !options.start.empty() || !options.attempts.empty() ||
                            !options.agent.reportPath.empty() || options.agent.watchVideos ||
                            options.agent.buy != "cheapest";
    if (!options.enabled) {
        if (companions) *error = "the --autoplay-* options need --autoplay";
        return !companions;
    }
    if (options.agent.policy.empty()) options.agent.policy = "standard";
    if (!options.start.empty()) {
        // Parsed into a local, so agent.start changes only when the whole preset is good.
        autoplay::StartPreset preset;
        if (!autoplay::ParseStartPreset(options.start, &preset, error)) {
            *error = "--autoplay-start: " + *error;
            return false;
        }
        options.agent.start = preset;
    }
    if (!options.attempts.empty()) {
        int n = 0;
        // A signed parse, so "-2" is read as a number and then refused by n < 1, as is "0". "3x"
        // fails because the end isn't reached, and a number too big for int fails through ec.
        auto [end, ec] = std::from_chars(options.attempts.data(),
                                         options.attempts.data() + options.attempts.size(), n);
        if (ec != std::errc() || end != options.attempts.data() + options.attempts.size() ||
            n < 1) {
            *error =
                "--autoplay-attempts: expected a whole number >= 1, got '" + options.attempts + "'";
            return false;
        }
        options.agent.attempts = n;
    }
    // Runs last, on the completed settings, and only when the agent is enabled.
    return autoplay::ValidateAgentSettings(options.agent, error);
}

}  // namespace app
