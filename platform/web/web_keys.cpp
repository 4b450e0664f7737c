#include "platform/web/web_keys.hpp"

namespace platform {

std::optional<std::string> web_key_text(std::string_view /*code*/, std::string_view key,
                                        int modifiers) {
    if ((modifiers & (web_modifier::alt | web_modifier::ctrl)) != 0) {
        return std::nullopt;
    }
    if (key == "Enter") {
        return std::string("\r");
    }
    if (key == "Escape") {
        return std::string("\x1B");
    }
    if (key == "Backspace") {
        return std::string("\b");
    }
    if (key == "Tab") {
        return std::string("\t");
    }
    // A character of the layout; outside ASCII it has no code on this keyboard.
    if (key.size() == 1 && static_cast<unsigned char>(key.front()) < 0x80) {
        return std::string(key);
    }
    return std::nullopt;
}

}  // namespace platform
