#pragma once
// Connects leaving and coming back to the layers that ask for it through hooks: the root
// object's start order (the notification manager) and the offline earnings (the pause time of
// the last completed resume). Only these slots are set; whatever other layers installed in the
// same hook tables stays. Call once at start-up, before the root object is made; calling again
// is harmless.
void InstallPauseHooks();
