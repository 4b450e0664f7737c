#include "launcher/choice_table.hpp"

namespace launcher {

namespace {

constexpr std::string_view one = first_program;
constexpr std::string_view two = second_program;

// The order is the order in which the codes are tested. The entries that name
// data01.exe give the same program as the default; they are kept, since the
// first match decides.
constexpr std::array<Choice, choice_table_size> table{{
    {1004, two}, {1001, one}, {1002, one}, {1003, two}, {2000, two}, {6000, one}, {1, one},
    {2, one},    {3, one},    {4, one},    {5, one},    {6, one},    {8, one},    {9, one},
    {10, one},   {12, two},   {13, two},   {14, two},   {15, two},   {16, two},   {17, one},
    {18, one},   {20, one},   {21, one},   {22, one},   {23, one},   {24, one},   {118, one},
    {119, one},  {120, one},  {121, one},  {122, one},  {123, one},  {124, one},  {27, two},
    {28, two},   {29, two},   {30, two},   {32, two},   {34, two},   {35, two},   {36, two},
    {40, two},   {42, two},   {44, two},   {46, two},
}};

}  // namespace

const std::array<Choice, choice_table_size>& choice_table() {
    return table;
}

std::string_view next_program(common::Integer resume_code) {
    for (const Choice& choice : table) {
        if (choice.resume_code == resume_code) {
            return choice.program;
        }
    }
    return default_program;
}

}  // namespace launcher
