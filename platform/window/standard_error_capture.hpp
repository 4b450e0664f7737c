// What a library writes on standard error while the program only asks it
// something (whether the X server takes a connection, whether SDL's start
// survives in a child), held in a memory file instead, so that the program
// decides what of it the user sees: a line said again by every try would
// otherwise be there as often as it was tried. Descriptor 2 is the memory
// file while a capture lives, and the one found again after. Where the
// descriptors for it cannot be had (the limit reached), nothing is captured
// and the text goes where it always went.
#pragma once

#include <string>

namespace platform {

class StandardErrorCapture {
  public:
    StandardErrorCapture();
    // Puts descriptor 2 back.
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // What was written so far.
    [[nodiscard]] std::string text() const;

  private:
    int found_ = -1;  // descriptor 2 as found, kept above the standard handles
};

// A memory file for a child's standard error, close-on-exec; -1 when none can
// be had.
int new_memory_file();

// All that `fd`, a memory file, holds.
std::string memory_file_text(int fd);

}  // namespace platform
