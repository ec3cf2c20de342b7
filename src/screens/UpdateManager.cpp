/*
 * Decides whether the installed version is older than the configured one and opens the update
 * popup. CanUpdatePopupOpen makes the decision and ShowUpdatePopup sets the flag that turns later
 * checks false. ShowUpdatePopup does not test anything itself, so callers ask first.
 */
#include "screens/UpdateManager.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include "data/GameInfo.h"
#include "screens/UIManager.h"

namespace {

std::string& InstalledOverride() {
    static std::string version;
    return version;
}

// The numbers of a dotted version; a part that is not all digits counts as 0.
std::vector<std::int64_t> VersionParts(const std::string& version) {
    std::vector<std::int64_t> parts;
    std::int64_t value = 0;
    bool digits = true;
    // The loop goes one step past the end so that the last part is stored too. "1.0.10" gives {1,
    // 0, 10}, "1.2b.3" gives {1, 0, 3}, and an empty string gives {0}.
    for (std::size_t i = 0; i <= version.size(); ++i) {
        if (i == version.size() || version[i] == '.') {
            parts.push_back(digits ? value : 0);
            value = 0;
            digits = true;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(version[i]);
        // Further digits are dropped once the value reaches 1,000,000,000, which keeps it under
        // ten billion and clear of 64-bit overflow.
        if (std::isdigit(c) && value < 1'000'000'000)
            value = value * 10 + (c - '0');
        else if (!std::isdigit(c))
            digits = false;
    }
    return parts;
}

}  // namespace

int UpdateManager::CompareVersions(const std::string& a, const std::string& b) {
    const std::vector<std::int64_t> pa = VersionParts(a), pb = VersionParts(b);
    for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const std::int64_t x = i < pa.size() ? pa[i] : 0;
        const std::int64_t y = i < pb.size() ? pb[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

const std::string& UpdateManager::InstalledVersion() {
    static const std::string build = GAME_VERSION;
    return InstalledOverride().empty() ? build : InstalledOverride();
}

void UpdateManager::SetInstalledVersion(std::string version) {
    InstalledOverride() = std::move(version);
}

bool UpdateManager::CanUpdatePopupOpen() const {
    if (isUpdatePopupOpened) return false;
    const std::string& configured = GameInfo::configInfo.version.androidVersion;
    if (configured.empty()) return false;
    return CompareVersions(InstalledVersion(), configured) < 0;
}

void UpdateManager::ShowUpdatePopup(UIAction OnCompleted) {
    // Set before the screen is shown, so a check made while it opens already answers false.
    isUpdatePopupOpened = true;
    UIManager::Instance()->Update.Show(UICustomData{}, std::move(OnCompleted));
}
