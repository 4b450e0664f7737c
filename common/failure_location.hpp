// Where a fatal error was raised: two 16-bit values printed as "SSSS:OOOO".
// There is no loaded code segment on this system, so the first value is a code
// for the source file of the program's call and the second is the line of that
// call. Taken at the call (the default arguments below are evaluated where the
// program calls the operation, also through a wrapper's own default argument),
// so the pair names the program's own call even when the failure arose deep
// inside an operation.
#pragma once

#include <cstdint>
#include <string_view>

namespace common {

struct FailureLocation {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;

    // The builtins rather than std::source_location: they work with every
    // compiler the project is built with, the fuzzing one included.
    static FailureLocation here(const char* file = __builtin_FILE(),
                                unsigned line = __builtin_LINE());

    friend bool operator==(const FailureLocation&, const FailureLocation&) = default;
};

// The place of the program's own call of an operation, taken at every call (a
// default argument of the operation) and turned into a failure location only when
// the operation fails: operations called once per listing line stay cheap.
struct CallSite {
    const char* file = "";
    unsigned line = 0;

    static CallSite here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
        return CallSite{file, line};
    }
    [[nodiscard]] FailureLocation location() const { return FailureLocation::here(file, line); }
};

// The file code: a 16-bit hash of the file's name without its folders, so that
// the value does not change with the place the source tree was built in.
std::uint16_t source_file_code(std::string_view file_name);

}  // namespace common
