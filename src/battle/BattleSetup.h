#pragma once
// Connects the battle record, the cannon and its state machine to the layers that ask for them
// through hooks: the root object's start order (the cannon's state machine and the cannon
// manager), the scene flow (loading and finding the cannon, the battle record, the lobby's
// cannon state), the background manager (the background in play), the top bar (level score
// and gauge) and the pause screen (the play's record). Only these slots are set; whatever
// other layers installed in the same hook tables stays. Call once at start-up, before the
// root object is made; calling again is harmless.
void InstallBattleHooks();

// Leaving a level for the lobby from the pause screen: every ball, shadow and coin of the level
// goes back to its pool and the spawners forget the level.
void ResetBattleSpawners();
