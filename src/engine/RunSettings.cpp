/*
 * Holds one process-wide settings value: Set replaces it whole, and Current returns a reference to
 * it.
 */
#include "engine/RunSettings.h"

#include <utility>

namespace engine {

namespace {
RunSettings g_settings;
}  // namespace

const RunSettings& RunSettings::Current() {
    return g_settings;
}
void RunSettings::Set(RunSettings settings) {
    g_settings = std::move(settings);
}

}  // namespace engine
