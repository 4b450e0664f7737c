#include "platform/dos/posix_command_host.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/dos/descriptor.hpp"
#include "platform/dos/host_directory.hpp"
#include "platform/dos/host_path.hpp"
#include "platform/runtime/posix_io.hpp"

namespace platform::dos {

using common::dos::DosDevice;
using common::dos::RedirectionTarget;
using common::dos::WriteFault;

namespace {

// Writes every byte to `fd`; the fault, as the interpreter tells it, when a
// write failed.
std::optional<WriteFault> write_text(int fd, std::string_view bytes) {
    switch (write_all(fd, bytes)) {
        case 0:
            return std::nullopt;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return WriteFault::disk_full;
        default:
            return WriteFault::device;
    }
}

// Never blocking in open (a FIFO would wait for a reader), never through a link,
// never the controlling terminal.
constexpr int open_flags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// A tie between looking at an entry and opening it (the entry removed or made
// meanwhile) is settled by looking again, a few times at most.
constexpr int open_attempts = 3;

struct OpenedFile {
    Descriptor fd;
    bool created = false;
    bool in_sticky_directory = false;
};

// The regular file `name` of `directory`, made when no entry has that name.
// Anything else that bears the name is never opened at all, so that opening it
// has no effect of its own (a device node, a FIFO's waiting writer). The entry
// is looked at and opened in the directory its name was looked up in, held
// open since, so that all of it concerns the same directory.
std::optional<OpenedFile> open_regular_file(const HostDirectory& directory, const std::string& name,
                                            int mode) {
    const bool sticky = (directory.mode() & S_ISVTX) != 0;
    for (int attempt = 0; attempt < open_attempts; ++attempt) {
        Descriptor made(
            ::openat(directory.fd(), name.c_str(), open_flags | mode | O_CREAT | O_EXCL, 0666));
        if (made.is_open()) {
            return OpenedFile{std::move(made), true, sticky};
        }
        if (errno != EEXIST) {
            return std::nullopt;
        }
        struct stat status {};
        if (::fstatat(directory.fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) {
                continue;
            }
            return std::nullopt;
        }
        if (!S_ISREG(status.st_mode)) {
            return std::nullopt;
        }
        // With O_CREAT though the file exists: an open that may create is the
        // one that the kernel's protection of other users' files in sticky
        // directories (fs.protected_regular) refuses.
        Descriptor existing(
            ::openat(directory.fd(), name.c_str(), open_flags | mode | O_CREAT, 0666));
        if (existing.is_open()) {
            return OpenedFile{std::move(existing), false, sticky};
        }
        if (errno != ENOENT) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Whether a file found under the name may be written: not read-only (the
// owner's write permission is the DOS read-only attribute and holds for every
// user, root too); no hard link, through which the writes would change the
// file under its other names too; and in a sticky directory (/tmp) no other
// user's file, which that user may have put there to be written into and may
// rewrite at will. The kernel refuses the last only where fs.protected_regular
// is set, and not for a file of the directory's owner.
bool may_write_into(const struct stat& found, bool in_sticky_directory) {
    return (found.st_mode & S_IWUSR) != 0 && found.st_nlink == 1 &&
           !(in_sticky_directory && found.st_uid != ::geteuid());
}

class FileTarget final : public RedirectionTarget {
  public:
    FileTarget(Descriptor file, off_t length_found)
        : file_(std::move(file)), length_found_(length_found) {}

    [[nodiscard]] Kind kind() const override { return Kind::file; }
    std::optional<WriteFault> write(std::string_view bytes) override {
        return write_text(file_.get(), bytes);
    }
    void undo_writes() override { (void)::ftruncate(file_.get(), length_found_); }

  private:
    Descriptor file_;
    off_t length_found_;
};

class DeviceTarget final : public RedirectionTarget {
  public:
    explicit DeviceTarget(Kind kind) : kind_(kind) {}

    [[nodiscard]] Kind kind() const override { return kind_; }
    std::optional<WriteFault> write(std::string_view bytes) override {
        if (kind_ == Kind::console) {
            return write_text(STDOUT_FILENO, bytes);
        }
        return std::nullopt;
    }
    void undo_writes() override {}

  private:
    Kind kind_;
};

}  // namespace

PosixCommandHost::PosixCommandHost()
    : output_(STDOUT_FILENO), error_(STDERR_FILENO), input_(STDIN_FILENO) {}

bool PosixCommandHost::input_is_terminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

std::optional<std::string> PosixCommandHost::current_directory_dos_form() {
    const common::Result<std::string> current = current_host_directory();
    if (!current.ok()) {
        return std::nullopt;
    }
    common::Result<std::string> dos_form = dos_form_of_directory(current.value());
    if (!dos_form.ok()) {
        return std::nullopt;
    }
    return std::move(dos_form).value();
}

std::unique_ptr<RedirectionTarget> PosixCommandHost::open_redirection(std::string_view dos_path,
                                                                      bool append) {
    const common::Result<WritePlace> place = place_for_writing(dos_path);
    if (!place.ok()) {
        return nullptr;
    }
    if (const std::optional<DosDevice> device = place.value().device) {
        switch (*device) {
            case DosDevice::null:
                return std::make_unique<DeviceTarget>(RedirectionTarget::Kind::nowhere);
            case DosDevice::console:
                return std::make_unique<DeviceTarget>(RedirectionTarget::Kind::console);
            case DosDevice::port:
            case DosDevice::clock:
                return nullptr;
        }
    }
    std::optional<OpenedFile> opened =
        open_regular_file(*place.value().directory, place.value().name, append ? O_APPEND : 0);
    if (!opened) {
        return nullptr;
    }
    // The type once more on what was opened, for an entry replaced after it was
    // looked at; then whether a file found there may be written.
    struct stat status {};
    if (::fstat(opened->fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        (!opened->created && !may_write_into(status, opened->in_sticky_directory))) {
        return nullptr;
    }
    off_t length_found = status.st_size;
    // A file just made is empty already. Truncated all the same, ext4 would take
    // it for a file being replaced and write it out to the disk at its close.
    const bool empty_already = opened->created && status.st_size == 0;
    if (!append && !empty_already) {
        if (::ftruncate(opened->fd.get(), 0) != 0) {
            return nullptr;
        }
        length_found = 0;
    }
    return std::make_unique<FileTarget>(std::move(opened->fd), length_found);
}

std::optional<WriteFault> PosixCommandHost::HandleSink::write(std::string_view bytes) {
    return write_text(fd_, bytes);
}

}  // namespace platform::dos
