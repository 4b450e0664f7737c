#include "common/fatal_report.hpp"

#include "common/messages.hpp"
#include "common/printable.hpp"
#include "common/text.hpp"

namespace common {

std::string fatal_report_text(ErrorNumber number, std::string_view module_name,
                              FailureLocation location) {
    std::string out = "\r\n";
    out += message_text(number);
    out += " in ";
    out += "module ";
    out += module_name;
    out += " at address ";
    append_hex4(out, location.segment);
    out += ':';
    append_hex4(out, location.offset);
    out += "\r\n";
    return out;
}

std::string diagnostic_line(std::string_view module_name, const Error& error) {
    std::string line;
    for (const char c : module_name.substr(0, module_name.find_last_not_of(' ') + 1)) {
        line += lower_case_byte(c);
    }
    line += ": ";
    if (!error.object.empty()) {
        line += printable(error.object);
        line += ": ";
    }
    line +=
        error.reason.empty() ? std::string(message_text(error.number)) : printable(error.reason);
    line += '\n';
    return line;
}

std::string start_up_message_text(std::string_view message) {
    std::string out = "\r\n";
    out += message;
    out += "\r\n";
    return out;
}

}  // namespace common
