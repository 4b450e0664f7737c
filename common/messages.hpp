// The message table of the fatal error report.
#pragma once

#include <string_view>

#include "common/error_number.hpp"

namespace common {

// The message of `number`; a number without a row of its own gives the text of
// row 255, "Unprintable error".
std::string_view message_text(ErrorNumber number);

}  // namespace common
