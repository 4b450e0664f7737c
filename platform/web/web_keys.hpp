// The page's key presses as the PC keyboard's key texts, by the window's rules
// (common/pc/pc_keys.hpp): a press arrives as its place on the keyboard
// (KeyboardEvent.code), its character or name (KeyboardEvent.key) and the
// modifiers held. AltGr is no Alt: the page sends its characters as the key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The modifier bits that the page sends with a press.
namespace web_modifier {
inline constexpr int shift = 1;
inline constexpr int ctrl = 2;
inline constexpr int alt = 4;
inline constexpr int num_lock = 8;
}  // namespace web_modifier

// Nothing for a press the PC keyboard gives nothing for.
std::optional<std::string> web_key_text(std::string_view code, std::string_view key, int modifiers);

}  // namespace platform
