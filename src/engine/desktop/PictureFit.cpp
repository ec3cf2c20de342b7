#include "engine/desktop/PictureFit.h"

#include <algorithm>
#include <cstdint>

namespace engine {

PixelRect FitPicture(int outW, int outH, int aspectW, int aspectH) {
    outW = std::max(outW, 1);
    outH = std::max(outH, 1);
    if (aspectW <= 0 || aspectH <= 0) return {0, 0, outW, outH};
    // Integer cross-multiplication: no rounding decides which side is the limit.
    const std::int64_t wide = std::int64_t(outW) * aspectH;
    const std::int64_t tall = std::int64_t(outH) * aspectW;
    int w = outW, h = outH;
    if (wide > tall)
        w = static_cast<int>(std::max<std::int64_t>(1, tall / aspectH));  // bars at the sides
    else
        h = static_cast<int>(std::max<std::int64_t>(1, wide / aspectW));  // bars above, below
    return {(outW - w) / 2, (outH - h) / 2, w, h};
}

}  // namespace engine
