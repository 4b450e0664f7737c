#include "late_leave_proxy.hpp"

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace stars_test {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string socket_name(int display_number) {
    return "/tmp/.X11-unix/X" + std::to_string(display_number);
}

// The abstract address `name` (a leading NUL, then the name without one).
sockaddr_un abstract_address(const std::string& name, socklen_t& length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(&address.sun_path[1], name.data(), name.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

int connect_to(const std::string& name) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t length = 0;
    const sockaddr_un address = abstract_address(name, length);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int listen_on(const std::string& name) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t length = 0;
    const sockaddr_un address = abstract_address(name, length);
    if (fd >= 0 && (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
                    listen(fd, 16) != 0)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Passes bytes from `from` to `to` until `from` ends or `to` takes no more.
void pass_on(int from, int to) {
    char buffer[65536];
    while (true) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return;
        }
        ssize_t sent = 0;
        while (sent < got) {
            const ssize_t n =
                send(to, &buffer[sent], static_cast<std::size_t>(got - sent), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return;
            }
            sent += n;
        }
    }
}

bool readable_within(int fd, std::chrono::milliseconds timeout) {
    pollfd ready{fd, POLLIN, 0};
    return poll(&ready, 1, static_cast<int>(timeout.count())) > 0;
}

// Whether the peer of `fd` has read all that was sent to it, within `timeout`.
// The kernel tells of no such read: the queue is looked at every millisecond.
bool all_read_within(int fd, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (true) {
        int unread = 0;
        if (ioctl(fd, SIOCOUTQ, &unread) != 0) {
            return false;
        }
        if (unread == 0) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
}

}  // namespace

struct LateLeaveProxy::Connection {
    int client = -1;
    int upstream = -1;
    std::thread to_server;
    std::thread to_client;
};

std::unique_ptr<LateLeaveProxy> LateLeaveProxy::start(const std::string& server_display,
                                                      std::string& why_not) {
    const std::size_t colon = server_display.find(':');
    if (colon == std::string::npos) {
        why_not = "no display number in " + server_display;
        return nullptr;
    }
    const std::string server_socket = socket_name(std::atoi(server_display.c_str() + colon + 1));
    // Far above the numbers that Xvfb -displayfd takes first.
    const int first = 6000 + static_cast<int>(getpid() % 1000);
    for (int number = first; number < first + 200; ++number) {
        const int listener = listen_on(socket_name(number));
        if (listener >= 0) {
            return std::unique_ptr<LateLeaveProxy>(
                new LateLeaveProxy(listener, ":" + std::to_string(number), server_socket));
        }
    }
    why_not = "no free display number for the proxy";
    return nullptr;
}

LateLeaveProxy::LateLeaveProxy(int listener, std::string display, std::string server_socket)
    : listener_(listener), display_(std::move(display)), server_socket_(std::move(server_socket)) {
    if (pipe2(wake_, O_CLOEXEC) != 0) {
        wake_[0] = wake_[1] = -1;
    }
    acceptor_ = std::thread([this] { accept_clients(); });
}

LateLeaveProxy::~LateLeaveProxy() {
    (void)write(wake_[1], "x", 1);
    acceptor_.join();
    for (const std::unique_ptr<Connection>& connection : connections_) {
        shutdown(connection->client, SHUT_RDWR);
        shutdown(connection->upstream, SHUT_RDWR);
    }
    for (const std::unique_ptr<Connection>& connection : connections_) {
        connection->to_server.join();
        connection->to_client.join();
        close(connection->client);
        close(connection->upstream);
    }
    close(listener_);
    close(wake_[0]);
    close(wake_[1]);
}

void LateLeaveProxy::accept_clients() {
    while (true) {
        pollfd ready[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(ready, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (ready[1].revents != 0) {
            return;
        }
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            take(client);
        }
    }
}

void LateLeaveProxy::take(int client) {
    const int upstream = connect_to(server_socket_);
    if (upstream < 0) {
        close(client);
        return;
    }
    std::vector<int> leavings;
    {
        const std::lock_guard<std::mutex> lock(held_mutex_);
        leavings.swap(held_leavings_);
    }
    if (!leavings.empty()) {
        ++after_leavings_;
        // The server has accepted the newcomer and read the first byte of its
        // set-up when it hears of the leavings; the rest of the set-up follows
        // once it has acted on them, which a resetting server does at once, by
        // ending the newcomer's connection.
        char first = 0;
        const bool begun = readable_within(client, 5s) && read(client, &first, 1) == 1 &&
                           send(upstream, &first, 1, MSG_NOSIGNAL) == 1 &&
                           all_read_within(upstream, 5s);
        for (const int leaving : leavings) {
            shutdown(leaving, SHUT_RDWR);
        }
        if (begun) {
            (void)readable_within(upstream, 200ms);
        }
    }
    auto connection = std::make_unique<Connection>();
    connection->client = client;
    connection->upstream = upstream;
    connection->to_client = std::thread([client, upstream] {
        pass_on(upstream, client);
        shutdown(client, SHUT_RDWR);
    });
    connection->to_server = std::thread([this, client, upstream] {
        pass_on(client, upstream);
        hold_leaving(upstream);
    });
    connections_.push_back(std::move(connection));
}

void LateLeaveProxy::hold_leaving(int upstream) {
    const std::lock_guard<std::mutex> lock(held_mutex_);
    held_leavings_.push_back(upstream);
}

}  // namespace stars_test
