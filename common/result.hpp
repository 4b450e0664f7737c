// The answer of an operation of the DOS layer: a value, or the error number that
// the failure gives. Nothing is thrown and nothing ends the process here: the
// program that called the operation raises the fatal error at its own call.
#pragma once

#include <optional>
#include <utility>
#include <variant>

#include "common/error_number.hpp"

namespace common {

template <typename Value>
class [[nodiscard]] Result {
  public:
    Result(Value value) : state_(std::move(value)) {}  // NOLINT: a value is a result
    Result(ErrorNumber error) : state_(error) {}       // NOLINT: so is a failure

    [[nodiscard]] bool ok() const { return std::holds_alternative<Value>(state_); }
    [[nodiscard]] const Value& value() const& { return std::get<Value>(state_); }
    [[nodiscard]] Value&& value() && { return std::get<Value>(std::move(state_)); }
    [[nodiscard]] ErrorNumber error() const { return std::get<ErrorNumber>(state_); }

  private:
    std::variant<Value, ErrorNumber> state_;
};

// The answer of an operation without a value: nothing, or the error number.
using Failure = std::optional<ErrorNumber>;

}  // namespace common
