// The answer of an operation of the DOS layer: a value, or the failure: the
// error number it gives and what the host said about it. Nothing is thrown and
// nothing ends the process here: the program that called the operation raises
// the fatal error at its own call.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "common/error_number.hpp"
#include "common/text.hpp"

namespace common {

// A failure. The report on standard output prints only the number, exactly as
// the program always did; the line on standard error names the object and the
// reason, so that a user learns which file it was and why.
struct Error {
    ErrorNumber number = ErrorNumber::none;
    Text object;  // what failed, as the user names it: "temp", "COMSPEC /bin/x"; may be empty
    Text reason;  // the host's reason: "No such file or directory"; may be empty

    Error(ErrorNumber error_number) : number(error_number) {}  // NOLINT: a number is a failure
    Error(ErrorNumber error_number, Text failed_object, Text host_reason)
        : number(error_number), object(std::move(failed_object)), reason(std::move(host_reason)) {}

    // Whether this is a failure of that number, whatever it says about itself.
    friend bool operator==(const Error& error, ErrorNumber error_number) {
        return error.number == error_number;
    }
};

template <typename Value>
class [[nodiscard]] Result {
  public:
    Result(Value value) : state_(std::move(value)) {}    // NOLINT: a value is a result
    Result(ErrorNumber error) : state_(Error(error)) {}  // NOLINT: so is a failure
    Result(Error error) : state_(std::move(error)) {}    // NOLINT: with what the host said

    [[nodiscard]] bool ok() const { return std::holds_alternative<Value>(state_); }
    [[nodiscard]] const Value& value() const& { return std::get<Value>(state_); }
    [[nodiscard]] Value&& value() && { return std::get<Value>(std::move(state_)); }
    [[nodiscard]] ErrorNumber error() const { return std::get<Error>(state_).number; }
    [[nodiscard]] const Error& failure() const& { return std::get<Error>(state_); }

    // The same result, a failure said to be about `object` unless it already
    // names one: an inner step knows the reason, the operation knows the file.
    [[nodiscard]] Result about(std::string_view object) && {
        if (Error* error = std::get_if<Error>(&state_); error != nullptr && error->object.empty()) {
            error->object = Text(object);
        }
        return std::move(*this);
    }

  private:
    std::variant<Value, Error> state_;
};

// The answer of an operation without a value: nothing, or the failure.
using Failure = std::optional<Error>;

// `failure` said to be about `object` unless it already names one.
inline Failure about(std::string_view object, Failure failure) {
    if (failure && failure->object.empty()) {
        failure->object = Text(object);
    }
    return failure;
}

}  // namespace common
