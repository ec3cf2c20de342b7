/*
 * Records each vibration request as a trace event, nothing more.
 */
#include "engine/audio/Haptics.h"

#include "engine/Trace.h"

namespace engine {

void Haptics::Vibrate() {
    Trace::Emit("vibrate");
}

}  // namespace engine
