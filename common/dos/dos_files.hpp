// The files of the programs: DOS 8.3 names without a directory, so every file
// lies in the current directory. Line input (the launcher's listing), random
// access in records (the saved-state file) and delete by name. Every operation
// answers with the error number that the program raises when it fails. A file is
// closed when its object goes.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "common/result.hpp"
#include "common/text.hpp"

namespace common::dos {

class LineInput {
  public:
    virtual ~LineInput() = default;

    // The next line. CR ends a line (an LF right after it goes with it); an LF
    // without a CR before it stays in the line, and so does a CR right after such
    // an LF; NUL bytes are dropped; Ctrl-Z ends the line and the file; the
    // physical end ends the line. Only the first `columns_kept` characters are
    // kept, the rest of a long line is read and dropped, so a line costs no memory
    // beyond them. Nothing left to read: error 62.
    virtual common::Result<common::Text> read_line(std::size_t columns_kept) = 0;

    // True when no byte is left or the next one is a Ctrl-Z. Consumes nothing.
    virtual common::Result<bool> at_end() = 0;
};

class RandomAccessFile {
  public:
    virtual ~RandomAccessFile() = default;

    // The Integer in the first two bytes of record `record` (from 1), low byte
    // first; bytes beyond the end of the file read as zero.
    virtual common::Result<common::Integer> read_integer(int record) = 0;
};

class DosFiles {
  public:
    virtual ~DosFiles() = default;

    // Opens a file for reading from its first byte. Missing: error 53. Only a
    // regular file of the directory itself is read: a symbolic link (whatever it
    // points to), a directory, FIFO, socket or device is refused with 75. What
    // is read decides which program starts, so only the user's own file is
    // read, one that no other user could have written or put in its place: a
    // file with other links, another user's, one that other users may write,
    // one in a directory where other users could replace it, or one replaced
    // while it was opened is refused with 75 too.
    virtual common::Result<std::unique_ptr<LineInput>> open_for_line_input(
        std::string_view name) = 0;

    // Opens a file in records of `record_bytes` bytes, asking for read and write
    // access, then write alone, then read alone. A missing file is created empty.
    virtual common::Result<std::unique_ptr<RandomAccessFile>> open_for_random_access(
        std::string_view name, std::size_t record_bytes) = 0;

    // Removes a file. Missing: 53; removal refused: 75, also for a read-only file
    // (no write permission for its owner), which stays, and for a file put in
    // the place of the one that line input opened under that name: only the
    // file read is removed.
    virtual common::Failure delete_file(std::string_view name) = 0;
};

}  // namespace common::dos
