#include "framework/MnDebug.h"
