// A display of its own in front of an X server, for the server's reset when
// its last client leaves. The server hears of a client's leaving only once the
// next client has connected and the server has begun to read that client's
// set-up: the moment at which a resetting server takes the newcomer down with
// the clients that left. A real server meets that moment now and then (the
// newcomer's connection accepted in the same wake-up as the last client's
// end); behind this proxy every connection that follows a leaving meets it.
//
// Bytes are passed on unchanged, one thread for each direction of each
// connection; the proxy listens on an abstract socket only, which X clients on
// Linux try first.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace stars_test {

class LateLeaveProxy {
  public:
    // Nothing, with the reason in `why_not`, when no display could be had.
    // `server_display` is the server's ":N".
    static std::unique_ptr<LateLeaveProxy> start(const std::string& server_display,
                                                 std::string& why_not);
    ~LateLeaveProxy();
    LateLeaveProxy(const LateLeaveProxy&) = delete;
    LateLeaveProxy& operator=(const LateLeaveProxy&) = delete;

    // ":N", for the clients.
    [[nodiscard]] const std::string& display() const { return display_; }
    // Connections that came while clients' leavings were held back: each one
    // met the moment of a reset.
    [[nodiscard]] int connections_after_leavings() const { return after_leavings_; }

  private:
    struct Connection;

    LateLeaveProxy(int listener, std::string display, std::string server_socket);
    void accept_clients();
    void take(int client);
    void hold_leaving(int upstream);

    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::string display_;
    std::string server_socket_;  // the abstract name, without its leading NUL
    std::thread acceptor_;
    std::vector<std::unique_ptr<Connection>> connections_;  // the acceptor's, until it ends
    std::mutex held_mutex_;
    std::vector<int> held_leavings_;  // upstream sockets whose client has gone
    std::atomic<int> after_leavings_{0};
};

}  // namespace stars_test
