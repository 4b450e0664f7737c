#include "doscmd/redirection.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "doscmd/output.hpp"
#include "platform/dos/dos_path.hpp"

namespace doscmd {

namespace {

using platform::dos::Descriptor;

// Never blocking in open (a FIFO would wait for a reader), never through a link,
// never the controlling terminal.
constexpr int open_flags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// A tie between looking at an entry and opening it (the entry removed or made
// meanwhile) is settled by looking again, a few times at most.
constexpr int open_attempts = 3;

struct OpenedFile {
    Descriptor fd;
    bool created = false;
};

// The regular file at `host_path`, made when no entry has that name. Anything
// else that bears the name is never opened at all, so that opening it has no
// effect of its own (a device node, a FIFO's waiting writer).
std::optional<OpenedFile> open_regular_file(const std::string& host_path, int mode) {
    for (int attempt = 0; attempt < open_attempts; ++attempt) {
        Descriptor made(::open(host_path.c_str(), open_flags | mode | O_CREAT | O_EXCL, 0666));
        if (made.is_open()) {
            return OpenedFile{std::move(made), true};
        }
        if (errno != EEXIST) {
            return std::nullopt;
        }
        struct stat status {};
        if (::lstat(host_path.c_str(), &status) != 0) {
            if (errno == ENOENT) {
                continue;
            }
            return std::nullopt;
        }
        if (!S_ISREG(status.st_mode)) {
            return std::nullopt;
        }
        Descriptor existing(::open(host_path.c_str(), open_flags | mode));
        if (existing.is_open()) {
            return OpenedFile{std::move(existing), false};
        }
        if (errno != ENOENT) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<RedirectionTarget> RedirectionTarget::open(const Redirection& redirection) {
    const common::Result<platform::dos::WritePlace> place =
        platform::dos::place_for_writing(redirection.target);
    if (!place.ok()) {
        return std::nullopt;
    }
    if (const std::optional<platform::dos::DosDevice> device = place.value().device) {
        switch (*device) {
            case platform::dos::DosDevice::null:
                return RedirectionTarget(Kind::nowhere, Descriptor(), 0);
            case platform::dos::DosDevice::console:
                return RedirectionTarget(Kind::console, Descriptor(), 0);
            case platform::dos::DosDevice::port:
                return std::nullopt;
        }
    }
    std::optional<OpenedFile> opened =
        open_regular_file(place.value().host_path, redirection.append ? O_APPEND : 0);
    if (!opened) {
        return std::nullopt;
    }
    // The type once more on what was opened, for an entry replaced after it was
    // looked at; and the owner's write permission, which is the DOS read-only
    // attribute and holds for every user, root too.
    struct stat status {};
    if (::fstat(opened->fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        (!opened->created && (status.st_mode & S_IWUSR) == 0)) {
        return std::nullopt;
    }
    off_t length_found = status.st_size;
    if (!redirection.append) {
        if (::ftruncate(opened->fd.get(), 0) != 0) {
            return std::nullopt;
        }
        length_found = 0;
    }
    return RedirectionTarget(Kind::file, std::move(opened->fd), length_found);
}

int RedirectionTarget::output_fd() const {
    switch (kind_) {
        case Kind::file:
            return file_.get();
        case Kind::nowhere:
            return Output::discarded;
        case Kind::console:
            break;
    }
    return STDOUT_FILENO;
}

void RedirectionTarget::undo_writes() const {
    if (kind_ == Kind::file) {
        (void)::ftruncate(file_.get(), length_found_);
    }
}

}  // namespace doscmd
