#pragma once
// Whether the device's screen has a notch or another cut-out that shortens its safe area.
#include "framework/MnSingleton.h"

namespace KelSafety {

class SafetyAreaController : public MnSingleton<SafetyAreaController> {
public:
    void Kel_OnAwake() override;

    // Screens of rate 1.4 or less are never notched; taller ones are when the safe area is
    // not as tall as the display.
    bool IsDeviceHaveNotchArea() const;
};

}  // namespace KelSafety
