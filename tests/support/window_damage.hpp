// What a program draws into its X window, seen from outside through the X
// server's DAMAGE extension: every rectangle it hands to the server is one
// report, whether or not its pixels differ from what was there.
#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace stars_test {

class WindowDamage {
  public:
    // Nothing when the display cannot be opened or has no DAMAGE extension.
    static std::unique_ptr<WindowDamage> watch(const std::string& display,
                                               const std::string& window);
    ~WindowDamage();
    WindowDamage(const WindowDamage&) = delete;
    WindowDamage& operator=(const WindowDamage&) = delete;

    // Forgets the reports so far.
    void clear();
    // The rectangles drawn during `duration`, and the largest area of them.
    struct Drawn {
        int rectangles = 0;
        long largest_area = 0;
    };
    Drawn count_for(std::chrono::milliseconds duration);

  private:
    struct Connection;
    explicit WindowDamage(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};

}  // namespace stars_test
