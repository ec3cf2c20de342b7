#pragma once
// Connects the ads to the layers that ask for them through hooks: the root object's start
// order (the game's ad manager and the unit manager), the scene flow (set-up at the intro, the
// lobby's banner, the interstitial at the end of a level), the pause screen (hiding the
// banners) and the screens' rewarded videos. Only these slots are set; whatever other layers
// installed in the same hook tables stays. Call once at start-up, before the root object is
// made; calling again is harmless.
void InstallAdsHooks();
