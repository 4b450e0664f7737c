#include "common/dos/dos_names.hpp"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "common/text.hpp"

namespace common::dos {

namespace {

constexpr std::size_t most_alias_digits = 7;  // "~" and 7 digits fill the base

constexpr std::string_view special_name_characters = "!#$%&'()-@^_`{}~";

bool all_name_characters(std::string_view text) {
    return std::all_of(text.begin(), text.end(), is_name_character);
}

bool all_name_characters_once_upper(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return is_name_character(common::upper_case_byte(c)); });
}

// What an alias is built from: the host name without leading dots, its base with
// blanks and dots removed, its extension (after the last dot) without blanks, both
// upper case, and every character that an 8.3 name cannot hold made "_".
struct AliasBasis {
    std::string base;
    std::string extension;
};

void append_alias_characters(std::string& out, std::string_view part, std::size_t limit) {
    for (const char c : part) {
        if (out.size() == limit) {
            break;
        }
        if (c != ' ' && c != '.') {
            const char upper = common::upper_case_byte(c);
            out += is_name_character(upper) ? upper : '_';
        }
    }
}

void fill_alias_basis(AliasBasis& basis, std::string_view host_name) {
    basis.base.clear();
    basis.extension.clear();
    const std::size_t first_kept = host_name.find_first_not_of('.');
    host_name.remove_prefix(first_kept == std::string_view::npos ? host_name.size() : first_kept);
    const std::size_t last_dot = host_name.rfind('.');
    append_alias_characters(basis.base, host_name.substr(0, last_dot), dos_base_limit);
    if (last_dot != std::string_view::npos) {
        append_alias_characters(basis.extension, host_name.substr(last_dot + 1),
                                dos_extension_limit);
    }
}

// The aliases of one directory. Each alias is the stem (the first 7 - d base
// characters, at most six), "~", a number of d digits and the extension; an
// entry takes the lowest number whose alias is free. Every alias belongs to
// exactly one group (stem, d, extension), since the number runs from the last
// "~" to the dot. So an alias can only be taken by a plain name or by an earlier
// alias of its own group, whose numbers all lie below the number that the group
// goes on from: each group keeps that number, and every alias is tried at most
// once in the whole directory.
class AliasGiver {
  public:
    // `plain_names_with_tilde`: the plain names given out that could equal an alias.
    explicit AliasGiver(const std::unordered_set<std::string_view>& plain_names_with_tilde)
        : plain_names_with_tilde_(plain_names_with_tilde) {}

    // The alias for `host_name`, or "" when every number of every group is taken.
    std::string alias_for(std::string_view host_name) {
        fill_alias_basis(basis_, host_name);
        unsigned first_of_digits = 1;
        for (std::size_t digits = 1; digits <= most_alias_digits; ++digits) {
            const std::size_t stem = std::min(basis_.base.size(), dos_base_limit - 1 - digits);
            unsigned& number = next_number(digits, stem, first_of_digits);
            const unsigned end_of_digits = first_of_digits * 10;
            for (; number < end_of_digits; ++number) {
                candidate_.assign(basis_.base, 0, stem);
                candidate_ += '~';
                candidate_ += std::to_string(number);
                if (!basis_.extension.empty()) {
                    candidate_ += '.';
                    candidate_ += basis_.extension;
                }
                if (plain_names_with_tilde_.empty() ||
                    !plain_names_with_tilde_.contains(candidate_)) {
                    ++number;
                    return candidate_;
                }
            }
            first_of_digits = end_of_digits;
        }
        return {};
    }

  private:
    unsigned& next_number(std::size_t digits, std::size_t stem, unsigned first_of_digits) {
        group_.assign(1, static_cast<char>('0' + digits));
        group_ += static_cast<char>('0' + stem);
        group_.append(basis_.base, 0, stem);
        group_ += basis_.extension;
        // Neighbours in name order mostly share their group.
        if (last_number_ == nullptr || group_ != last_group_) {
            last_number_ = &next_number_.try_emplace(group_, first_of_digits).first->second;
            last_group_ = group_;
        }
        return *last_number_;
    }

    const std::unordered_set<std::string_view>& plain_names_with_tilde_;
    std::unordered_map<std::string, unsigned> next_number_;  // its values never move
    AliasBasis basis_;
    std::string group_;
    std::string last_group_;
    unsigned* last_number_ = nullptr;
    std::string candidate_;
};

}  // namespace

bool in_name_order(std::string_view a, std::string_view b) {
    const std::size_t common_length = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common_length; ++i) {
        if (a[i] != b[i] && common::upper_case_byte(a[i]) != common::upper_case_byte(b[i])) {
            return static_cast<unsigned char>(common::upper_case_byte(a[i])) <
                   static_cast<unsigned char>(common::upper_case_byte(b[i]));
        }
    }
    if (a.size() != b.size()) {
        return a.size() < b.size();
    }
    return a < b;
}

void sort_in_name_order(std::vector<std::string>& host_names) {
    const std::vector<std::size_t> order = name_order(host_names);
    std::vector<std::string> sorted;
    sorted.reserve(order.size());
    for (const std::size_t i : order) {
        sorted.push_back(std::move(host_names[i]));
    }
    host_names = std::move(sorted);
}

std::vector<std::size_t> name_order(std::span<const std::string> host_names) {
    // Sorting on upper-cased copies made once lets every comparison run as a plain
    // byte comparison; names of one directory often share long beginnings.
    std::vector<std::string> upper_names;
    upper_names.reserve(host_names.size());
    for (const std::string& name : host_names) {
        upper_names.push_back(common::upper_case(name));
    }
    std::vector<std::size_t> order(host_names.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int by_upper = upper_names[a].compare(upper_names[b]);
        if (by_upper != 0) {
            return by_upper < 0;
        }
        return host_names[a] < host_names[b];
    });
    return order;
}

bool is_name_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           special_name_characters.find(c) != std::string_view::npos;
}

std::optional<std::string> plain_dos_name(std::string_view host_name) {
    const std::size_t dot = host_name.find('.');
    const std::string_view base = host_name.substr(0, dot);
    if (base.empty() || base.size() > dos_base_limit || !all_name_characters_once_upper(base)) {
        return std::nullopt;
    }
    if (dot != std::string_view::npos) {
        const std::string_view extension = host_name.substr(dot + 1);
        if (extension.empty() || extension.size() > dos_extension_limit ||
            !all_name_characters_once_upper(extension)) {
            return std::nullopt;
        }
    }
    return common::upper_case(host_name);
}

std::optional<std::string> normal_dos_name(std::string_view name) {
    const std::string upper = common::upper_case(name);
    const std::size_t dot = upper.find('.');
    const std::string_view base = std::string_view(upper).substr(0, dot);
    const std::string_view extension =
        dot == std::string::npos ? std::string_view() : std::string_view(upper).substr(dot + 1);
    if (base.empty() || !all_name_characters(base) || !all_name_characters(extension)) {
        return std::nullopt;  // a second dot is no name character either
    }
    std::string normal(base.substr(0, dos_base_limit));
    if (!extension.empty()) {
        normal += ".";
        normal += extension.substr(0, dos_extension_limit);
    }
    return normal;
}

std::string host_name_for(std::string_view dos_name) {
    std::string host(dos_name);
    std::transform(host.begin(), host.end(), host.begin(), common::lower_case_byte);
    return host;
}

std::vector<std::string> assign_dos_names(std::span<const std::string_view> sorted_host_names) {
    std::vector<std::string> names(sorted_host_names.size());
    // Views into `names`, whose strings are never changed once given out.
    std::unordered_set<std::string_view> plain_names;
    plain_names.reserve(sorted_host_names.size());
    std::unordered_set<std::string_view> plain_names_with_tilde;
    std::vector<std::size_t> needing_alias;

    // Plain names first, so that no alias can take the name of a later entry.
    for (std::size_t i = 0; i < sorted_host_names.size(); ++i) {
        std::optional<std::string> plain = plain_dos_name(sorted_host_names[i]);
        if (plain) {
            names[i] = std::move(*plain);
            if (plain_names.insert(names[i]).second) {
                if (names[i].find('~') != std::string::npos) {
                    plain_names_with_tilde.insert(names[i]);
                }
                continue;
            }
            names[i].clear();  // a twin in letter case came first
        }
        needing_alias.push_back(i);
    }

    AliasGiver aliases(plain_names_with_tilde);
    for (const std::size_t i : needing_alias) {
        names[i] = aliases.alias_for(sorted_host_names[i]);
    }
    return names;
}

std::vector<std::string> assign_dos_names(std::span<const std::string> sorted_host_names) {
    const std::vector<std::string_view> views(sorted_host_names.begin(), sorted_host_names.end());
    return assign_dos_names(views);
}

namespace {

// The group where the aliases of a host name begin: "~1" to "~9" after its
// first six base characters, with its extension.
struct FirstGroup {
    std::string stem;
    std::string extension;

    // Whether `basis` is of the same group.
    [[nodiscard]] bool holds(const AliasBasis& basis) const {
        return std::string_view(basis.base).substr(0, first_stem_limit) == stem &&
               basis.extension == extension;
    }
    // Whether `alias` is one of the group's own ("STEM~7.EXT"), not one of a
    // later group with more digits.
    [[nodiscard]] bool gave(const std::string& alias) const {
        const std::size_t tail = extension.empty() ? 0 : 1 + extension.size();
        return alias.size() == stem.size() + 2 + tail && alias.starts_with(stem) &&
               alias[stem.size()] == '~';
    }

    static constexpr std::size_t first_stem_limit = dos_base_limit - 2;
};

FirstGroup first_group_of(std::string_view host_name) {
    AliasBasis basis;
    fill_alias_basis(basis, host_name);
    basis.base.resize(std::min(basis.base.size(), FirstGroup::first_stem_limit));
    return {std::move(basis.base), std::move(basis.extension)};
}

// The name of `host_name` from the whole directory, sorted.
std::optional<std::string> dos_name_among_all(std::span<const std::string> host_names,
                                              std::string_view host_name) {
    std::vector<std::string> sorted(host_names.begin(), host_names.end());
    sort_in_name_order(sorted);
    const auto at = std::lower_bound(
        sorted.begin(), sorted.end(), host_name,
        [](std::string_view a, std::string_view b) { return in_name_order(a, b); });
    if (at == sorted.end() || *at != host_name) {
        return std::nullopt;
    }
    return assign_dos_names(sorted)[static_cast<std::size_t>(at - sorted.begin())];
}

}  // namespace

// An alias can only be taken by a plain name or by an earlier alias of its own
// group (AliasGiver). Twins in letter case have the same basis, so they share
// the group too. So the entries of the named one's first group, named in name
// order as assign_dos_names names them, give it the same name, as long as it
// gets its name in that group; when the group is full, the whole directory is
// named.
std::optional<std::string> dos_name_in(std::span<const std::string> host_names,
                                       std::string_view host_name) {
    const FirstGroup group = first_group_of(host_name);
    std::vector<std::string_view> sharing;  // the group's entries, the named one among them
    std::vector<std::string> plain_names_with_tilde;  // of the whole directory
    AliasBasis basis;
    bool listed = false;
    for (const std::string& name : host_names) {
        if (name.find('~') != std::string::npos) {
            if (std::optional<std::string> plain = plain_dos_name(name)) {
                plain_names_with_tilde.push_back(std::move(*plain));
            }
        }
        fill_alias_basis(basis, name);
        if (group.holds(basis)) {
            sharing.push_back(name);
            listed = listed || name == host_name;
        }
    }
    if (!listed) {
        return std::nullopt;
    }
    std::sort(sharing.begin(), sharing.end(), in_name_order);

    std::vector<std::string> names(sharing.size());
    std::unordered_set<std::string_view> plain_names;  // views into `names`
    std::vector<std::size_t> needing_alias;
    std::size_t named = 0;
    for (std::size_t i = 0; i < sharing.size(); ++i) {
        if (sharing[i] == host_name) {
            named = i;
        }
        std::optional<std::string> plain = plain_dos_name(sharing[i]);
        if (plain) {
            names[i] = std::move(*plain);
            if (plain_names.insert(names[i]).second) {
                continue;
            }
            names[i].clear();  // a twin in letter case came first
        }
        needing_alias.push_back(i);
    }
    if (std::find(needing_alias.begin(), needing_alias.end(), named) == needing_alias.end()) {
        return names[named];
    }
    const std::unordered_set<std::string_view> tilde_set(plain_names_with_tilde.begin(),
                                                         plain_names_with_tilde.end());
    AliasGiver aliases(tilde_set);
    for (const std::size_t i : needing_alias) {
        std::string alias = aliases.alias_for(sharing[i]);
        if (i == named) {
            if (!alias.empty() && group.gave(alias)) {
                return alias;
            }
            break;
        }
    }
    return dos_name_among_all(host_names, host_name);
}

std::string first_alias(std::string_view host_name) {
    const std::unordered_set<std::string_view> no_plain_names;
    return AliasGiver(no_plain_names).alias_for(host_name);
}

std::optional<std::string> host_name_bearing(std::span<const std::string> host_names,
                                             std::string_view dos_name) {
    // A plain name belongs to the first of its holders in name order; no alias can
    // equal a plain name that some entry holds.
    const std::string* first_holder = nullptr;
    for (const std::string& host_name : host_names) {
        const std::optional<std::string> plain = plain_dos_name(host_name);
        if (plain && *plain == dos_name &&
            (first_holder == nullptr || in_name_order(host_name, *first_holder))) {
            first_holder = &host_name;
        }
    }
    if (first_holder != nullptr) {
        return *first_holder;
    }
    if (dos_name.find('~') == std::string_view::npos) {
        return std::nullopt;  // every alias holds a "~"
    }
    std::vector<std::string> sorted(host_names.begin(), host_names.end());
    sort_in_name_order(sorted);
    const std::vector<std::string> names = assign_dos_names(sorted);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == dos_name) {
            return sorted[i];
        }
    }
    return std::nullopt;
}

std::size_t case_variant_count(std::string_view dos_name) {
    const auto letters = static_cast<std::size_t>(std::count_if(
        dos_name.begin(), dos_name.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
    return std::size_t{1} << letters;
}

std::string case_variant(std::string_view dos_name, std::size_t index) {
    std::string variant(dos_name);
    std::size_t letters_left = 0;
    for (const char c : dos_name) {
        letters_left += (c >= 'A' && c <= 'Z') ? 1 : 0;
    }
    // The first letter is the highest bit: lower case comes after upper case.
    for (char& c : variant) {
        if (c >= 'A' && c <= 'Z') {
            --letters_left;
            if (((index >> letters_left) & 1U) != 0) {
                c = common::lower_case_byte(c);
            }
        }
    }
    return variant;
}

}  // namespace common::dos
