// 8.3 names over any set of host names: every entry gets a distinct valid 8.3
// name; a host name that is a valid 8.3 name keeps it (the first of its
// letter-case twins in name order), every other one gets an alias with a "~",
// so that no alias is another entry's name and none is KALDOVER.SWP; look-up
// of each given name finds its entry, and nothing else is found. Small sets are
// also made as real files, where the directory layer must agree; with a first
// line "!" they are made in a large directory, where plain names are found by
// asking for their letter-case variants instead of reading every entry.
//
// Input: host names, one a line; a line starting with "?" is a DOS name to look up.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/dos/dos_names.hpp"
#include "fuzz_check.hpp"
#include "platform/dos/host_directory.hpp"

namespace {

using fuzz::require;
namespace dos = common::dos;
namespace host = platform::dos;

constexpr std::size_t most_names = 64;
constexpr std::size_t most_names_on_disk = 12;
// The directory size from which the directory layer probes for plain names.
constexpr std::uintmax_t probed_directory_bytes = std::uintmax_t{64} * 1024;

bool is_host_name(std::string_view name) {
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

void check_assignment(const std::vector<std::string>& host_names,
                      const std::vector<std::string>& sorted,
                      const std::vector<std::string>& names) {
    require(names.size() == sorted.size(), "one 8.3 name per entry");
    const std::set<std::string> distinct(names.begin(), names.end());
    require(distinct.size() == names.size(), "no two entries share an 8.3 name");
    std::set<std::string> plain_taken;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const std::string& name = names[i];
        require(!name.empty(), "every entry gets a name");
        const std::optional<std::string> valid = dos::plain_dos_name(name);
        require(valid && *valid == name, "every name is a valid upper-case 8.3 name");
        const std::optional<std::string> plain = dos::plain_dos_name(sorted[i]);
        if (plain && plain_taken.insert(*plain).second) {
            require(name == *plain, "a valid 8.3 host name keeps it, first twin first");
        } else {
            require(name.find('~') != std::string::npos, "every other entry gets an alias");
            require(name != "KALDOVER.SWP", "no alias is KALDOVER.SWP");
        }
        const std::optional<std::string> bearer = dos::host_name_bearing(host_names, name);
        require(bearer && *bearer == sorted[i], "look-up of an entry's name finds that entry");
    }
}

void check_on_disk(const std::vector<std::string>& sorted, const std::vector<std::string>& names,
                   const std::vector<std::string>& queries) {
    const std::string directory = fuzz::scratch().path() + "/names";
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    std::filesystem::create_directory(directory);
    for (const std::string& host_name : sorted) {
        std::ofstream(host::join_host_path(directory, host_name)).put('x');
    }
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const common::Result<std::string> shown = host::dos_name_of(directory, sorted[i]);
        require(shown.ok() && shown.value() == names[i], "the directory layer gives the same name");
        const auto found = host::look_up(directory, names[i]);
        require(found.ok() && found.value() && *found.value() == sorted[i],
                "the directory layer finds the entry by its name");
    }
    for (const std::string& query : queries) {
        const auto found = host::look_up(directory, query);
        require(found.ok(), "a look-up of a DOS name does not fail");
        const auto at = std::find(names.begin(), names.end(), query);
        require(found.value().has_value() == (at != names.end()) &&
                    (!found.value() || *found.value() == sorted[at - names.begin()]),
                "the directory layer finds what the names say");
    }
    std::filesystem::remove_all(directory, ignored);
}

// A directory large enough to be probed, filled once per process with as few
// long names as make it so (the fewer entries, the faster each look-up that
// does read them all). None of them is a plain 8.3 name.
const std::string& large_directory() {
    static const std::string directory = [] {
        std::string path = fuzz::scratch().path() + "/large";
        std::filesystem::create_directory(path);
        const std::string filling = "filling entry " + std::string(200, 'f') + " ";
        for (int i = 0; i < 100000; ++i) {
            struct stat status {};
            if (::stat(path.c_str(), &status) == 0 &&
                static_cast<std::uintmax_t>(status.st_size) >= probed_directory_bytes) {
                return path;
            }
            std::ofstream(host::join_host_path(path, filling + std::to_string(i)));
        }
        fuzz::broken("a directory can be made large enough to be probed");
    }();
    return directory;
}

// In the large directory the fill takes aliases too, so only what plain names
// decide is held against the model: who bears each plain name.
void check_in_large_directory(const std::vector<std::string>& sorted,
                              const std::vector<std::string>& names) {
    const std::string& directory = large_directory();
    for (const std::string& host_name : sorted) {
        std::ofstream(host::join_host_path(directory, host_name)).put('x');
    }
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const std::optional<std::string> plain = dos::plain_dos_name(sorted[i]);
        if (!plain) {
            continue;
        }
        const common::Result<std::string> shown = host::dos_name_of(directory, sorted[i]);
        require(shown.ok() && (shown.value() == *plain) == (names[i] == *plain),
                "a plain name is kept in a large directory exactly as in a small one");
        const auto found = host::look_up(directory, *plain);
        const auto bearer = std::find(names.begin(), names.end(), *plain);
        require(found.ok() && found.value() && bearer != names.end() &&
                    *found.value() == sorted[bearer - names.begin()],
                "a large directory finds the bearer of a plain name");
    }
    for (const std::string& host_name : sorted) {
        std::filesystem::remove(host::join_host_path(directory, host_name));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const bool large = input.starts_with("!\n");
    if (large) {
        input.remove_prefix(2);
    }
    std::set<std::string> unique;
    std::vector<std::string> host_names;  // in the input's order
    std::vector<std::string> queries;     // normal DOS names
    std::size_t start = 0;
    while (start <= input.size() && host_names.size() < most_names) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        const std::string_view line = input.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line[0] == '?') {
            if (const auto query = dos::normal_dos_name(line.substr(1))) {
                queries.push_back(*query);
            }
        } else if (!line.empty() && unique.insert(std::string(line)).second) {
            host_names.emplace_back(line);
        }
    }

    std::vector<std::string> sorted = host_names;
    dos::sort_in_name_order(sorted);
    std::vector<std::string> by_order;
    for (const std::size_t i : dos::name_order(host_names)) {
        by_order.push_back(host_names[i]);
    }
    require(by_order == sorted, "both ways of sorting give the name order");

    const std::vector<std::string> names = dos::assign_dos_names(sorted);
    check_assignment(host_names, sorted, names);
    for (const std::string& query : queries) {
        const std::optional<std::string> bearer = dos::host_name_bearing(host_names, query);
        const auto at = std::find(names.begin(), names.end(), query);
        require(bearer.has_value() == (at != names.end()) &&
                    (!bearer || *bearer == sorted[at - names.begin()]),
                "look-up finds exactly the entry that bears the name");
    }

    if (sorted.size() <= most_names_on_disk &&
        std::all_of(sorted.begin(), sorted.end(), is_host_name)) {
        if (large && std::none_of(sorted.begin(), sorted.end(), [](const std::string& name) {
                return name.starts_with("filling entry");
            })) {
            check_in_large_directory(sorted, names);
        } else {
            check_on_disk(sorted, names, queries);
        }
    }
    return 0;
}
