// The internal command DIR: the listing of a directory in the layout of
// dir_listing.hpp. Entries appear in the name order of their host names (letter
// case ignored), the order in which their ~N aliases are given out; hidden
// entries (a leading dot on the host) are left out. Nothing is invented for an
// entry that cannot be examined: it is left out, and a directory none of whose
// entries can be examined (one that may be read but not searched, mode 0644)
// is "Invalid directory", as one that cannot be read.
#pragma once

#include <string>
#include <vector>

#include "common/dos/directory_host.hpp"
#include "doscmd/output.hpp"

namespace doscmd {

// DIR with its arguments (at most one name pattern, which may name a directory),
// or DIR's help when one of them is "/?". False when it failed: no entry
// found, a path or directory that cannot be listed, a switch or argument too
// many; what it says then goes where a listing would.
bool run_dir(const std::vector<std::string>& arguments, Output& out,
             common::dos::DirectoryHost& directories);

}  // namespace doscmd
