// The working directory as the launcher looks names up in it once its command
// run is over: the listing, the saved-state file and the program are found
// from one read of it (host_directory.hpp), and what the launcher deletes or
// makes there itself is noted. The interpreter may have changed the directory,
// so a command run has the next look-up read it anew (forget). The launcher's
// files (posix_dos_files.hpp) and its program start (linux_process_control.hpp)
// share one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "platform/dos/host_directory.hpp"

namespace platform::dos {

class CurrentDirectoryEntries {
  public:
    // The host name of the entry of the working directory whose 8.3 name is
    // the normal DOS name `dos_name`, or nothing when no entry bears it.
    common::Result<std::optional<std::string>> look_up(std::string_view dos_name);

    void entry_removed(std::string_view host_name);
    void entry_made(std::string_view host_name);

    // The next look-up reads the directory again.
    void forget() { directory_.reset(); }

  private:
    std::optional<HostDirectory> directory_;
};

}  // namespace platform::dos
