// A library opened while the program runs: its functions work, and what cannot
// be had is told in words that name the library or the function.
#include "platform/runtime/shared_library.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using platform::SharedLibrary;

// zlib's, as the library declares it; the test does not link zlib.
using VersionFunction = const char*();

TEST(SharedLibrary, GivesTheFunctionsOfALibraryTheProgramIsNotLinkedWith) {
    std::string why_not;
    const std::optional<SharedLibrary> zlib = SharedLibrary::open("libz.so.1", why_not);
    ASSERT_TRUE(zlib.has_value()) << why_not;
    VersionFunction* version = nullptr;
    ASSERT_TRUE(zlib->take("zlibVersion", version, why_not)) << why_not;
    EXPECT_EQ(std::string(version()).substr(0, 2), "1.");
}

TEST(SharedLibrary, WhatCannotBeHadIsNamedInTheReason) {
    const struct {
        const char* name;
        const char* soname;
        const char* function;  // none: the library itself fails
        const char* named;
    } cases[] = {
        {"a library that is not there", "libnot-there-at-all.so.7", nullptr,
         "libnot-there-at-all.so.7"},
        {"a function the library lacks", "libz.so.1", "zlibNoSuchFunction", "zlibNoSuchFunction"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why_not;
        const std::optional<SharedLibrary> library = SharedLibrary::open(c.soname, why_not);
        if (c.function == nullptr) {
            EXPECT_FALSE(library.has_value());
        } else {
            ASSERT_TRUE(library.has_value()) << why_not;
            VersionFunction* function = +[]() -> const char* { return ""; };
            EXPECT_FALSE(library->take(c.function, function, why_not));
            EXPECT_EQ(function, nullptr);
        }
        EXPECT_NE(why_not.find(c.named), std::string::npos) << why_not;
    }
}

}  // namespace
