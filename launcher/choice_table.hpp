// The choice of the next program by the resume code of the saved-state file:
// one table walked in order, the first entry whose code equals the resume code
// names the program, and "data01.exe" stands for every code that no entry holds.
#pragma once

#include <array>
#include <string_view>

#include "common/text.hpp"

namespace launcher {

inline constexpr std::string_view state_file_name = "kaldover.swp";
inline constexpr std::size_t state_file_record_bytes = 128;
inline constexpr std::string_view first_program = "data01.exe";
inline constexpr std::string_view second_program = "data02.exe";
inline constexpr std::string_view default_program = first_program;

struct Choice {
    common::Integer resume_code;
    std::string_view program;
};

inline constexpr std::size_t choice_table_size = 46;
const std::array<Choice, choice_table_size>& choice_table();

// The program that the table names for `resume_code`.
std::string_view next_program(common::Integer resume_code);

}  // namespace launcher
