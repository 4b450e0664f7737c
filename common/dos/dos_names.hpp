// DOS 8.3 names of host directory entries, and DOS names as programs write them.
//
// A host name that is a valid 8.3 name once upper-cased shows as that name. Every
// other entry gets an alias in the style of long-name file systems: a shortened
// base, "~N" and up to three extension characters, N chosen so that no two
// entries of one directory share an 8.3 name. Entries that differ only in letter
// case: the first in name order keeps the plain name, the others get aliases. The
// result depends only on the set of host names, never on the order the system
// lists them in. Everything here is pure; platform/dos/host_directory.hpp applies
// it to disk.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace common::dos {

// The longest base and extension of an 8.3 name.
inline constexpr std::size_t dos_base_limit = 8;
inline constexpr std::size_t dos_extension_limit = 3;

// True for the characters an 8.3 name can hold (letters in upper case): A-Z, 0-9
// and ! # $ % & ' ( ) - @ ^ _ ` { } ~.
bool is_name_character(char c);

// The upper-cased host name when that is a valid 8.3 name: a base of 1 to 8 name
// characters, optionally a dot and an extension of 1 to 3. Nothing otherwise.
std::optional<std::string> plain_dos_name(std::string_view host_name);

// A DOS file name as a program writes it, in its normal form: upper case, the base
// cut to 8 characters and the extension to 3 as DOS cuts them, and no dot when the
// extension is empty ("temp." is "TEMP"). Nothing for an empty base, a second dot
// or a character that 8.3 names cannot hold.
std::optional<std::string> normal_dos_name(std::string_view name);

// The host name of a file created under the normal DOS name: its lower-case form.
std::string host_name_for(std::string_view dos_name);

// The order of host names that gives out aliases and that DIR lists in: letter
// case ignored, then byte order, so that "data01.exe" comes before "KALDOVER.SWP"
// and, of names that differ only in case, the upper-case letters come first.
bool in_name_order(std::string_view a, std::string_view b);
void sort_in_name_order(std::vector<std::string>& host_names);

// The positions of `host_names` in name order: the first is that of the first name.
std::vector<std::size_t> name_order(std::span<const std::string> host_names);

// The 8.3 names of the entries of one directory. `sorted_host_names` holds every
// entry except "." and "..", in name order; the answer runs parallel to it. An
// entry for which no alias is left (more than 9,999,999 entries of one base) gets
// the empty name: it is not listed and cannot be opened.
std::vector<std::string> assign_dos_names(std::span<const std::string_view> sorted_host_names);
std::vector<std::string> assign_dos_names(std::span<const std::string> sorted_host_names);

// The 8.3 name of `host_name` among `host_names`, every entry of its directory
// (in any order), just as assign_dos_names gives it; nothing when it is not
// among them. Only the entries whose aliases begin in the same group as its own
// (the same six-character stem and extension, "~1" to "~9") are sorted and
// named, unless that group is full: so one name in a large directory costs a
// pass over the names, not a sort of them all.
std::optional<std::string> dos_name_in(std::span<const std::string> host_names,
                                       std::string_view host_name);

// The alias of `host_name` when no other entry takes one of its numbers: its
// first alias, "~1". It stands for an entry whose siblings cannot be listed.
std::string first_alias(std::string_view host_name);

// The host name among `host_names` (in any order) whose 8.3 name is the normal DOS
// name `dos_name`, or nothing.
std::optional<std::string> host_name_bearing(std::span<const std::string> host_names,
                                             std::string_view dos_name);

// The host names that show as the plain 8.3 name `dos_name` are its letter-case
// variants. Variant 0 is all upper case and each further one comes later in name
// order, so the first variant that exists on disk is the entry that bears the name.
std::size_t case_variant_count(std::string_view dos_name);
std::string case_variant(std::string_view dos_name, std::size_t index);

}  // namespace common::dos
