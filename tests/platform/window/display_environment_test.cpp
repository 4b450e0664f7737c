// Where the window is looked for before SDL starts, and the words of the line
// on standard error when there is none.
#include "platform/window/display_environment.hpp"

#include <gtest/gtest.h>

namespace {

using platform::DisplayEnvironment;

TEST(DisplayEnvironment, NoDisplayIsToldBeforeSdlStartsAndOnlyX11IsTriedForDisplayAlone) {
    struct Case {
        const char* name;
        DisplayEnvironment environment;
        bool missing;
        std::optional<std::string> driver;
    };
    const Case cases[] = {
        {"nothing set", {}, true, std::nullopt},
        {"DISPLAY alone: X11, never Wayland", {":0", "", ""}, false, "x11"},
        {"WAYLAND_DISPLAY: SDL's own order",
         {"", "wayland-0", "", "/run/user/0"},
         false,
         std::nullopt},
        {"both: SDL's own order", {":0", "wayland-0", ""}, false, std::nullopt},
        // What the user asks for counts, with or without a display.
        {"SDL_VIDEODRIVER alone", {"", "", "offscreen"}, false, std::nullopt},
        {"SDL_VIDEODRIVER and DISPLAY", {":0", "", "wayland", "/run/user/0"}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::missing_display(c.environment).has_value(), c.missing) << c.name;
        EXPECT_EQ(platform::driver_to_ask_for(c.environment), c.driver) << c.name;
    }
    EXPECT_EQ(platform::missing_display({}),
              "no graphical display (DISPLAY and WAYLAND_DISPLAY are not set)");
}

// Where SDL could go only to a Wayland display and the Wayland library would
// look for its socket in an XDG_RUNTIME_DIR that is not set, SDL is not
// started either: the line names the variable, and the library never has its
// say (once in the child that tries SDL's start, once again here).
TEST(DisplayEnvironment, AWaylandDisplayWithoutARuntimeDirectoryIsToldBeforeSdlStarts) {
    struct Case {
        const char* name;
        DisplayEnvironment environment;
        std::optional<std::string> missing;
    };
    const Case cases[] = {
        {"SDL_VIDEODRIVER=wayland",
         {"", "", "wayland"},
         "no graphical display (SDL_VIDEODRIVER=wayland: XDG_RUNTIME_DIR is not set)"},
        {"SDL_VIDEODRIVER=wayland with DISPLAY: still Wayland alone",
         {":0", "", "Wayland,wayland"},
         "no graphical display (SDL_VIDEODRIVER=Wayland,wayland: XDG_RUNTIME_DIR is not set)"},
        {"WAYLAND_DISPLAY alone",
         {"", "wayland-1", ""},
         "no graphical display (cannot open WAYLAND_DISPLAY=wayland-1: XDG_RUNTIME_DIR is not "
         "set)"},
        {"the runtime directory set", {"", "wayland-1", "", "/run/user/0"}, std::nullopt},
        {"an absolute socket path", {"", "/run/w/wayland-1", ""}, std::nullopt},
        {"a connection handed down", {"", "", "wayland", "", true}, std::nullopt},
        {"X11 may come after Wayland", {":0", "wayland-1", ""}, std::nullopt},
        {"x11 among the drivers", {":0", "", "wayland,x11"}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::missing_display(c.environment), c.missing) << c.name;
    }
}

// Where SDL goes to the X server that DISPLAY names, the program holds a
// connection of its own to it while SDL connects.
TEST(DisplayEnvironment, TheXServerIsTriedWhereDisplayNamesItAndNothingElseIsChosen) {
    struct Case {
        const char* name;
        DisplayEnvironment environment;
        bool want;
    };
    const Case cases[] = {
        {"nothing set", {}, false},
        {"DISPLAY alone", {":0", "", ""}, true},
        {"WAYLAND_DISPLAY too: Wayland may come first", {":0", "wayland-0", ""}, false},
        {"WAYLAND_DISPLAY alone", {"", "wayland-0", ""}, false},
        {"SDL_VIDEODRIVER=x11", {":0", "wayland-0", "x11"}, true},
        {"x11 among SDL_VIDEODRIVER's names, in any case", {":0", "", "wayland,X11"}, true},
        {"SDL_VIDEODRIVER without x11", {":0", "", "wayland"}, false},
        {"a name that only begins with x11", {":0", "", "x11foo"}, false},
        {"SDL_VIDEODRIVER=x11 without DISPLAY", {"", "", "x11"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::tries_x11(c.environment), c.want) << c.name;
    }
}

// A refusal by the X server ends the check where SDL could go nowhere else.
TEST(DisplayEnvironment, SdlGoesToTheXServerAloneWhereNoOtherDriverIsNamed) {
    struct Case {
        const char* name;
        DisplayEnvironment environment;
        bool want;
    };
    const Case cases[] = {
        {"DISPLAY alone", {":0", "", ""}, true},
        {"SDL_VIDEODRIVER=x11, WAYLAND_DISPLAY too", {":0", "wayland-0", "X11"}, true},
        {"x11 named twice", {":0", "", "x11,x11"}, true},
        {"Wayland may come first", {":0", "wayland-0", ""}, false},
        {"another driver named after x11", {":0", "", "x11,wayland"}, false},
        {"no DISPLAY", {"", "", "x11"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::goes_to_x11_alone(c.environment), c.want) << c.name;
    }
}

TEST(DisplayEnvironment, AnUnreachableDisplayIsNamedAsTheUserSetIt) {
    struct Case {
        DisplayEnvironment environment;
        std::string sdl_error;
        std::string want;
    };
    const Case cases[] = {
        {{":77", "", ""},
         "x11 not available",
         "no graphical display (cannot open DISPLAY=:77: x11 not available)"},
        {{":77", "w-9", ""},
         "",
         "no graphical display (cannot open WAYLAND_DISPLAY=w-9 or DISPLAY=:77)"},
        {{"", "", "kmsdrm"},
         "kmsdrm not available",
         "no graphical display (SDL_VIDEODRIVER=kmsdrm: kmsdrm not available)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::unreachable_display(c.environment, c.sdl_error), c.want);
    }
}

}  // namespace
