#pragma once
// Whether the privacy-consent popup may open. Reads the profile and the country found at start.
#include "framework/MnSingleton.h"

class GDPRManager : public MnSingleton<GDPRManager> {
public:
    // False once the player has consented (the profile's gdpr is non-zero); else true for the
    // countries "KR" and "Unknown", else whether the country is in the consent region.
    bool CanGDPRPopupOpen() const;

    void Kel_OnAwake() override { DontDestroyOnLoad(); }
};
