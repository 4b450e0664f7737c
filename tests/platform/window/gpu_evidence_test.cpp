// The render nodes and their kernel drivers, read from a directory laid out as
// /dev/dri and /sys/class/drm are.
#include "platform/window/gpu_evidence.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "temp_directory.hpp"

namespace {

// A node NAME under dri/ and its driver link under drm/NAME/device/driver,
// pointing to a driver directory as sysfs does; no link when `driver` is empty.
void add_node(const test_support::TempDirectory& root, const std::string& name,
              const std::string& driver) {
    std::ofstream(root / ("dri/" + name)).put('\n');
    std::filesystem::create_directories(root / ("drm/" + name + "/device"));
    if (!driver.empty()) {
        std::filesystem::create_symlink("../../../bus/pci/drivers/" + driver,
                                        root / ("drm/" + name + "/device/driver"));
    }
}

TEST(GpuEvidence, TheDriversOfTheNodesThatCanBeOpenedInTheNodesOrder) {
    test_support::TempDirectory root("gpu-evidence");
    std::filesystem::create_directories(root / "dri");
    add_node(root, "renderD129", "vkms");
    add_node(root, "renderD128", "amdgpu");
    add_node(root, "renderD1000", "");
    // Neither a card node nor a node that cannot be opened counts.
    add_node(root, "card0", "amdgpu");
    std::filesystem::create_directories(root / "dri/renderD130");
    EXPECT_EQ(platform::openable_render_node_drivers(root / "dri", root / "drm"),
              (std::vector<std::string>{"amdgpu", "vkms", "?"}));
    EXPECT_TRUE(platform::openable_render_node_drivers(root / "none", root / "drm").empty());
}

TEST(GpuEvidence, TheFirstGpuIsTheFirstDriverThatIsNotASoftwareOne) {
    EXPECT_EQ(platform::first_gpu_driver({"vgem", "i915", "amdgpu"}), "i915");
    EXPECT_EQ(platform::first_gpu_driver({"vgem", "vkms"}), std::nullopt);
    EXPECT_EQ(platform::first_gpu_driver({}), std::nullopt);
}

}  // namespace
