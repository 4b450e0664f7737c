// The text of the one-line fatal error report, and the module names it prints.
#pragma once

#include <string>
#include <string_view>

#include "common/error_number.hpp"
#include "common/failure_location.hpp"

namespace common {

// Module names are printed whole, trailing blanks included.
inline constexpr std::string_view kaldover_module_name = "KALDOVER";
inline constexpr std::string_view stars_module_name = "STARS   ";

// CR LF, message, " in ", "module ", the 8-character module name,
// " at address ", SSSS:OOOO in upper-case hex, CR LF.
std::string fatal_report_text(ErrorNumber number, std::string_view module_name,
                              FailureLocation location);

// The shorter form of the start-up checks: CR LF, message, CR LF.
std::string start_up_message_text(std::string_view message);

}  // namespace common
