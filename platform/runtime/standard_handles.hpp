// The standard handles 0, 1 and 2 of a program started with some of them
// closed. A closed one is a free number that the next open takes: the display
// connection would become standard input, or a redirection file standard error,
// and the program's own reads and messages would go there.
#pragma once

namespace platform {

// Puts the null device on each closed standard handle (input read-only, output
// and error write-only). Called first thing in main, before anything else can
// open a descriptor. Without a null device the root directory holds the number
// instead: reads and writes on it fail as they would on the closed handle.
void fill_closed_standard_handles();

}  // namespace platform
