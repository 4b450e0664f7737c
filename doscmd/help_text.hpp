// The interpreter's answers about itself: its help for "doscmd /?" and
// "doscmd --help", its version for "doscmd --version", and DIR's own help for
// "DIR /?". A DOS switch is answered in CR LF lines, as everything the
// interpreter writes; the options of Linux programs in LF lines, so that
// scripts read them as they read any program's. Pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace doscmd {

// The answer to an argument text that is "/?", "--help" or "--version" alone
// (blanks around it allowed); nothing for any other text, which runs as before.
std::optional<std::string> answer_to_argument_text(std::string_view argument_text);

// What "DIR /?" writes, in CR LF lines.
std::string dir_help_text();

}  // namespace doscmd
