// How the window is to draw, decided from what the machine shows of a GPU,
// and where SDL's start is first tried in a child process.
#include "platform/window/drawing_choice.hpp"

#include <gtest/gtest.h>

#include "platform/window/video_start_trial.hpp"

namespace {

using platform::GpuEvidence;

TEST(DrawingChoice, TheRendererDrawsOnlyWhereAGpuRendersDirectlyOrTheUserNamedIt) {
    struct Case {
        const char* name;
        std::string_view asked;
        GpuEvidence gpu;
        bool renderer;
        std::string why;
    };
    const Case cases[] = {
        {"no render node", "", {}, false, "no GPU (no render node can be opened)"},
        {"a GPU's node, not on X11", "", {{"i915"}, std::nullopt}, true, ""},
        {"a GPU's node, the X server renders directly", "", {{"amdgpu"}, true}, true, ""},
        {"a GPU's node, a virtual X server",
         "",
         {{"amdgpu"}, false},
         false,
         "no GPU (the X server offers no direct rendering)"},
        {"only nodes without a GPU",
         "",
         {{"vgem", "vkms"}, std::nullopt},
         false,
         "no GPU (the render node's driver vgem renders in software)"},
        {"a GPU's node after one without", "", {{"vkms", "nouveau"}, true}, true, ""},
        {"a node whose driver cannot be told counts as a GPU's", "", {{"?"}, true}, true, ""},
        // The user's word counts whatever the machine shows.
        {"SDL_RENDER_DRIVER=software on a GPU",
         "software",
         {{"i915"}, true},
         false,
         "SDL_RENDER_DRIVER=software"},
        {"SDL_RENDER_DRIVER=Software, any letter case",
         "Software",
         {},
         false,
         "SDL_RENDER_DRIVER=software"},
        {"SDL_RENDER_DRIVER=opengl without a GPU", "opengl", {}, true, ""},
    };
    for (const Case& c : cases) {
        const platform::DrawingChoice got = platform::choose_drawing(c.asked, c.gpu);
        EXPECT_EQ(got.renderer, c.renderer) << c.name;
        EXPECT_EQ(got.why, c.why) << c.name;
    }
}

TEST(DrawingChoice, SoftwareRasterisersAreToldByTheirGlRendererString) {
    for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "Gallium 0.4 on softpipe",
                             "Software Rasterizer", "SWRAST"}) {
        EXPECT_TRUE(platform::is_software_rasteriser(name)) << name;
        EXPECT_TRUE(platform::is_software({"opengl", name})) << name;
    }
    EXPECT_FALSE(platform::is_software_rasteriser("AMD Radeon RX 6600 (radeonsi, navi23)"));
    EXPECT_FALSE(platform::is_software({"opengl", "Mesa Intel(R) UHD Graphics 620"}));
    EXPECT_TRUE(platform::is_software({"software", ""}));
}

// SDL's X11 driver alone starts without a trial in a child; wherever SDL may
// take Wayland, or a driver the user named, the trial protects the run.
TEST(VideoStartTrial, OnlyAStartThatMayLeaveX11IsTriedFirst) {
    struct Case {
        const char* name;
        platform::DisplayEnvironment environment;
        bool tried;
    };
    const Case cases[] = {
        {"DISPLAY alone", {":0", "", ""}, false},
        {"SDL_VIDEODRIVER=x11", {":0", "wayland-0", "x11"}, false},
        {"SDL_VIDEODRIVER=X11", {":0", "", "X11"}, false},
        {"WAYLAND_DISPLAY alone", {"", "wayland-0", ""}, true},
        {"both displays: SDL may take Wayland", {":0", "wayland-0", ""}, true},
        {"x11 among other drivers", {":0", "", "wayland,x11"}, true},
        {"another driver named", {"", "", "kmsdrm"}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::video_start_may_crash(c.environment), c.tried) << c.name;
    }
}

}  // namespace
