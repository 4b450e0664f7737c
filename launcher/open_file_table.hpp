// The files the launcher holds open, so that the end of a run (and the release
// before another program takes over) closes them. The launcher holds at most one
// file at a time: the listing, or the saved-state file.
#pragma once

#include <memory>

#include "common/dos/dos_files.hpp"
#include "common/open_files.hpp"

namespace launcher {

class OpenFileTable final : public common::OpenFiles {
  public:
    void close_all() override {
        listing.reset();
        state_file.reset();
    }

    std::unique_ptr<common::dos::LineInput> listing;
    std::unique_ptr<common::dos::RandomAccessFile> state_file;
};

}  // namespace launcher
