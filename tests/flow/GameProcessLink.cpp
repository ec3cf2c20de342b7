// The app tests' helper for running the game binary, built into this test program too.
#include "app/GameProcess.cpp"  // NOLINT(bugprone-suspicious-include)
