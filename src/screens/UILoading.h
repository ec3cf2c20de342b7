#pragma once
// The overlay shown while the game waits for a service or a load: on while shown, off when
// hidden. It covers the screen, so nothing below it takes touches meanwhile.
#include "screens/UIBase.h"

class UILoading : public UIBase {};
