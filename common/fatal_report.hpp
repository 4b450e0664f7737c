// The text of the one-line fatal error report, the module names it prints, and
// the line on standard error that names the failure beside it.
#pragma once

#include <string>
#include <string_view>

#include "common/error_number.hpp"
#include "common/failure_location.hpp"
#include "common/result.hpp"

namespace common {

// Module names are printed whole, trailing blanks included.
inline constexpr std::string_view kaldover_module_name = "KALDOVER";
inline constexpr std::string_view stars_module_name = "STARS   ";

// CR LF, message, " in ", "module ", the 8-character module name,
// " at address ", SSSS:OOOO in upper-case hex, CR LF.
std::string fatal_report_text(ErrorNumber number, std::string_view module_name,
                              FailureLocation location);

// The line on standard error that tells a user what the report means: the
// program (the module in lower case, without its trailing blanks), the object
// and the reason, "kaldover: data02.exe: No such file or directory", ended by
// LF as every Linux program's messages are. Without an object it is
// "program: reason"; without a reason from the host the number's message
// stands in for it. The object and the reason may hold outside text (a file
// name, a variable's value): both are escaped here (printable.hpp), once, as
// the line is made, so that it stays one line and drives no terminal.
std::string diagnostic_line(std::string_view module_name, const Error& error);

// The shorter form of the start-up checks: CR LF, message, CR LF.
std::string start_up_message_text(std::string_view message);

}  // namespace common
