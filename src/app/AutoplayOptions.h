#pragma once
// The command line of the playing agent (`game --autoplay [POLICY]` and its companions).
#include <CLI/CLI.hpp>
#include <string>

#include "autoplay/Agent.h"

namespace app {

struct AutoplayOptions {
    bool enabled = false;
    autoplay::AgentSettings agent;
    std::string start;     // "L:B:P:C[:G]", checked by FinishAutoplayOptions
    std::string attempts;  // whole number, checked by CLI
};

void AddAutoplayOptions(CLI::App& cli, AutoplayOptions& options);
// After parsing: fills the agent's settings; false with a one-line reason on bad input.
bool FinishAutoplayOptions(AutoplayOptions& options, std::string* error);

}  // namespace app
