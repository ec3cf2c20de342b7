#pragma once
// Device vibration. The desktop has no motor: the call only writes {"kind":"vibrate"} to the
// trace, so runs still show when the device would have vibrated. A phone build vibrates here.
namespace engine {

class Haptics {
public:
    // One short vibration.
    static void Vibrate();
};

}  // namespace engine
