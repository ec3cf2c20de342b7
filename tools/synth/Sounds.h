#pragma once
// The sounds the synthesizer writes: each a file name (without ".wav") and the function that
// renders it. Effects end in silence; the tool fades their last milliseconds.
#include <vector>

#include "Dsp.h"

namespace synth {

struct Effect {
    const char* name;
    Buffer (*make)();
};

// The interface's and the result screens' sounds (interface_sounds.cpp).
const std::vector<Effect>& InterfaceSounds();

}  // namespace synth
