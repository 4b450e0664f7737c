// What the machine shows of a GPU without starting a graphics library: the
// kernel's render nodes (/dev/dri/renderD128 and on), through which Mesa's
// drivers of every GPU render, the kernel driver behind each (sysfs), and,
// where SDL goes to an X server, whether that server renders directly for its
// clients. Looking costs a directory read and, only where a GPU's node is
// there, one question to the X server.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct GpuEvidence {
    // The kernel drivers of the render nodes this process can open, in the
    // nodes' order; empty when none can be opened.
    std::vector<std::string> render_node_drivers;
    // Whether the X server offers DRI3 or DRI2; nothing where SDL does not go
    // to an X server, or where it was not asked (no GPU's node to use).
    std::optional<bool> x_server_renders_directly;
};

// The drivers of the render nodes under `directory` (/dev/dri) that can be
// opened for reading and writing, each named as its node's link in
// `drivers_at` (/sys/class/drm/NODE/device/driver) names it ("?" when the
// link cannot be read).
std::vector<std::string> openable_render_node_drivers(
    const std::string& directory = "/dev/dri", const std::string& drivers_at = "/sys/class/drm");

// Kernel drivers whose render nodes have no GPU behind them (vgem, vkms):
// Mesa renders in software there.
bool is_software_kernel_driver(std::string_view driver);

// The first driver of `drivers` that has a GPU behind it.
std::optional<std::string> first_gpu_driver(const std::vector<std::string>& drivers);

}  // namespace platform
