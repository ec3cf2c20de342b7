#pragma once
// The backdrop shown together with the result popups: on while shown, off when hidden. Any
// data it is shown with is ignored.
#include "screens/UIBase.h"

class UIBlur : public UIBase {};
