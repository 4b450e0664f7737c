#include "launcher/load_failure.hpp"

namespace launcher {

namespace {

constexpr int message_exit_code = 255;
constexpr int too_large_exit_code = 8;

}  // namespace

LoadFailureEnd load_failure_end(common::dos::LoadFailure failure) {
    using common::dos::LoadFailure;
    switch (failure) {
        case LoadFailure::program_too_large:
            return {"", too_large_exit_code};
        case LoadFailure::bad_format:
            return {"\r\nrun-time error R6006\r\n- bad format on exec\r\n", message_exit_code};
        case LoadFailure::bad_environment:
            return {"\r\nrun-time error R6007\r\n- bad environment on exec\r\n", message_exit_code};
        case LoadFailure::not_enough_memory:
            break;
    }
    return {"\r\nrun-time error R6005\r\n- not enough memory on exec\r\n", message_exit_code};
}

}  // namespace launcher
