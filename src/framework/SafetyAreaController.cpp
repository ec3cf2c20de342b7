/*
 * Works the notch answer out afresh on each call and keeps no state; the rate test comes first and
 * spares the safe-area query.
 */
#include "framework/SafetyAreaController.h"

#include "engine/Input.h"
#include "framework/Kel_Utils.h"

namespace KelSafety {

void SafetyAreaController::Kel_OnAwake() {
    DontDestroyOnLoad();
}

bool SafetyAreaController::IsDeviceHaveNotchArea() const {
    if (Kel_Utils::GetScreenRate() <= 1.4f) return false;
    // Any difference in height counts: a safe area of 2250 on a display of 2340 gives true.
    return engine::Screen::safeArea().height != static_cast<float>(engine::Screen::height());
}

}  // namespace KelSafety
