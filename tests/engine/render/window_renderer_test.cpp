// Which OpenGL drivers count as drawing on the processor, so a window takes the software
// renderer instead.
#include <gtest/gtest.h>

#include "engine/render/WindowRenderer.h"

TEST(WindowRenderer, OpenGlOnTheProcessorIsNoAcceleration) {
    const struct {
        const char* glRenderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.7, DRM 3.49, 6.1.0-18-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::IsSoftwareRasterizer(c.glRenderer), c.software) << c.glRenderer;
}
