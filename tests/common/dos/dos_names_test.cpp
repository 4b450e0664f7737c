// 8.3 names and aliases over sets of host names, checked against tables and
// against a plain reference: each entry in name order takes the lowest free ~N.
#include "common/dos/dos_names.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

using common::dos::assign_dos_names;
using common::dos::dos_name_in;
using common::dos::host_name_bearing;
using common::dos::normal_dos_name;
using common::dos::plain_dos_name;

// Takes its argument by value, so the caller's list keeps its order. assign_dos_names is handed a
// name-ordered list throughout these tests, while dos_name_in also gets unordered ones.
std::vector<std::string> sorted(std::vector<std::string> names) {
    common::dos::sort_in_name_order(names);
    return names;
}

TEST(DosNames, PlainNamesAreValidEightThreeNamesOnceUpperCased) {
    struct Case {
        std::string host;
        std::optional<std::string> want;
    };
    // An empty `{}` means that the name has no plain form. The refused names break one rule or
    // another: a base over 8 characters ("123456789"), an extension over 3, a second dot, a dot at
    // either end, or a character such as a blank, "+" or "[". "!#$%&'()" is exactly 8 characters
    // long and passes.
    const Case cases[] = {
        {"data01.exe", "DATA01.EXE"},
        {"KALDOVER.SWP", "KALDOVER.SWP"},
        {"Kaldover.Swp", "KALDOVER.SWP"},
        {"temp", "TEMP"},
        {"ab~1.txt", "AB~1.TXT"},
        {"x.y", "X.Y"},
        {"!#$%&'()", "!#$%&'()"},
        {"a-b_c.{}~", "A-B_C.{}~"},
        {"kaldover.swp.bak", {}},
        {"KALDOVERX.SWP", {}},
        {"kaldover.swpx", {}},
        {".hidden", {}},
        {"temp.", {}},
        {"a b", {}},
        {"a+b", {}},
        {"a[1]", {}},
        {"caf\xC3\xA9", {}},
        {"", {}},
        {"123456789", {}},
        {".", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plain_dos_name(c.host), c.want) << c.host;
    }
}

TEST(DosNames, NormalFormOfANameAProgramWrites) {
    struct Case {
        std::string name;
        std::optional<std::string> want;
    };
    // More lenient than the plain form: a trailing dot is dropped and parts that are too long are
    // cut to 8 and 3 characters, so "verylongname.text" becomes "VERYLONG.TEX". A second dot, a
    // leading dot, a blank or a "*" still gives no name.
    const Case cases[] = {
        {"temp.", "TEMP"},
        {"kaldover.swp", "KALDOVER.SWP"},
        {"DATA01.EXE", "DATA01.EXE"},
        {"verylongname.text", "VERYLONG.TEX"},
        {"a~1", "A~1"},
        {"a.b.c", {}},
        {"", {}},
        {".x", {}},
        {"a b", {}},
        {"a*", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normal_dos_name(c.name), c.want) << c.name;
    }
    EXPECT_EQ(common::dos::host_name_for("TEMP"), "temp");
}

TEST(DosNames, AliasesNeverTakeAPlainName) {
    struct Case {
        const char* name;
        std::vector<std::string> hosts;                         // in any order
        std::vector<std::pair<std::string, std::string>> want;  // host, 8.3 name
    };
    // The wanted pairs stand in name order, which compares without regard to letter case first and
    // puts upper case before lower between twins. Numbers run separately for each base and
    // extension: "kaldover.swp.bak" takes KALDOV~1.BAK, and KALDOV~1.SWP is still free for
    // "kaldover.swpx". A name of dots alone has an empty base, which leaves just "~1".
    const Case cases[] = {
        {"near misses of the state file",
         {"kaldover.swpx", "KALDOVERX.SWP", "kaldover.swp.bak", "KALDOVER.SWP"},
         {{"KALDOVER.SWP", "KALDOVER.SWP"},
          {"kaldover.swp.bak", "KALDOV~1.BAK"},
          {"kaldover.swpx", "KALDOV~1.SWP"},
          {"KALDOVERX.SWP", "KALDOV~2.SWP"}}},
        {"letter case twins",
         {"data01.exe", "Data01.exe", "DATA01.EXE"},
         {{"DATA01.EXE", "DATA01.EXE"},
          {"Data01.exe", "DATA01~1.EXE"},
          {"data01.exe", "DATA01~2.EXE"}}},
        {"a plain name that looks like an alias",
         {"abcdefghij.txt", "ABCDEF~1.TXT"},
         {{"abcdefghij.txt", "ABCDEF~2.TXT"}, {"ABCDEF~1.TXT", "ABCDEF~1.TXT"}}},
        {"leading dots, blanks and odd characters",
         {".bashrc", "my file.text", "a+b=c", "x.tar.gz", "...."},
         {{"....", "~1"},
          {".bashrc", "BASHRC~1"},
          {"a+b=c", "A_B_C~1"},
          {"my file.text", "MYFILE~1.TEX"},
          {"x.tar.gz", "XTAR~1.GZ"}}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> hosts = sorted(c.hosts);
        const std::vector<std::string> names = assign_dos_names(hosts);
        std::vector<std::pair<std::string, std::string>> got;
        for (std::size_t i = 0; i < hosts.size(); ++i) {
            got.emplace_back(hosts[i], names[i]);
        }
        EXPECT_EQ(got, c.want) << c.name;
        // Asking for one name in the unsorted list must agree with the assignment over the whole
        // sorted list.
        for (const auto& [host, want] : c.want) {
            EXPECT_EQ(dos_name_in(c.hosts, host), want) << c.name << ", one name: " << host;
        }
    }
}

TEST(DosNames, NumbersGrowIntoTheBase) {
    std::vector<std::string> hosts;
    for (int i = 1; i <= 1001; ++i) {
        // Starting from 100000 keeps every number six digits long, so name order is also numeric
        // order and names[i] carries the number i + 1.
        hosts.push_back("longname" + std::to_string(100000 + i) + ".txt");
    }
    const std::vector<std::string> names = assign_dos_names(sorted(hosts));
    // An alias base has at most 8 characters including "~" and the digits, so each further digit
    // costs one letter: 6 letters up to ~9, 5 up to ~99, 4 up to ~999 and 3 from ~1000.
    EXPECT_EQ(names[0], "LONGNA~1.TXT");
    EXPECT_EQ(names[8], "LONGNA~9.TXT");
    EXPECT_EQ(names[9], "LONGN~10.TXT");
    EXPECT_EQ(names[98], "LONGN~99.TXT");
    EXPECT_EQ(names[99], "LONG~100.TXT");
    EXPECT_EQ(names[1000], "LON~1001.TXT");
    // One name alone: in its first group, and past it where the group is full.
    for (const std::size_t i : {0, 8, 9, 99, 1000}) {
        EXPECT_EQ(dos_name_in(hosts, sorted(hosts)[i]), names[i]) << i;
    }

    // Two full groups of one digit go on in the same group of two digits: the
    // second one's tenth entry takes the number after the first one's.
    std::vector<std::string> two_groups;
    for (int i = 0; i < 10; ++i) {
        two_groups.push_back("abcdef-" + std::to_string(i) + "-long.txt");
        two_groups.push_back("abcdeg-" + std::to_string(i) + "-long.txt");
    }
    const std::vector<std::string> two_hosts = sorted(two_groups);
    const std::vector<std::string> two_names = assign_dos_names(two_hosts);
    // The tenth "abcdef-" entry shortens its base to ABCDE and takes ~10. The "abcdeg-" entries
    // fill ABCDEG~1 to ABCDEG~9, and their tenth also shortens to ABCDE, finds ~10 held and gets
    // ~11.
    EXPECT_EQ(two_names[9], "ABCDE~10.TXT");
    EXPECT_EQ(two_names[10], "ABCDEG~1.TXT");
    EXPECT_EQ(two_names[19], "ABCDE~11.TXT");
    for (std::size_t i = 0; i < two_hosts.size(); ++i) {
        EXPECT_EQ(dos_name_in(two_groups, two_hosts[i]), two_names[i]) << two_hosts[i];
    }
}

// The rule itself, without the shortcuts: plain names first, then for each entry
// in name order the lowest number whose alias nobody holds.
std::vector<std::string> reference_names(const std::vector<std::string>& hosts) {
    std::vector<std::string> names(hosts.size());
    std::set<std::string> taken;
    // Every plain name is reserved before the first alias is made. In a single pass
    // "abcdefghij.txt" would take ABCDEF~1.TXT from the entry that really bears that name and
    // comes later. Of letter case twins only the first insert succeeds; the others keep an empty
    // name and get an alias below.
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        const auto plain = plain_dos_name(hosts[i]);
        if (plain && taken.insert(*plain).second) {
            names[i] = *plain;
        }
    }
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        if (!names[i].empty()) {
            continue;
        }
        std::string base;
        std::string extension;
        std::string_view host = hosts[i];
        // For a name of dots alone find_first_not_of gives npos, and removing more than the view
        // holds is undefined, hence the clamp to its size. Leading dots go before the last dot is
        // sought, so ".bashrc" is all base and has no extension.
        host.remove_prefix(std::min(host.find_first_not_of('.'), host.size()));
        const std::size_t dot = host.rfind('.');
        // Blanks and dots are skipped without counting towards the limit, so "my file" gives
        // MYFILE and "x.tar" gives XTAR. Other characters that a name may not hold become "_".
        const auto convert = [](std::string_view part, std::size_t limit) {
            std::string out;
            for (char c : part) {
                // The cast to unsigned char matters for bytes above 0x7F: toupper is undefined for
                // negative values other than EOF.
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                if (out.size() < limit && c != ' ' && c != '.') {
                    out += common::dos::is_name_character(c) ? c : '_';
                }
            }
            return out;
        };
        base = convert(host.substr(0, dot), 8);
        if (dot != std::string_view::npos) {
            extension = convert(host.substr(dot + 1), 3);
        }
        for (unsigned n = 1;; ++n) {
            const std::string digits = std::to_string(n);
            // 7 less the number of digits leaves room for the "~" within 8 characters. With n = 12
            // a base of LONGNAME is cut to LONGN, giving LONGN~12; a base shorter than the limit
            // is kept whole.
            std::string alias =
                base.substr(0, std::min(base.size(), 7 - digits.size())) + "~" + digits;
            if (!extension.empty()) {
                alias += "." + extension;
            }
            // The insert both tests whether the alias is free and claims it. On a clash, with a
            // plain name or an earlier alias, the next number is tried.
            if (taken.insert(alias).second) {
                names[i] = alias;
                break;
            }
        }
    }
    return names;
}

std::vector<std::string> random_names(std::mt19937& random, std::size_t count) {
    // Few letters, so that twins in letter case, shared bases and "~" clashes are common.
    const std::string letters = "aAbB~1.  _+9";
    std::uniform_int_distribution<std::size_t> length(1, 14);
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    // The set drops repeats, so the loop runs until `count` different names exist. They come back
    // in byte order, which is not name order, so the caller still has to sort them.
    std::set<std::string> names;
    while (names.size() < count) {
        std::string name;
        const std::size_t n = length(random);
        for (std::size_t i = 0; i < n; ++i) {
            name += letters[pick(random)];
        }
        // These two stand for the directory itself and its parent, not for entries that need a
        // name.
        if (name != "." && name != "..") {
            names.insert(name);
        }
    }
    return {names.begin(), names.end()};
}

TEST(DosNames, AgreesWithTheReferenceAndNeverDependsOnListingOrder) {
    // A fixed seed makes a failing round repeatable with the same standard library; the
    // distributions and std::shuffle may give other sequences in another one.
    std::mt19937 random(20240601);
    for (int round = 0; round < 40; ++round) {
        std::vector<std::string> hosts = sorted(random_names(random, 300));
        const std::vector<std::string> names = assign_dos_names(hosts);
        ASSERT_EQ(names, reference_names(hosts)) << "round " << round;
        // Equal sizes mean that no two entries share an 8.3 name.
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());

        std::vector<std::string> shuffled = hosts;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        // name_order leaves the list alone and gives indices into it: order[i] is where the i-th
        // name in order stands. The lookups below get the shuffled list, so an answer that leaned
        // on the listing order would differ from the sorted assignment.
        const std::vector<std::size_t> order = common::dos::name_order(shuffled);
        for (std::size_t i = 0; i < hosts.size(); ++i) {
            ASSERT_EQ(shuffled[order[i]], hosts[i]) << "name order, round " << round;
            ASSERT_EQ(host_name_bearing(shuffled, names[i]), hosts[i]) << names[i];
            ASSERT_EQ(dos_name_in(shuffled, hosts[i]), names[i]) << "one name, round " << round;
            ASSERT_EQ(plain_dos_name(names[i]), names[i]) << "every 8.3 name is a valid one";
        }
        // The random names contain no letter but A and B, so neither of these can be a plain name
        // or an alias in the list.
        EXPECT_FALSE(host_name_bearing(shuffled, "NOSUCH~9.ZZZ"));
        EXPECT_FALSE(host_name_bearing(shuffled, "NOSUCH"));
        EXPECT_FALSE(dos_name_in(shuffled, "no such entry"));
    }
}

TEST(DosNames, CaseVariantsComeInNameOrder) {
    // Only the three letters have two forms, the digit and the dot have one: 2 x 2 x 2 = 8
    // variants. The index works like a binary number whose lowest bit is the last letter, so 1
    // lowers just the C and 7 lowers all three.
    const std::size_t count = common::dos::case_variant_count("AB1.C");
    ASSERT_EQ(count, 8U);
    std::vector<std::string> variants;
    for (std::size_t i = 0; i < count; ++i) {
        variants.push_back(common::dos::case_variant("AB1.C", i));
    }
    EXPECT_EQ(variants.front(), "AB1.C");
    EXPECT_EQ(variants[1], "AB1.c");
    EXPECT_EQ(variants.back(), "ab1.c");
    EXPECT_EQ(sorted(variants), variants);
    EXPECT_EQ(std::set<std::string>(variants.begin(), variants.end()).size(), count);
}

}  // namespace
