// The place of the launcher's own call of an operation, which the report of a
// failure names. Taken where the launcher calls the operation (a default
// argument of each operation) and turned into a failure location only when the
// operation fails, since the listing is read line by line.
#pragma once

#include "common/failure_location.hpp"

namespace launcher {

struct Call {
    const char* file = "";
    unsigned line = 0;

    static Call here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
        return Call{file, line};
    }
    [[nodiscard]] common::FailureLocation location() const {
        return common::FailureLocation::here(file, line);
    }
};

}  // namespace launcher
