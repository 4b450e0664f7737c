// The files a program holds open, as the end of a run sees them.
#pragma once

namespace common {

class OpenFiles {
  public:
    virtual ~OpenFiles() = default;

    // Closes every open file, its pending output written first. Errors are not
    // reported: the end of a run reports nothing.
    virtual void close_all() = 0;
};

}  // namespace common
