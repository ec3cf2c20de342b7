#include "flow/PauseSetup.h"

#include <optional>
#include <utility>

#include "battle/BattleInfo.h"
#include "flow/MainFrame.h"
#include "services/NotificationManager.h"
#include "services/OfflineGetCoinManager.h"

void InstallPauseHooks() {
    MainFrame::ManagerHooks hooks = MainFrame::GetManagerHooks();
    hooks.NotificationManager = [] { NotificationManager::CreateInstance(); };
    MainFrame::SetManagerHooks(std::move(hooks));

    // A completed resume is counted once: the first earnings check after it takes the pause
    // time and clears the mark.
    OfflineGetCoinManager::SetPauseReferenceSource([]() -> std::optional<DateTime> {
        MainFrame* frame = MainFrame::ExistingInstance();
        if (!frame || !frame->isPaused) return std::nullopt;
        frame->isPaused = false;
        const DateTime paused = BattleInfo::Current().userPauseDateTime;
        if (paused == DateTime{}) return std::nullopt;
        return paused;
    });
}
