// Outside text (a variable's value, a file name) made fit for a diagnostic
// line, which must stay one line and must not drive the terminal it reaches.
//
// Escaped: the C0 controls and DEL, as \n, \r, \t, \e or \xNN (two lower-case
// hex digits); the C1 controls, whichever way a terminal would take them: a
// byte 0x80-0x9F outside a UTF-8 sequence (an 8-bit terminal takes 0x9B for
// CSI) and the UTF-8 form of U+0080-U+009F (C2 80 - C2 9F, which a UTF-8
// terminal takes for the same), byte by byte as \xNN. The backslash stays as it
// is: DOS paths are full of them, and a path in a line must read as the user
// wrote it; a name that holds "\n" itself is rare enough to read alike. Every
// other UTF-8 sequence stays as it is, and so does a byte from 0xA0 up that
// forms none (a Latin-1 letter of an old file name): neither is a control.
#pragma once

#include <string>
#include <string_view>

namespace common {

std::string printable(std::string_view outside_text);

}  // namespace common
