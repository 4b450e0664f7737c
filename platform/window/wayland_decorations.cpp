/*
 * Asks the compositor for its list of globals over a short-lived connection and turns the answer
 * into an SDL hint. The listener sets a bool on the caller's stack through its data pointer, so
 * the connection is closed before that bool goes out of scope.
 */
#include "platform/window/wayland_decorations.hpp"

#include <SDL.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

void note_global(void* data, wl_registry* /*registry*/, std::uint32_t /*name*/,
                 const char* interface, std::uint32_t /*version*/) {
    if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) {
        *static_cast<bool*>(data) = true;
    }
}

void note_global_removed(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

constexpr wl_registry_listener registry_listener{note_global, note_global_removed};

}  // namespace

std::optional<bool> compositor_offers_decorations() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return std::nullopt;
    }
    bool offered = false;
    wl_registry* registry = wl_display_get_registry(display);
    std::optional<bool> answer;
    // The round trip returns once the compositor has handled the registry request, so every global
    // announced by then has passed note_global; without it `offered` would still be false.
    if (registry != nullptr &&
        wl_registry_add_listener(registry, &registry_listener, &offered) == 0 &&
        wl_display_roundtrip(display) >= 0) {
        answer = offered;
    }
    if (registry != nullptr) {
        wl_registry_destroy(registry);
    }
    wl_display_disconnect(display);
    return answer;
}

void keep_libdecor_from_a_decorating_compositor(const DisplayEnvironment& environment) {
    const bool may_go_to_wayland = environment.video_driver.empty()
                                       ? !environment.wayland_display.empty()
                                       : names_driver(environment.video_driver, "wayland");
    // These tests come before the question, so no connection is opened where the answer could not
    // be used.
    if (!may_go_to_wayland || environment.runtime_directory.empty() || environment.wayland_socket ||
        std::getenv("SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR") != nullptr) {
        return;
    }
    // No answer counts as no decorations, and the hint stays untouched.
    if (compositor_offers_decorations().value_or(false)) {
        SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
    }
}

}  // namespace platform
