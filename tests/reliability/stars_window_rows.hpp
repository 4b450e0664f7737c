// What the window rows of the fault matrix share: a private Xvfb server for
// each test, skipped where the X tools are missing, and a bounded look for a
// window that should be gone.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "xvfb_server.hpp"

namespace matrix {

class WindowRows : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "xwininfo"}) {
            if (!stars_test::on_path(tool)) {
                GTEST_SKIP() << "the window rows need " << tool
                             << ", which scripts/setup-debian installs";
            }
        }
        std::string why_not;
        server = stars_test::XvfbServer::start(why_not);
        ASSERT_NE(server, nullptr) << why_not;
    }

    // Whether the window is gone within a few seconds of the process's end.
    [[nodiscard]] bool window_gone(const std::string& window) const {
        for (int tries = 0; tries < 50; ++tries) {
            if (!stars_test::window_exists(*server, window)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    std::unique_ptr<stars_test::XvfbServer> server;
};

}  // namespace matrix
